#!/usr/bin/env bash
# interrupt_check.sh WINE_RUN HOST PLUGIN SAMPLE WORK
#
# The user's Ctrl-C (SIGINT to the Wine process, as a terminal sends it) ends a single
# run and a batch as a cancel: exit code 2, a message or the batch's summary, no
# temporary left, outputs written before it whole, an existing output untouched. A kill
# that no handler sees leaves a temporary that the next run of that output removes.
set -u
wine_run=$1 host=$2 plugin=$3 sample=$4 work=$5
fails=0
fail() { echo "FAILED: $*"; fails=$((fails + 1)); }

mkdir -p "$work"
rm -rf "$work"/run "$work"/batch "$work"/kill
mkdir -p "$work"/run "$work"/batch/in "$work"/batch/out "$work"/kill
# Pictures large enough that reading and writing each takes a while under Wine.
big="$work/big.png"
[ -s "$big" ] || convert "$sample" -resize 8000x6000! "$big" || { echo "no convert"; exit 1; }

# Waits until a file matching the pattern exists (at most 60 s).
wait_for() {
    for _ in $(seq 1 3000); do
        compgen -G "$1" >/dev/null && return 0
        sleep 0.02
    done
    return 1
}
interrupt() { pkill -INT -f -- "$1"; }

# A single run, interrupted while it writes its output.
"$wine_run" "$host" --quiet "$plugin" "$big" "$work/run/out.png" >"$work/run/log" 2>&1 &
pid=$!
wait_for "$work/run/out.png.filterhost-partial-*" || fail "single run: no temporary seen"
interrupt "$work/run/out.png"
wait "$pid"
code=$?
[ "$code" = 2 ] || fail "single run: exit code $code, not 2 ($(cat "$work/run/log"))"
grep -q "interrupted; no output written" "$work/run/log" || fail "single run: $(cat "$work/run/log")"
[ ! -e "$work/run/out.png" ] || fail "single run: an output was written"
compgen -G "$work/run/*filterhost*" >/dev/null && fail "single run: a temporary is left"

# A batch of three, interrupted once the first is written; the third's output exists
# and --force would replace it, but the batch never gets there. The batch reads ahead
# while it filters and writes: the first picture is small, so that it is written while
# the large ones after it are still being read.
cp "$sample" "$work/batch/in/p1.png"
for i in 2 3; do cp "$big" "$work/batch/in/p$i.png"; done
echo "keep" >"$work/batch/out/p3.png"
"$wine_run" "$host" --quiet --force "$plugin" "$work/batch/in/p1.png" "$work/batch/in/p2.png" \
    "$work/batch/in/p3.png" --out-dir "$work/batch/out" >"$work/batch/log" 2>&1 &
pid=$!
wait_for "$work/batch/out/p1.png" || fail "batch: the first output never came"
interrupt "$work/batch/in/p1.png"
wait "$pid"
code=$?
[ "$code" = 2 ] || fail "batch: exit code $code, not 2 ($(cat "$work/batch/log"))"
grep -q "interrupted after 1 of 3 images; 1 written" "$work/batch/log" ||
    fail "batch: no summary ($(cat "$work/batch/log"))"
[ "$(cat "$work/batch/out/p3.png")" = keep ] || fail "batch: an existing output was touched"
[ ! -e "$work/batch/out/p2.png" ] || fail "batch: the interrupted picture was written"
compgen -G "$work/batch/out/*filterhost*" >/dev/null && fail "batch: a temporary is left"
# The first output is whole: the same bytes as a run of its own.
"$wine_run" "$host" --quiet "$plugin" "$sample" "$work/batch/whole.png" >/dev/null 2>&1
cmp -s "$work/batch/out/p1.png" "$work/batch/whole.png" || fail "batch: the first output is not whole"

# A kill no handler sees leaves its temporary; the next run of that output removes it.
"$wine_run" "$host" --quiet "$plugin" "$big" "$work/kill/out.png" >/dev/null 2>&1 &
pid=$!
wait_for "$work/kill/out.png.filterhost-partial-*" || fail "kill: no temporary seen"
pkill -KILL -f -- "$work/kill/out.png"
wait "$pid" 2>/dev/null
"$wine_run" "$host" --quiet "$plugin" "$sample" "$work/kill/out.png" >/dev/null 2>&1 ||
    fail "kill: the next run failed"
compgen -G "$work/kill/*filterhost*" >/dev/null && fail "kill: the stale temporary is still there"
[ -s "$work/kill/out.png" ] || fail "kill: the next run wrote nothing"

[ "$fails" = 0 ] && echo "interrupts end runs as cancels"
exit $((fails > 0))
