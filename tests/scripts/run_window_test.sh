#!/usr/bin/env bash
# Usage: run_window_test.sh QUORVEX
# make run's start of the window (scripts/run-window) with the real window program: without a
# display, the program's own line and then, as the last line, how to start the window after
# all, with no error left for make to report; on a display (Xvfb's), the window itself and no
# such line; any other ending passed on as the program ends.
set -uo pipefail
run_window="$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-window"
quorvex=$1
scratch=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb"; rm -rf "$scratch"' EXIT
failures=0
fail() {
  printf '%s\n' "$@"
  failures=$((failures + 1))
}
hint="make run: there is no display here; start the window on a virtual one with 'xvfb-run make run', or run 'make run' in a desktop session (or with DISPLAY set)"

# Nothing in the environment names a display.
output=$(env -i PATH="$PATH" HOME="$HOME" bash "$run_window" "$quorvex" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "without a display: status $status"
[ "$(tail -n 1 <<<"$output")" = "$hint" ] || fail "without a display, the last line is not the hint:" "$output"
grep -qxF "quorvex: no display to show the window on; use quorvex-cli in a terminal." <<<"$output" ||
  fail "without a display, the program's own line is missing:" "$output"

# A wrong option ends as the program ends it, and says nothing of displays.
output=$(env -i PATH="$PATH" HOME="$HOME" bash "$run_window" "$quorvex" --no-such-option 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "a wrong option: status $status"
! grep -qF "xvfb-run" <<<"$output" || fail "a wrong option is told as no display:" "$output"

# On a display the window opens and stays, and no hint is printed. Xvfb picks a free display
# itself and names it, so that tests side by side never share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
display=":$(head -n 1 "$scratch/display")"
[ "$display" != ":" ] || fail "Xvfb named no display:" "$(cat "$scratch/xvfb.log")"
# The program gives the toolkit a few seconds to start on the display before it calls the
# display unusable; a machine busy enough to take longer gets up to three tries.
shown=
for _ in 1 2 3; do
  env -i PATH="$PATH" HOME="$HOME" DISPLAY="$display" setsid bash "$run_window" "$quorvex" \
    >"$scratch/window.log" 2>&1 &
  window=$!
  for _ in $(seq 300); do
    if DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -qF '"Drevik ROM CRC fixer'; then
      shown=1
      break
    fi
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  kill -- "-$window" 2>/dev/null
  wait "$window" 2>/dev/null
  [ -z "$shown" ] || break
done
[ -n "$shown" ] || fail "on a display, no window showed:" "$(cat "$scratch/window.log")"
! grep -qF "xvfb-run" "$scratch/window.log" || fail "on a display, the hint was printed"

exit $((failures > 0))
