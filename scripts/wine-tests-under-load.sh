#!/usr/bin/env bash
# Runs the Windows tests of both widths under Wine again and again while every core is kept busy by
# other processes, to show that no test depends on timing. Builds nothing: run
# ./test.sh first. Not part of ./test.sh.
#
#   scripts/wine-tests-under-load.sh [RUNS]      (default 20)
#
# Environment: LOAD_PROCESSES (default: one per logical processor), CTEST_ARGS
# (extra ctest arguments, for example "-R win_dialog").
set -euo pipefail
source "$(dirname "$0")/common.sh"
# The tests' own prefix, as ./test.sh uses it (one of the two runs at a time).
claim_wine_prefix "$BUILD_DIR/wineprefix-test" "$0" "$@"

runs=${1:-20}
load=${LOAD_PROCESSES:-$JOBS}
busy_pids=()

start_load() {
    for _ in $(seq 1 "$load"); do
        ( while :; do :; done ) &
        busy_pids+=($!)
    done
}

stop_load() {
    [ ${#busy_pids[@]} -gt 0 ] && kill "${busy_pids[@]}" 2>/dev/null || true
    busy_pids=()
}

# One run: the tests of the 32-bit build, then those of the 64-bit build.
run_both_widths() {
    local status=0 dir
    for dir in "$WIN32_DIR" "$WIN64_DIR"; do
        # shellcheck disable=SC2086
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS" ${CTEST_ARGS:-} || status=1
    done
    return $status
}

cleanup() { stop_load; stop_wine_session; stop_xvfb; }
trap cleanup EXIT

init_wine_prefix
start_xvfb
start_wine_session
log "keeping $load processes busy; $runs runs of the Wine tests"
start_load

passed=0
for run in $(seq 1 "$runs"); do
    logfile="$BUILD_DIR/wine-load-run-$run.log"
    if run_both_widths >"$logfile" 2>&1; then
        passed=$((passed + 1))
        log "run $run: passed"
        rm -f "$logfile"
    else
        log "run $run: FAILED (see $logfile)"
    fi
done
log "$passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
