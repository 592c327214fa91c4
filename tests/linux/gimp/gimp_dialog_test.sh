#!/usr/bin/env bash
# The dialog in the real GIMP on an Xvfb display of the test's own (keys typed there
# reach no other test's windows, nor another's ours): it opens on an interactive run,
# its preview shows the filtered drawable pixel for pixel (found in a screenshot), a
# value typed into it (xdotool) gives the output the same values give non-interactively,
# the next dialog opens with the values chosen, and one undo in the image window takes
# the whole filter back; a button held on the preview shows the unfiltered picture.
#   gimp_dialog_test.sh TOOL PLUGIN GIMP GIMP_CONSOLE WORK_DIR
set -euo pipefail
TOOL=$1 PLUGIN=$2 GIMP=$3 GIMP_CONSOLE=$4 WORK=$5
source "$(dirname "$0")/gimp_profile.sh"
rm -rf "$WORK" && mkdir -p "$WORK"
make_gimp_profile "$WORK/profile" "$PLUGIN"

# wait_for SECONDS COMMAND...: until the command succeeds, at most that long.
wait_for() {
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 2; i++)); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}

gimp_pid="" xvfb_pid=""
stop_all() {
    [ -n "$gimp_pid" ] && kill "$gimp_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    true
}
trap stop_all EXIT
# Xvfb picks a free display and tells its number.
mkfifo "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
xvfb_pid=$!
display=""
read -r -t 60 display <"$WORK/display" || true
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=":$display"
display_answers() { xdpyinfo >/dev/null 2>&1; }
wait_for 60 display_answers || fail "the Xvfb display :$display does not answer"

picture=$WORK/dialog.png
"$TOOL" make "$picture" 200 150 3 8 11
"$TOOL" render "$picture" "$WORK/defaults.png" 0 1 0 0 0
"$TOOL" render "$picture" "$WORK/chosen.png" 37 1 0 0 1
# What the second dialog previews: the filtered picture filtered again.
"$TOOL" render "$WORK/chosen.png" "$WORK/chosen-again.png" 37 1 0 0 1

# The batch run of the values the dialog will be given; it also queries the plug-ins of
# the fresh profile, so that the window's start below is a short one.
timeout 600 "$GIMP_CONSOLE" -i -d -f --no-splash -b - >"$WORK/batch.log" 2>&1 <<SCM ||
(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "$picture" "$picture")))
       (drw (car (gimp-image-get-active-drawable img))))
  (plug-in-kestrane RUN-NONINTERACTIVE img drw 37 1 0 0 1)
  (file-png-save2 RUN-NONINTERACTIVE img drw "$WORK/batch.png" "$WORK/batch.png" 0 9 0 0 0 0 0 0 1)
  (gimp-message "batch done"))
(gimp-quit 0)
SCM
    fail "gimp-console did not finish"
grep -q "batch done" "$WORK/batch.log" || { cat "$WORK/batch.log" >&2; fail "the batch run failed"; }

# The dialog twice: the first run filters with what is typed into it; the second opens
# with those values and is cancelled, after the image's undo.
display_answers || fail "the display :$display went away (Xvfb $(kill -0 "$xvfb_pid" 2>/dev/null && echo runs || echo ended))"
timeout 300 "$GIMP" -d -f --no-splash -b - >"$WORK/gimp.log" 2>&1 <<SCM &
(gimp-message-set-handler 1)
(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "$picture" "$picture")))
       (drw (car (gimp-image-get-active-drawable img))))
  (gimp-display-new img)
  (plug-in-kestrane RUN-INTERACTIVE img drw 0 1 0 0 0)
  (file-png-save2 RUN-NONINTERACTIVE img drw "$WORK/dialog-out.png" "$WORK/dialog-out.png" 0 9 0 0 0 0 0 0 1)
  (gimp-message "first dialog done")
  (catch #f (plug-in-kestrane RUN-INTERACTIVE img drw 0 1 0 0 0))
  (file-png-save2 RUN-NONINTERACTIVE img drw "$WORK/undone.png" "$WORK/undone.png" 0 9 0 0 0 0 0 0 1)
  (gimp-message "second dialog done"))
(gimp-quit 1)
SCM
gimp_pid=$!

dialog_window() { xdotool search --name '^Kestrane [0-9.]+$' 2>/dev/null | head -n1; }
dialog_open() { [ -n "$(dialog_window)" ]; }
# GIMP gone, or the dialog there: the wait for it can end.
dialog_open_or_gimp_gone() { dialog_open || ! kill -0 "$gimp_pid" 2>/dev/null; }
# The preview shows the picture: the dialog's screenshot holds it, every pixel exact
# (the preview redraws a moment after a change).
preview_shows() {
    import -window "$(dialog_window)" "$WORK/shot.png" 2>/dev/null &&
        "$TOOL" contains "$WORK/shot.png" "$1" >/dev/null
}
in_log() { grep -q "$1" "$WORK/gimp.log"; }

wait_for 240 dialog_open_or_gimp_gone
dialog_open || { cat "$WORK/gimp.log" >&2; fail "the dialog did not open"; }
wait_for 60 preview_shows "$WORK/defaults.png" ||
    fail "the preview does not show the filtered picture at the defaults"
cp "$WORK/shot.png" "$WORK/shot-defaults.png"
window=$(dialog_window)

# A button held on the picture shows the unfiltered one, to compare; let go, the
# filtered one again.
corner=$("$TOOL" contains "$WORK/shot-defaults.png" "$WORK/defaults.png")
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + ${corner%,*} + 50)) $((Y + ${corner#*,} + 50)) mousedown 1
wait_for 60 preview_shows "$picture" || fail "a button held on the preview does not show the picture"
xdotool mouseup 1
wait_for 60 preview_shows "$WORK/defaults.png" || fail "the filtered preview did not come back"

xdotool windowfocus --sync "$window"
# Coarseness by its mnemonic, typed over, then antialiasing on.
xdotool key alt+r ctrl+a
xdotool type 37
xdotool key Tab alt+a
wait_for 60 preview_shows "$WORK/chosen.png" ||
    fail "the preview does not show the values typed in"
cp "$WORK/shot.png" "$WORK/shot-chosen.png"
xdotool key alt+o
wait_for 120 in_log "first dialog done" || { cat "$WORK/gimp.log" >&2; fail "OK did not filter"; }
"$TOOL" same "$WORK/dialog-out.png" "$WORK/batch.png" ||
    fail "the dialog's values gave another output than the same values in batch mode"
"$TOOL" same "$WORK/dialog-out.png" "$WORK/chosen.png" ||
    fail "the dialog's output differs from the engine's render"

wait_for 120 dialog_open || fail "the second dialog did not open"
wait_for 60 preview_shows "$WORK/chosen-again.png" ||
    fail "the second dialog did not open with the values chosen in the first"
# Undo in the image window (its title names the picture), then Cancel.
image_window=$(xdotool search --name 'dialog\.png-[0-9]' | head -n1 || true)
[ -n "$image_window" ] || fail "no image window"
xdotool windowfocus --sync "$image_window"
xdotool key ctrl+z
sleep 1
xdotool windowfocus --sync "$(dialog_window)"
xdotool key alt+c
wait_for 120 in_log "second dialog done" || { cat "$WORK/gimp.log" >&2; fail "Cancel did not end the run"; }
"$TOOL" same "$WORK/undone.png" "$picture" || fail "one undo did not take the filter back"
wait_for 60 eval '! kill -0 "$gimp_pid" 2>/dev/null' || fail "GIMP did not quit"
gimp_pid=""
echo "ok: the dialog's preview, its values, the remembered values and the undo"
