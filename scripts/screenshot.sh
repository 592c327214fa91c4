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
# Environment: WIN32_DIR (default build/win32), WINEPREFIX (default build/wineprefix-shot),
# SCREENSHOT_DISPLAY (a display number; default: the first free one from 91),
# SCREENSHOT_OUT (default docs/dialog.png), SCREENSHOT_INPUT (default samples/astronaut.png).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WIN32_DIR=${WIN32_DIR:-$ROOT/build/win32}
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix-shot}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
OUT=${SCREENSHOT_OUT:-$ROOT/docs/dialog.png}
INPUT=${SCREENSHOT_INPUT:-$ROOT/samples/astronaut.png}
HOST_EXE=$WIN32_DIR/filterhost.exe
MODULE=$WIN32_DIR/Kestrane.8bf
WORK=$(mktemp -d)

log() { printf '== %s\n' "$*" >&2; }

for f in "$HOST_EXE" "$MODULE" "$INPUT"; do
    [ -f "$f" ] || { log "missing $f (build first)"; exit 1; }
done

n=${SCREENSHOT_DISPLAY:-91}
if [ -z "${SCREENSHOT_DISPLAY:-}" ]; then
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
fi
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$n"
HOST_PID=""
sleep 0.3
kill -0 "$XVFB_PID" 2>/dev/null || { log "Xvfb could not start on :$n"; exit 1; }

cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null || true
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating Wine prefix in $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
fi
# Registry settings as UTF-16 text, the form regedit reads with any locale.
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Decorated"="N"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' '' |
    iconv -f UTF-8 -t UTF-16 >"$WORK/settings.reg"
wine regedit /S "$(winepath -w "$WORK/settings.reg" 2>/dev/null)" >/dev/null 2>&1 || true
wineserver -w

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
