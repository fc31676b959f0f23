#!/usr/bin/env bash
# Makes docs/screenshot.png: the window after a check that repaired a TOS 4.04 image, shown on a
# virtual X display (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build build --target quorvex-screenshot -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 512 KB image in normal byte order, TOS 4.04, whose stored sum is wrong.
image="$work/tos404.img"
{ printf '\x60\x2e\x04\x04'; head -c $((524288 - 6)) /dev/zero; printf '\x12\x34'; } >"$image"

xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
  ./build/bin/quorvex-screenshot "$image" docs/screenshot.png
echo "screenshot.sh: wrote docs/screenshot.png"
