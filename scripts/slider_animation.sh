#!/usr/bin/env bash
# Makes docs/slider-drag.gif, the animation in the README of the preview following a
# dragged slider: scripts/screenshot.sh takes the frames under Xvfb (and the dialog's
# pictures with them), ImageMagick joins them. Builds nothing; run ./run.sh first.
# Environment: ANIMATION_OUT (default docs/slider-drag.gif), and screenshot.sh's own.
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT=${ANIMATION_OUT:-$KESTRANE_ROOT/docs/slider-drag.gif}
FRAMES=$(mktemp -d)
trap 'rm -rf "$FRAMES"' EXIT
SCREENSHOT_FRAMES=$FRAMES "$KESTRANE_ROOT/scripts/screenshot.sh"
# Smaller frames keep the file small; the last frame stays a moment longer.
convert -delay 20 -loop 0 "$FRAMES"/frame*.png -resize 60% -layers Optimize "$OUT"
log "wrote $OUT"
