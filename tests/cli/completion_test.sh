#!/usr/bin/env bash
# The bash completion of quorvex-cli, as bash calls it: an option from its start, a value of an
# option that takes one of a few, and a file.
set -euo pipefail
completion=$1
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch tos206.img tos306.img notes.txt ./--lanes.img

# Completes the last of the words given (the command line so far) and prints the offers.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quorvex_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

status=0
expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@")
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %s\n  gave:     %s\n  expected: %s\n' "$*" "$got" "$want"
    status=1
  else
    printf 'ok: %s -> %s\n' "$*" "$got"
  fi
}

expect '--verify --version ' quorvex-cli --ver
expect '--dry-run ' quorvex-cli --check --dr
expect 'tos206.img tos306.img ' quorvex-cli --check tos
expect 'NTSC ' quorvex-cli --set-video N
expect '2 4 ' quorvex-cli --split --lanes =
expect 'Denmark ' quorvex-cli --set-country Den
expect '--lanes.img ' quorvex-cli -- --lan  # after "--" only files
exit $status
