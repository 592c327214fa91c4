#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and
# runs each of them for SECONDS, all at once, each from its seed corpus in fuzz/corpus.
# Fails when any target finds a crash, a leak or a broken check; the finding is left
# in build/fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS]     (default 180)
#
# Beside them, a thread-sanitizer build (build/tsan) runs the render tests that start
# helper threads, the batch pipeline's tests, the picture formats' tests that share
# strips and bands among threads, and the render target for as long, and fails on any
# report of it.
#
# Prints the executions of each target and the coverage it reached (libFuzzer's cov:
# edges of the instrumented code, ft: features). ./test.sh runs it for a few seconds as a
# smoke test. Environment: FUZZ_TARGETS (default: all), FUZZ_JOBS (parallel runs).
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${1:-180}
FUZZ_DIR="$BUILD_DIR/fuzz"
TSAN_DIR="$BUILD_DIR/tsan"
# The render tests whose passes start helpers; the rest add nothing for the thread
# sanitizer and take long under it. The whole table with helpers (five seconds under
# it) only in runs of a minute or more.
TSAN_TESTS='WorkCrew.*:TonePass.EachWorkingBlock*:TonePass.HelperThreads*:ToneWorkspace.*:RenderOracle.RandomCases'
[ "$seconds" -ge 60 ] && TSAN_TESTS="$TSAN_TESTS:RenderOracle.TableWithHelperThreads"
# The formats' tests whose readers and writers share strips and bands among threads.
TSAN_FORMATS_TESTS='TiffStrips.*:JpegBands.*:FormatThreads.*:Pictures/PngBands.*'
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"

build_fuzzers() {
    log "fuzz build"
    forget_moved_cache "$FUZZ_DIR" || true
    cmake -S "$KESTRANE_ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRANE_FUZZ=ON >/dev/null
    cmake --build "$FUZZ_DIR" --target kestrane_fuzzers -j "$JOBS" >/dev/null
    log "thread-sanitizer build (build/tsan)"
    cmake -S "$KESTRANE_ROOT" -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRANE_FUZZ=ON \
        -DKESTRANE_TSAN=ON >/dev/null
    cmake --build "$TSAN_DIR" --target render_tests fuzz_render batch_pipeline_test formats_test \
        -j "$JOBS" >/dev/null
}

# filterhost's batch pipeline (its helpers and the calling thread) under the thread
# sanitizer, every test of it.
run_tsan_batch_tests() {
    "$TSAN_DIR/tests/filterhost/batch_pipeline_test" >"$FUZZ_DIR/tsan_batch_tests.log" 2>&1
}

# The threaded render tests under the thread sanitizer; a pattern of the filter that
# names none of them (a renamed test) fails rather than quietly checking less.
run_tsan_tests() {
    local tests="$TSAN_DIR/tests/render/render_tests" log="$FUZZ_DIR/tsan_tests.log" pattern
    local patterns
    IFS=: read -ra patterns <<<"$TSAN_TESTS"
    for pattern in "${patterns[@]}"; do
        if ! "$tests" --gtest_filter="$pattern" --gtest_list_tests | grep -q '^  '; then
            echo "no render test matches $pattern" >"$log"
            return 1
        fi
    done
    "$tests" --gtest_filter="$TSAN_TESTS" >"$log" 2>&1
}

run_tsan_formats() {
    "$TSAN_DIR/tests/formats/formats_test" --gtest_filter="$TSAN_FORMATS_TESTS" \
        >"$FUZZ_DIR/tsan_formats.log" 2>&1
}

# The render target under the thread sanitizer, from the tree's seeds and whatever the
# address-sanitizer runs have found: its own build counts coverage only in the
# target's sources, so it mostly replays and varies theirs.
run_tsan_fuzzer() {
    local corpus="$TSAN_DIR/corpus/render" findings="$FUZZ_DIR/findings/tsan_render"
    mkdir -p "$corpus" "$findings"
    cp -n "$KESTRANE_ROOT/fuzz/corpus/render/"* "$FUZZ_DIR/corpus/render/"* "$corpus/" \
        2>/dev/null || true
    "$TSAN_DIR/fuzz/fuzz_render" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=30 -rss_limit_mb=4096 -artifact_prefix="$findings/" "$corpus" \
        >"$FUZZ_DIR/tsan_render.log" 2>&1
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
run_tsan_tests &
pids+=("$!:tsan_tests")
run_tsan_formats &
pids+=("$!:tsan_formats")
run_tsan_fuzzer &
pids+=("$!:tsan_render")
run_tsan_batch_tests &
pids+=("$!:tsan_batch_tests")
status=0
for entry in "${pids[@]}"; do
    pid=${entry%%:*}
    name=${entry#*:}
    if wait "$pid"; then result=ok; else result=FINDING; status=1; fi
    if [[ $name == tsan_tests || $name == tsan_batch_tests || $name == tsan_formats ]]; then
        # gtest's closing line: "[==========] N tests from M test suites ran. (T ms total)"
        what=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from.*(\([0-9]*\) ms total)/\1 tests in \2 ms/p' \
            "$FUZZ_DIR/$name.log")
    else
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$FUZZ_DIR/$name.log" | tail -1)
        # libFuzzer's last status line: "#N DONE cov: C ft: F corp: ..." (edges, features).
        reach=$(sed -n 's/^#[0-9]*.*cov: \([0-9]*\) ft: \([0-9]*\).*/cov \1, ft \2/p' \
            "$FUZZ_DIR/$name.log" | tail -1)
        what="${runs:-?} executions${reach:+, $reach}"
    fi
    printf '%-18s %-8s %s\n' "$name" "$result" "${what:-?}"
    if [ "$result" != ok ]; then
        grep -E 'ERROR|WARNING: ThreadSanitizer|SUMMARY|FAILED|deadly|Test unit written|no render test' \
            "$FUZZ_DIR/$name.log" | head -5 >&2 || true
    fi
done
exit $status
