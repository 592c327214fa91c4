#!/usr/bin/env bash
# Benchmarks of the tone engine. Native: Google Benchmark in a build without the
# sanitizers (build/bench), the noise and pass speed table (render_speed: scalar, SSE2
# and AVX2 noise per map entry; reference pass, pass on one thread, pass on all
# threads, for 512x512, 4000x3000 and 8000x6000 RGB with and without antialiasing; the
# dialog's later previews at 12 and 48 megapixels, fresh passes against passes through a
# kept workspace, medians), and
# the render pass's peak working memory for 12 and 48 megapixels. Windows: the same
# speed table and memory figures inside i686 and x64 executables under Wine, for each
# Windows build (build/win32, build/win64) that has been made.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Noise]
set -euo pipefail
source "$(dirname "$0")/common.sh"
BENCH_DIR="$BUILD_DIR/bench"

forget_moved_cache "$BENCH_DIR" || true
cmake -S "$KESTRANE_ROOT" -B "$BENCH_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DKESTRANE_SANITIZE=OFF >/dev/null
cmake --build "$BENCH_DIR" -j "$JOBS" --target render_bench render_memory render_speed
log "native"
"$BENCH_DIR/bench/render_bench" "$@"
"$BENCH_DIR/bench/render_speed"
"$BENCH_DIR/bench/render_memory"

wine_started=0
for dir in "$WIN32_DIR" "$WIN64_DIR"; do
    [ -f "$dir/Makefile" ] || continue
    cmake --build "$dir" -j "$JOBS" --target render_bench_win render_memory_win render_speed_win
    if [ "$wine_started" = 0 ]; then
        # The prefix ./run.sh uses: Wine's server ends by itself after the last run.
        init_wine_prefix
        wine_started=1
    fi
    case "$dir" in *win32) log "i686 under Wine" ;; *) log "x64 under Wine" ;; esac
    "$dir/wine-run.sh" "$dir/tests/render_bench_win.exe"
    "$dir/wine-run.sh" "$dir/tests/render_speed_win.exe"
    "$dir/wine-run.sh" "$dir/tests/render_memory_win.exe"
done
