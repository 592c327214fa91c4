#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows targets, and runs every
# test: the native ones under the sanitizers, the Windows ones under Wine and Xvfb.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

cleanup() { stop_wine; stop_xvfb; }
trap cleanup EXIT

install_missing_packages
build_native
build_win32
init_wine_prefix
start_xvfb
start_wine_session

status=0
log "native tests"
ctest --test-dir "$NATIVE_DIR" --output-on-failure -j "$JOBS" || status=1
log "fuzz targets, a few seconds each"
"$KESTRANE_ROOT/scripts/fuzz.sh" "${FUZZ_SMOKE_SECONDS:-5}" || status=1
log "Windows tests under Wine"
ctest --test-dir "$WIN32_DIR" --output-on-failure -j "$JOBS" || status=1
exit $status
