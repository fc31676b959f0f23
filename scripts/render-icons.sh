#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG source (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so the build itself does not need this.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quorvex.svg -o "quorvex-$size.png"
done
