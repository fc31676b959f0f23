#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG source (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so the build itself does not need this.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sizes are those the build packs into the programs.
read -r -a sizes < <(sed -n 's/^set(QUORVEX_ICON_SIZES \(.*\))$/\1/p' CMakeLists.txt)
cd resources/icons
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" quorvex.svg -o "quorvex-$size.png"
done
