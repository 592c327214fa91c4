#!/usr/bin/env bash
# Takes a picture of the parameter dialog as a user sees it: runs the built
# filterhost.exe --dialog on the sample under Wine on its own Xvfb display, waits for
# the filtered preview, and writes docs/dialog.png (cropped to the dialog). Builds
# nothing; run ./test.sh or ./run.sh first.
#
# The picture is taken in a Wine prefix of its own: there Wine draws the window
# frame itself (Xvfb has no window manager) and shows the dialog font "ＭＳ Ｐゴシック"
# with the IPA P Gothic font (Debian's fonts-ipafont-gothic), as a Japanese system
# would show it.
#
# Environment: WIN32_DIR (default build/win32), WINEPREFIX (default build/wineprefix-shot,
# this script's own: its Wine server is stopped at the end; one the caller names is
# used as it is and its server left running),
# SCREENSHOT_OUT (default docs/dialog.png), SCREENSHOT_INPUT (default samples/astronaut.png).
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

# The unfiltered picture comes at once, the filtered one after a render of the
# whole image: wait until two pictures in a row are the same.
previous=""
for _ in $(seq 1 60); do
    sleep 0.5
    import -window root "$WORK/shot.png"
    sum=$(md5sum <"$WORK/shot.png")
    [ "$sum" = "$previous" ] && break
    previous=$sum
done

eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$OUT")"
if [ "${WIDTH:-0}" -gt 0 ] && [ "${HEIGHT:-0}" -gt 0 ]; then
    # The X window holds Wine's own frame and caption.
    convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT"
else
    cp "$WORK/shot.png" "$OUT"
fi
log "wrote $OUT"

# Close the dialog as a user would: Escape cancels.
xdotool key --window "$window" Escape 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
