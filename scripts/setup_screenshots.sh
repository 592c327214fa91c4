#!/usr/bin/env bash
# Takes pictures of the setup program's page of editors as a user sees it, in English
# and in Japanese (the setup follows the system's language): runs dist's setup under
# Wine on its own Xvfb display, in a prefix of this script's own with a few fake
# editors (registry keys and folders), goes from the welcome page to the editors page
# and writes docs/setup-editors-en.png and docs/setup-editors-ja.png, cropped to the
# window. Builds nothing; run scripts/release.sh first.
#
# Environment: SETUP (default dist/Kestrane-VERSION-setup.exe), WINEPREFIX (default
# build/wineprefix-setupshot, this script's own: made once, its Wine server stopped at
# the end).
set -euo pipefail
source "$(dirname "$0")/common.sh"
claim_wine_prefix "$BUILD_DIR/wineprefix-setupshot" "$0" "$@"
VERSION=$(sed -n 's/^project(Kestrane VERSION \([0-9.]*\).*/\1/p' "$KESTRANE_ROOT/CMakeLists.txt")
SETUP=${SETUP:-$KESTRANE_ROOT/dist/Kestrane-$VERSION-setup.exe}
[ -f "$SETUP" ] || { log "missing $SETUP (scripts/release.sh first)"; exit 1; }

WORK=$(mktemp -d)
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

XVFB_SCREEN=1024x768x24 start_xvfb
# Decorated=N: Wine draws the window frame and caption itself (no window manager).
init_wine_prefix '"Decorated"="N"'

fake_editor() {
    local view=$1 key=$2 folder=$3
    mkdir -p "$(winepath -u "$folder\\Plug-ins" 2>/dev/null)"
    wine reg add "HKLM\\SOFTWARE\\Adobe\\$key" /v ApplicationPath /d "$folder" /f \
        /reg:"$view" >/dev/null 2>&1
}
fake_editor 64 'Photoshop\180.0' 'C:\Program Files\Adobe\Adobe Photoshop 2024'
fake_editor 64 'Photoshop Elements\22.0' 'C:\Program Files\Adobe\Photoshop Elements 2024'
fake_editor 32 'Photoshop\60.0' 'C:\Program Files (x86)\Adobe\Adobe Photoshop CS6'
wineserver -w

# shoot LANGUAGE OUT: the editors page in that language.
shoot() {
    local language=$1 out=$2 window="" previous="" sum
    LANG=$language LC_ALL=$language wine "$SETUP" >"$WORK/setup.log" 2>&1 &
    local setup_pid=$!
    for _ in $(seq 1 300); do
        window=$(xdotool search --name "^Kestrane $VERSION" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { log "the setup did not appear"; cat "$WORK/setup.log" >&2; return 1; }
    sleep 1
    xdotool key --window "$window" Return
    # until two pictures in a row are the same: the page is drawn
    for _ in $(seq 1 60); do
        sleep 0.5
        import -window root "$WORK/shot.png"
        sum=$(md5sum <"$WORK/shot.png")
        [ "$sum" = "$previous" ] && break
        previous=$sum
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
    log "wrote $out"
    wineserver -k >/dev/null 2>&1 || true
    kill "$setup_pid" 2>/dev/null || true
    wait "$setup_pid" 2>/dev/null || true
    timeout 60 wineserver -w || true
}

shoot en_US.UTF-8 "$KESTRANE_ROOT/docs/setup-editors-en.png"
shoot ja_JP.UTF-8 "$KESTRANE_ROOT/docs/setup-editors-ja.png"
