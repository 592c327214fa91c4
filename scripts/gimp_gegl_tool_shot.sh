#!/usr/bin/env bash
# Takes docs/gimp-gegl-tool.png: GIMP 2.10 on its own Xvfb display, with a private
# profile and the GEGL operation installed by scripts/install-linux.sh into a scratch
# home, opens a photograph, chooses Tools > GEGL Operation and kestrane:halftone in
# its list, sets the coarseness to about 45 and photographs the window with the tool's
# dialog beside it. Builds build/linux first.
#
# Xvfb has no window manager: the keyboard goes to the window under the pointer and
# windows stay where GIMP puts them (its window at 200,100, 1034x768; the tool's dialog
# at 446,163), so the menus and the list are clicked at their places in Debian's GIMP
# 2.10 with this profile. Look at the picture after taking it.
#
# Environment: SHOT_OUT (default docs/gimp-gegl-tool.png), SHOT_INPUT (default the
# coffee photograph of /work/shared/samples, else samples/astronaut.png).
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT=${SHOT_OUT:-$KESTRANE_ROOT/docs/gimp-gegl-tool.png}
INPUT=${SHOT_INPUT:-/work/shared/samples/coffee.png}
[ -f "$INPUT" ] || INPUT=$KESTRANE_ROOT/samples/astronaut.png

scratch=$(mktemp -d)
gimp_pid=""
cleanup() {
    [ -n "$gimp_pid" ] && kill "$gimp_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data"
export GIMP2_DIRECTORY="$scratch/home/gimp-profile" XDG_CONFIG_HOME="$scratch/home/config"
export XDG_CACHE_HOME="$scratch/home/cache"
mkdir -p "$HOME"
"$KESTRANE_ROOT/scripts/install-linux.sh" >/dev/null
XVFB_SCREEN=1700x1000x24 start_xvfb

# wait_for_window NAME: the id of the first visible window whose title matches NAME,
# within a minute.
wait_for_window() {
    local id="" i
    for ((i = 0; i < 60; i++)); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 1
    done
    [ -n "$id" ] || { log "no window \"$1\" appeared"; cat "$scratch/gimp.log" >&2; return 1; }
    echo "$id"
}

step=0
click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep "${3:-1.5}"
    # SHOT_STEPS=DIR keeps the screen after every click, to see where one went astray.
    if [ -n "${SHOT_STEPS:-}" ]; then
        step=$((step + 1))
        mkdir -p "$SHOT_STEPS"
        import -window root "$SHOT_STEPS/step-$step.png"
    fi
}

gimp-2.10 --no-splash --new-instance "$INPUT" >"$scratch/gimp.log" 2>&1 &
gimp_pid=$!
wait_for_window 'GIMP$' >/dev/null
sleep 3
click_at 562 112      # Tools
click_at 631 266 3    # GEGL Operation...
dialog=$(wait_for_window '^GEGL Operation$')
click_at 630 224      # the list of operations
click_at 593 485 4    # Kestrane Halftone (kestrane:halftone)
# The dialog beside the picture, and a coarser pattern than the default.
xdotool windowmove "$dialog" 1250 163
sleep 1
# A click in the upper half of a GIMP slider sets the value under the pointer: 70 % of
# the coarseness slider's width is about 45 (GIMP rounds by the pixel).
click_at 1506 362 0.5
sleep 4
mkdir -p "$(dirname "$OUT")"
import -window root -crop 1440x780+195+95 +repage "$scratch/shot.png"
mv "$scratch/shot.png" "$OUT"
log "wrote $OUT"
