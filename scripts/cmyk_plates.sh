#!/usr/bin/env bash
# Builds the README's picture of a CMYK photograph's plates before and after Kestrane:
# docs/cmyk-plates.png. samples/astronaut.png becomes a CMYK TIFF (ImageMagick), the
# 32-bit module filters it through filterhost.exe under Wine at the defaults, and
# ImageMagick splits both into their plates. Each plate is shown as its film would
# show it: ink black on clear, beside the picture the four make together.
#
#   scripts/cmyk_plates.sh    builds what is missing, filters, composes
set -euo pipefail
source "$(dirname "$0")/common.sh"

SAMPLE="$KESTRANE_ROOT/samples/astronaut.png"
SIDE=256   # each cell at one pixel per pixel, so the halftone shows as it is
PLATES=(cyan magenta yellow black)
FONT=DejaVu-Sans

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_native >/dev/null
build_win32 >/dev/null
# The prefix ./run.sh uses: Wine's server ends by itself after the last run in it.
init_wine_prefix

convert "$SAMPLE" -resize "${SIDE}x${SIDE}" -colorspace CMYK -depth 8 "$work/before.tif"
winpath() { winepath -w "$1" 2>/dev/null; }
log "filtering the CMYK picture at the defaults"
"$WIN32_DIR/wine-run.sh" "$WIN32_DIR/filterhost.exe" --quiet \
    "$(winpath "$WIN32_DIR/Kestrane.8bf")" "$(winpath "$work/before.tif")" \
    "$(winpath "$work/after.tif")"

# One row: the four plates (ImageMagick gives ink as white: negated, ink is black),
# then the whole picture in RGB for the screen.
row() { # row STAGE
    local stage=$1 cells=() i
    convert "$work/$stage.tif" -separate -negate "$work/$stage-%d.png"
    for i in 0 1 2 3; do
        cells+=(-label "$stage: ${PLATES[$i]}" "$work/$stage-$i.png")
    done
    convert "$work/$stage.tif" -colorspace sRGB "$work/$stage-rgb.png"
    cells+=(-label "$stage: the four together" "$work/$stage-rgb.png")
    montage -font "$FONT" -pointsize 14 "${cells[@]}" -tile 5x -geometry +6+6 \
        -background white -depth 8 "$work/row-$stage.png"
}
row before
row after
convert -background white "$work/row-before.png" "$work/row-after.png" -append +repage \
    -depth 8 "$KESTRANE_ROOT/docs/cmyk-plates.png"
log "wrote docs/cmyk-plates.png"
