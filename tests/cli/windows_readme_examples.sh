#!/usr/bin/env bash
# The examples of the Windows README, run in the order they stand there, in a folder that holds
# a TOS 2.06 image with a wrong sum: none may fail (exit status 2).
set -euo pipefail
readme=$1 cli=$2 images=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$images" . >/dev/null && find . -mindepth 1 ! -name tos206.img -delete)
# The examples follow their paragraph after a blank line and end at the next unindented line.
examples=$(awk '/^These examples run in the order shown/ { head = 1 }
                head && /^$/ { on = 1; next } on && /^[^ ]/ { exit } on' "$readme" |
  sed -n 's/^  quorvex-cli\.exe //p')
[ -n "$examples" ] || { echo "no example found in $readme"; exit 1; }
cd "$work"
status=0
while IFS= read -r arguments; do
  set +e
  output=$(eval "\"$cli\" $arguments" 2>&1)
  code=$?
  set -e
  if [ $code -ge 2 ]; then
    printf 'FAILED (exit %d): quorvex-cli.exe %s\n%s\n' "$code" "$arguments" "$output"
    status=1
  else
    printf 'ok (exit %d): quorvex-cli.exe %s\n' "$code" "$arguments"
  fi
done <<< "$examples"
exit $status
