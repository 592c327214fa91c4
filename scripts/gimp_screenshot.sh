#!/usr/bin/env bash
# Takes the picture of the GIMP dialog: the built plug-in (build/linux) in the real GIMP
# with a profile of its own, on its own Xvfb display, the dialog opened on a photograph
# with the values of a batch run made just before in the same session (GIMP remembers
# them), its preview at 100 %; writes docs/gimp-dialog.png, cropped to the dialog.
# Builds nothing; run ./test.sh or ./run.sh first.
#
# Environment: GIMP_SHOT_OUT (default docs/gimp-dialog.png), GIMP_SHOT_INPUT (default
# samples/astronaut.png), GIMP_SHOT_VALUES (coarseness scale x-offset y-offset antialias,
# default "20 1 0 0 1").
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT=${GIMP_SHOT_OUT:-$KESTRANE_ROOT/docs/gimp-dialog.png}
INPUT=${GIMP_SHOT_INPUT:-$KESTRANE_ROOT/samples/astronaut.png}
VALUES=${GIMP_SHOT_VALUES:-20 1 0 0 1}
PLUGIN=$LINUX_DIR/plug-in-kestrane
[ -x "$PLUGIN" ] || { log "missing $PLUGIN: build first"; exit 1; }
source "$KESTRANE_ROOT/tests/linux/gimp/gimp_profile.sh"

work=$(mktemp -d)
gimp_pid=""
cleanup() {
    [ -n "$gimp_pid" ] && kill "$gimp_pid" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
make_gimp_profile "$work/profile" "$PLUGIN"
start_xvfb

timeout 300 gimp-2.10 -d -f --no-splash -b - >"$work/gimp.log" 2>&1 <<SCM &
(gimp-message-set-handler 1)
(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "$INPUT" "$INPUT")))
       (drw (car (gimp-image-get-active-drawable img)))
       (copy (car (gimp-image-duplicate img))))
  (plug-in-kestrane RUN-NONINTERACTIVE copy (car (gimp-image-get-active-drawable copy)) $VALUES)
  (gimp-image-delete copy)
  (gimp-display-new img)
  (plug-in-kestrane RUN-INTERACTIVE img drw 0 1 0 0 0))
(gimp-quit 1)
SCM
gimp_pid=$!

window=""
for _ in $(seq 240); do
    window=$(xdotool search --name '^Kestrane [0-9.]+$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { cat "$work/gimp.log" >&2; log "the dialog did not open"; exit 1; }
sleep 3  # the preview's first render
mkdir -p "$(dirname "$OUT")"
import -window "$window" "$work/shot.png"
# Our own chunk-free copy: no time stamp to change the file on every run.
convert "$work/shot.png" -strip -define png:exclude-chunks=date,time "$OUT"
xdotool windowfocus --sync "$window" key alt+c
wait "$gimp_pid" || true
gimp_pid=""
log "wrote $OUT"
