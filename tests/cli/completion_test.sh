#!/usr/bin/env bash
# The bash completion of quorvex-cli, as bash calls it: an option from its start, a value of an
# option that takes one of a few, in any letter case and quoted where it has a blank, and a file,
# whatever its name holds: one offer per file, its name never split, expanded or run.
set -euo pipefail
export LC_ALL=C # the order of a folder's names
completion=$1
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch tos206.img tos306.img notes.txt ./--lanes.img 'a b.img' a.img b.img '[ab].img' \
  $'tab\there.img' $'new\nline.img' "it's.img" '$(touch ran).img' 'star*.img'

# Outside a completion bash refuses compopt: the options asked for are kept instead.
compopt() { asked+="$* "; }

# Completes the last of the words given (the command line so far) and prints the offers as
# they stand, each in <>, then the options that the completion asked for.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  asked=
  _quorvex_cli
  if ((${#COMPREPLY[@]})); then printf '<%s> ' "${COMPREPLY[@]}"; fi
  printf '[%s]' "$asked"
}

status=0
expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@")
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %q\n  gave:     %q\n  expected: %q\n' "$*" "$got" "$want"
    status=1
  else
    printf 'ok: %q -> %s\n' "$*" "$got"
  fi
}

expect '<--verify> <--version> []' quorvex-cli --ver
expect '<--dry-run> []' quorvex-cli --check --dr
expect '<2> <4> []' quorvex-cli --split --lanes =
expect '<--lanes.img> [-o filenames ]' quorvex-cli -- --lan # after "--" only files

# Files: each name one offer, as it stands, however the typed part is quoted.
expect '<tos206.img> <tos306.img> [-o filenames ]' quorvex-cli --check tos
expect '<a b.img> <a.img> [-o filenames ]' quorvex-cli --check a
expect '<a b.img> [-o filenames ]' quorvex-cli --check 'a\ '
expect '<a b.img> [-o filenames ]' quorvex-cli --check "'a b"
expect '<a b.img> [-o filenames ]' quorvex-cli --check '"a b'
expect '<[ab].img> [-o filenames ]' quorvex-cli --check '[ab'
expect '<$(touch ran).img> [-o filenames ]' quorvex-cli --check '$('
expect $'<tab\there.img> [-o filenames ]' quorvex-cli --check tab
expect $'<new\nline.img> [-o filenames ]' quorvex-cli --check new
expect "<it's.img> [-o filenames ]" quorvex-cli --check it
expect '<star*.img> [-o filenames ]' quorvex-cli --check star
[ ! -e ran ] || { echo 'FAILED: a name ran as a command'; status=1; }

# Values: in any letter case, a blank escaped, or left to an opened quote.
expect '<NTSC> <NTSC60> []' quorvex-cli --set-video N
expect '<50> <50Hz> <50\ Hz> []' quorvex-cli --set-video 5
expect '<Denmark> []' quorvex-cli --set-country Den
expect '<Sweden> <swe> <Swedish> <Swiss\ French> <Swiss\ German> []' \
  quorvex-cli --set-country sw
expect '<Swiss French> <Swiss German> []' quorvex-cli --set-country '"swiss'
expect '<Saudi\ Arabia> <Saudi> <Saudi\ Arabian> []' quorvex-cli --set-country = saudi
expect '<United\ States> <United\ States\ of\ America> <United\ Kingdom> []' \
  quorvex-cli --set-country UNITED
exit $status
