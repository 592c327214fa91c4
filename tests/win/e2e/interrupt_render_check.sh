#!/usr/bin/env bash
# interrupt_render_check.sh WINE_RUN HOST MODULE SAMPLE WORK
#
# The user's Ctrl-C reaching a run of Kestrane itself, sent as a terminal sends it
# (SIGINT) to the host's process, found by its command line and signalled by its id:
#  - while the module renders: its abort poll answers stop, the module stops there,
#    and the host says where, exits 2 and writes nothing;
#  - while the module's dialog is open: the dialog ends as Cancel ends it, at once,
#    and the run ends the same way.
set -u
wine_run=$1 host=$2 module=$3 sample=$4 work=$5
fails=0
fail() { echo "FAILED: $*"; fails=$((fails + 1)); }

rm -rf "$work"
mkdir -p "$work"
picture="$work/picture.png"
convert "$sample" -resize 2400x2400! "$picture" || { echo "no convert"; exit 1; }

# The ids of the host processes writing the given output.
host_ids() { pgrep -f -- "$1" || true; }

interrupt() {
    local id
    for id in $(host_ids "$1"); do kill -INT "$id"; done
}

# Waits (at most $2 seconds) for the background job $1 to end; its exit code in $code.
# A job still running then is killed, and code is "still running".
wait_bounded() {
    local job=$1 limit=$2 waited=0
    while kill -0 "$job" 2>/dev/null && [ "$waited" -lt $((limit * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$job" 2>/dev/null; then
        pkill -KILL -f -- "$3"
        wait "$job" 2>/dev/null
        code="still running"
        return
    fi
    wait "$job"
    code=$?
}

# Waits (at most 120 s) until the command succeeds.
wait_until() {
    for _ in $(seq 1 1200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A run long enough that the interrupt finds the module rendering: many runs of the
# filter in one process, each rendering the whole picture with antialiasing. The
# progress bar shows once the first render has begun.
out="$work/render.png"
"$wine_run" "$host" --runs 3000 --set antialias=true "$module" "$picture" "$out" \
    >"$work/render.log" 2>&1 &
job=$!
if wait_until grep -q '%' "$work/render.log"; then
    interrupt "$out"
    wait_bounded "$job" 300 "$out"
    [ "$code" = 2 ] || fail "render: exit code $code, not 2"
    grep -q "filterhost: interrupted; no output written (the plug-in stopped at its abort poll in Continue)" \
        "$work/render.log" || fail "render: the module did not stop at its abort poll: $(tr '\r' '\n' <"$work/render.log" | grep -v '^$' | tail -3)"
    [ ! -e "$out" ] || fail "render: an output was written"
    compgen -G "$work/*filterhost*" >/dev/null && fail "render: a temporary is left"
else
    fail "render: no progress seen ($(cat "$work/render.log"))"
    pkill -KILL -f -- "$out"
    wait "$job" 2>/dev/null
fi

# The dialog, open on the display: the interrupt closes it.
out="$work/dialog.png"
"$wine_run" "$host" --quiet --dialog "$module" "$picture" "$out" >"$work/dialog.log" 2>&1 &
job=$!
dialog_open() {
    local id
    for id in $(host_ids "$out"); do
        xdotool search --all --onlyvisible --pid "$id" --name '^Kestrane' >/dev/null 2>&1 &&
            return 0
    done
    return 1
}
if wait_until dialog_open; then
    interrupt "$out"
    # Closed as Cancel, the run ends in moments; a dialog left open never ends it.
    wait_bounded "$job" 60 "$out"
    [ "$code" = 2 ] || fail "dialog: exit code $code, not 2 (the dialog stayed open?)"
    grep -q "filterhost: interrupted; no output written" "$work/dialog.log" ||
        fail "dialog: $(cat "$work/dialog.log")"
    [ ! -e "$out" ] || fail "dialog: an output was written"
else
    fail "dialog: the dialog never showed ($(cat "$work/dialog.log"))"
    pkill -KILL -f -- "$out"
    wait "$job" 2>/dev/null
fi

[ "$fails" = 0 ] && echo "an interrupt stops Kestrane's render at its abort poll and closes its dialog"
exit $((fails > 0))
