#!/usr/bin/env bash
# Benchmarks of the tone engine. Native: Google Benchmark in a build without the
# sanitizers (build/bench), then the render pass's peak working memory for 12 and 48
# megapixels. Windows: the same kernels timed, and the same memory figures, inside an
# i686 executable under Wine, when the Windows build (build/win32) has been made.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Noise]
set -euo pipefail
source "$(dirname "$0")/common.sh"
BENCH_DIR="$BUILD_DIR/bench"

cmake -S "$KESTRANE_ROOT" -B "$BENCH_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DKESTRANE_SANITIZE=OFF >/dev/null
cmake --build "$BENCH_DIR" -j "$JOBS" --target render_bench render_memory
log "native"
"$BENCH_DIR/bench/render_bench" "$@"
"$BENCH_DIR/bench/render_memory"

if [ -f "$WIN32_DIR/Makefile" ]; then
    cmake --build "$WIN32_DIR" -j "$JOBS" --target render_bench_win render_memory_win
    init_wine_prefix
    trap stop_wine EXIT
    log "i686 under Wine"
    "$WIN32_DIR/wine-run.sh" "$WIN32_DIR/tests/render_bench_win.exe"
    "$WIN32_DIR/wine-run.sh" "$WIN32_DIR/tests/render_memory_win.exe"
fi
