#!/usr/bin/env bash
# Takes pictures of the parameter dialog as a user sees it: runs the built
# filterhost.exe --dialog on the sample under Wine on its own Xvfb display, enlarges
# the dialog, shows the whole picture (Fit, Alt+F), waits for the filtered preview and
# writes docs/dialog.png; then 100 % (Alt+1) into docs/dialog-100.png (both cropped to
# the dialog). With SCREENSHOT_FRAMES=DIR it also drags the coarseness slider and keeps
# a frame of each step there (scripts/slider_animation.sh makes the GIF of them).
# Builds nothing; run ./test.sh or ./run.sh first.
#
# The picture is taken in a Wine prefix of its own: there Wine draws the window
# frame itself (Xvfb has no window manager) and shows the dialog font "ＭＳ Ｐゴシック"
# with the IPA P Gothic font (Debian's fonts-ipafont-gothic), as a Japanese system
# would show it.
#
# Environment: WIN32_DIR (default build/win32), WINEPREFIX (default build/wineprefix-shot,
# this script's own: its Wine server is stopped at the end; one the caller names is
# used as it is and its server left running),
# SCREENSHOT_OUT (default docs/dialog.png), SCREENSHOT_OUT_100 (default docs/dialog-100.png),
# SCREENSHOT_INPUT (default samples/astronaut.png), SCREENSHOT_SIZE (the dialog's size,
# default 760x620).
# The Xvfb display is a free one that the server picks itself.
set -euo pipefail
# common.sh sets the build's own directories and prefix: what the caller chose is kept.
caller_win32_dir=${WIN32_DIR:-}
caller_prefix=${WINEPREFIX:-}
source "$(dirname "$0")/common.sh"
WIN32_DIR=${caller_win32_dir:-$WIN32_DIR}
if [ -z "$caller_prefix" ] || [ "$caller_prefix" = "${KESTRANE_CLAIMED_PREFIX:-}" ]; then
    caller_prefix=""
    claim_wine_prefix "$BUILD_DIR/wineprefix-shot" "$0" "$@"
else
    export WINEPREFIX=$caller_prefix
fi
OUT=${SCREENSHOT_OUT:-$KESTRANE_ROOT/docs/dialog.png}
OUT_100=${SCREENSHOT_OUT_100:-$KESTRANE_ROOT/docs/dialog-100.png}
SIZE=${SCREENSHOT_SIZE:-760x620}
FRAMES=${SCREENSHOT_FRAMES:-}
INPUT=${SCREENSHOT_INPUT:-$KESTRANE_ROOT/samples/astronaut.png}
HOST_EXE=$WIN32_DIR/filterhost.exe
# A 64-bit build directory (WIN32_DIR=build/win64) holds Kestrane64.8bf.
MODULE=$WIN32_DIR/Kestrane.8bf
[ -f "$MODULE" ] || MODULE=$WIN32_DIR/Kestrane64.8bf

for f in "$HOST_EXE" "$MODULE" "$INPUT"; do
    [ -f "$f" ] || { log "missing $f (build first)"; exit 1; }
done

WORK=$(mktemp -d)
HOST_PID=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null || true
    stop_wine_session
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

XVFB_SCREEN=1024x768x24 start_xvfb
# Decorated=N: Wine draws the window frame and caption itself. A prefix the caller
# names is set up but never made anew, as init_wine_prefix does with one that cannot
# run 64-bit programs.
if [ -n "$caller_prefix" ] && [ -f "$WINEPREFIX/system.reg" ]; then
    apply_wine_settings '"Decorated"="N"'
else
    init_wine_prefix '"Decorated"="N"'
fi
if prefix_is_claimed; then start_wine_session; fi

log "starting filterhost.exe --dialog on $(basename "$INPUT")"
wine "$HOST_EXE" --dialog --quiet "$MODULE" "$INPUT" "$WORK/out.png" >"$WORK/host.log" 2>&1 &
HOST_PID=$!

window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --name "^Kestrane 1\.1\.0$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { log "the dialog did not appear"; cat "$WORK/host.log" >&2; exit 1; }

# Waits until two pictures of the screen in a row are the same: the filtered preview
# has replaced the one before.
wait_until_still() {
    local previous="" sum
    for _ in $(seq 1 60); do
        sleep 0.4
        import -window root "$WORK/shot.png"
        sum=$(md5sum <"$WORK/shot.png")
        [ "$sum" = "$previous" ] && return 0
        previous=$sum
    done
}

# The X window holds Wine's own frame and caption.
crop_dialog_to() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    mkdir -p "$(dirname "$1")"
    if [ "${WIDTH:-0}" -gt 0 ] && [ "${HEIGHT:-0}" -gt 0 ]; then
        convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
    else
        cp "$WORK/shot.png" "$1"
    fi
    log "wrote $1"
}

wait_until_still
# Enlarged as a user does, by dragging the grip in the bottom-right corner: Wine's
# windows here have no window manager that would resize them.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$((X + WIDTH - 4))" "$((Y + HEIGHT - 4))" mousedown 1
for step in $(seq 1 20); do
    xdotool mousemove "$((X + WIDTH - 4 + (${SIZE%x*} - WIDTH) * step / 20))" \
        "$((Y + HEIGHT - 4 + (${SIZE#*x} - HEIGHT) * step / 20))"
    sleep 0.1
done
sleep 0.3
xdotool mouseup 1
xdotool mousemove 0 0
wait_until_still
xdotool key --window "$window" alt+f 2>/dev/null || true
wait_until_still
crop_dialog_to "$OUT"
xdotool key --window "$window" alt+1 2>/dev/null || true
wait_until_still
crop_dialog_to "$OUT_100"

if [ -n "$FRAMES" ]; then
    # Back to the whole picture, then the coarseness slider dragged to the right in
    # steps: its thumb sits at the middle of the slider, which keeps its distance to the
    # dialog's left and bottom edges and grows with its width (SLIDER_* in pixels of the
    # dialog window as Wine draws it with this font).
    xdotool key --window "$window" alt+f 2>/dev/null || true
    wait_until_still
    eval "$(xdotool getwindowgeometry --shell "$window")"
    left=${SLIDER_LEFT:-108}
    right=$((WIDTH - ${SLIDER_RIGHT_MARGIN:-86}))
    y=$((Y + HEIGHT - ${SLIDER_FROM_BOTTOM:-161}))
    x=$((X + (left + right) / 2))
    mkdir -p "$FRAMES"
    xdotool mousemove "$x" "$y" mousedown 1
    for step in $(seq 0 15); do
        xdotool mousemove "$((x + step * 14))" "$y"
        sleep 0.15
        import -window root "$WORK/shot.png"
        crop_dialog_to "$(printf '%s/frame%02d.png' "$FRAMES" "$step")"
    done
    xdotool mouseup 1
fi

# Close the dialog as a user would: Escape cancels.
xdotool key --window "$window" Escape 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
