#!/usr/bin/env bash
# The README's filters for the images of a folder that are not correct, run as they stand there
# over a folder of every kind of file, against the --brief lines of the same folder.
set -euo pipefail
readme=$1 cli=$2 images=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/roms"
ln -s "$cli" "$work/build/bin/quorvex-cli"
(cd "$work/roms" && "$images" . >/dev/null)
cd "$work"
# What is not correct, told by the other form of the report (a TOS 1.x image is unsummed).
expected=$(build/bin/quorvex-cli --info --brief roms/* 2>/dev/null |
  grep -E ': (wrong|refused)(: |$)' | sed -E 's/: (wrong|refused)(: .*)?$//' || true)
[ -n "$expected" ] || { echo "no wrong or refused image to look for"; exit 1; }
filters=$(sed -n '/^build\/bin\/quorvex-cli --info --json roms\/\*/,/^```/p' "$readme" | grep -v '^```')
# Each filter is one command, continued on the next line after a "|" at the end.
status=0
while IFS= read -r command; do
  found=$(bash -c "$command" 2>/dev/null)
  if [ "$found" != "$expected" ]; then
    printf 'FAILED: %s\n  gave:\n%s\n  expected:\n%s\n' "$command" "$found" "$expected"
    status=1
  else
    echo "ok: $command"
  fi
done < <(printf '%s\n' "$filters" | sed -e ':a' -e '/|$/N; s/|\n/|/; ta')
exit $status
