#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and
# runs each of them for SECONDS, all at once, each from its seed corpus in fuzz/corpus.
# Fails when any target finds a crash, a leak or a broken check; the finding is left
# in build/fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS]     (default 180)
#
# Prints the executions of each target. ./test.sh runs it for a few seconds as a
# smoke test. Environment: FUZZ_TARGETS (default: all), FUZZ_JOBS (parallel runs).
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${1:-180}
FUZZ_DIR="$BUILD_DIR/fuzz"

build_fuzzers() {
    log "fuzz build"
    forget_moved_cache "$FUZZ_DIR" || true
    cmake -S "$KESTRANE_ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRANE_FUZZ=ON >/dev/null
    cmake --build "$FUZZ_DIR" --target kestrane_fuzzers -j "$JOBS" >/dev/null
}

# One target: its corpus grows in build/fuzz/corpus/<name>, seeded from the tree's.
run_fuzzer() {
    local name=$1 corpus="$FUZZ_DIR/corpus/$1" findings="$FUZZ_DIR/findings/$1"
    mkdir -p "$corpus" "$findings"
    cp -n "$KESTRANE_ROOT/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
    "$FUZZ_DIR/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" \
        >"$FUZZ_DIR/$name.log" 2>&1
}

build_fuzzers
targets=${FUZZ_TARGETS:-$(cd "$FUZZ_DIR/fuzz" && ls fuzz_* | sed 's/^fuzz_//' | sort)}
log "fuzzing ${seconds}s each: $(echo $targets)"
pids=()
for name in $targets; do
    run_fuzzer "$name" &
    pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
    pid=${entry%%:*}
    name=${entry#*:}
    if wait "$pid"; then result=ok; else result=FINDING; status=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$FUZZ_DIR/$name.log" | tail -1)
    printf '%-16s %-8s %12s executions\n' "$name" "$result" "${runs:-?}"
    if [ "$result" != ok ]; then
        grep -E 'ERROR|SUMMARY|deadly|Test unit written' "$FUZZ_DIR/$name.log" | head -5 >&2 || true
    fi
done
exit $status
