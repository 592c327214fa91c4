#!/usr/bin/env bash
# Installs what is missing, builds the native target, the Linux front-ends and the
# Windows targets of both widths, and runs every test: the native ones under the
# sanitizers, the front-ends against the real programs, the Windows ones
# (32-bit, then 64-bit) under Wine and Xvfb, in one prefix that runs both. The prefix
# (build/wineprefix-test) is the tests' own, apart from the one ./run.sh uses, so that
# the tests' Wine server can be stopped at the end without stopping anyone's run.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
claim_wine_prefix "$BUILD_DIR/wineprefix-test" "$0" "$@"

cleanup() { stop_wine_session; stop_xvfb; }
trap cleanup EXIT

install_missing_packages
build_native
build_linux
build_win32
build_win64
init_wine_prefix
start_xvfb
start_wine_session

status=0
log "native tests"
ctest --test-dir "$NATIVE_DIR" --output-on-failure -j "$JOBS" || status=1
log "fuzz targets, a few seconds each"
"$KESTRANE_ROOT/scripts/fuzz.sh" "${FUZZ_SMOKE_SECONDS:-5}" || status=1
# The suites that run Windows programs under Wine: a test that fails is run once more
# and both results are printed. Under a machine loaded on every core Wine has twice been
# seen to end a run without a word or not to end it, in tests that pass alone and in
# tens of repeats; a second failure is a failure.
WINE_RETRY=(--repeat until-pass:2)
log "Linux front-ends against the real programs"
ctest --test-dir "$LINUX_DIR" --output-on-failure -j "$JOBS" "${WINE_RETRY[@]}" || status=1
log "32-bit Windows tests under Wine"
ctest --test-dir "$WIN32_DIR" --output-on-failure -j "$JOBS" "${WINE_RETRY[@]}" || status=1
log "64-bit Windows tests under Wine"
ctest --test-dir "$WIN64_DIR" --output-on-failure -j "$JOBS" "${WINE_RETRY[@]}" || status=1
exit $status
