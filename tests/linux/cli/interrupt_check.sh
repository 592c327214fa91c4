#!/usr/bin/env bash
# interrupt_check.sh KESTRANE SAMPLE WORK
#
# Ctrl-C (SIGINT, as a terminal sends it) and SIGTERM end a single run and a batch of
# kestrane as they end filterhost's: exit code 2, "interrupted; no output written" or
# the batch's summary, no temporary left, the outputs written before it whole, an
# existing output untouched. A kill that no handler sees leaves a temporary that the
# next run of that output removes.
set -u
kestrane=$(realpath -- "$1") sample=$(realpath -- "$2") work=$(realpath -m -- "$3")
fails=0
fail() { echo "FAILED: $*"; fails=$((fails + 1)); }

mkdir -p "$work"
rm -rf "$work"/run "$work"/term "$work"/batch "$work"/kill
mkdir -p "$work"/run "$work"/term "$work"/batch/in "$work"/batch/out "$work"/kill
# Pictures large enough that writing each as a TIFF (Deflate on one core) takes a while.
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

# A single run, interrupted by each signal while it writes its output.
for signal in INT TERM; do
    folder=$work/run
    [ "$signal" = TERM ] && folder=$work/term
    "$kestrane" "$big" "$folder/out.tif" >"$folder/log" 2>&1 &
    pid=$!
    wait_for "$folder/out.tif.kestrane-partial-*" || fail "SIG$signal: no temporary seen"
    kill -"$signal" "$pid"
    wait "$pid"
    code=$?
    [ "$code" = 2 ] || fail "SIG$signal: exit code $code, not 2 ($(cat "$folder/log"))"
    [ "$(cat "$folder/log")" = "kestrane: interrupted; no output written" ] ||
        fail "SIG$signal: $(cat "$folder/log")"
    [ ! -e "$folder/out.tif" ] || fail "SIG$signal: an output was written"
    compgen -G "$folder/*kestrane*" >/dev/null && fail "SIG$signal: a temporary is left"
done

# A batch of three, interrupted once the first is written; the third's output exists
# and --force would replace it, but the batch never gets there.
for i in 1 2 3; do cp "$big" "$work/batch/in/p$i.png"; done
echo "keep" >"$work/batch/out/p3.tif"
"$kestrane" --force --out-format tif "$work/batch/in/p1.png" "$work/batch/in/p2.png" \
    "$work/batch/in/p3.png" --out-dir "$work/batch/out" >"$work/batch/log" 2>&1 &
pid=$!
wait_for "$work/batch/out/p1.tif" || fail "batch: the first output never came"
kill -INT "$pid"
wait "$pid"
code=$?
[ "$code" = 2 ] || fail "batch: exit code $code, not 2 ($(cat "$work/batch/log"))"
[ "$(tail -n 1 "$work/batch/log")" = "kestrane: interrupted after 1 of 3 images; 1 written" ] ||
    fail "batch: no summary ($(cat "$work/batch/log"))"
# The second picture's line, when the interrupt came once it had begun, says so.
second=$(grep "^kestrane: \[2/3\]" "$work/batch/log")
[ -z "$second" ] || [[ $second == *"p2.png: 8000x6000, "*" s, failed: interrupted; not written" ]] ||
    fail "batch: the second picture's line ($second)"
[ "$(cat "$work/batch/out/p3.tif")" = keep ] || fail "batch: an existing output was touched"
[ ! -e "$work/batch/out/p2.tif" ] || fail "batch: the interrupted picture was written"
compgen -G "$work/batch/out/*kestrane*" >/dev/null && fail "batch: a temporary is left"
# The first output is whole: the same bytes as a run of its own.
"$kestrane" "$big" "$work/batch/whole.tif" >/dev/null 2>&1
cmp -s "$work/batch/out/p1.tif" "$work/batch/whole.tif" || fail "batch: the first output is not whole"

# A kill no handler sees leaves its temporary; the next run of that output removes it.
"$kestrane" "$big" "$work/kill/out.tif" >/dev/null 2>&1 &
pid=$!
wait_for "$work/kill/out.tif.kestrane-partial-*" || fail "kill: no temporary seen"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
compgen -G "$work/kill/out.tif.kestrane-partial-*" >/dev/null || fail "kill: no temporary left"
"$kestrane" "$sample" "$work/kill/out.tif" >/dev/null 2>&1 || fail "kill: the next run failed"
compgen -G "$work/kill/*kestrane*" >/dev/null && fail "kill: the stale temporary is still there"
[ -s "$work/kill/out.tif" ] || fail "kill: the next run wrote nothing"

[ "$fails" = 0 ] && echo "interrupts end kestrane's runs as cancels"
exit $((fails > 0))
