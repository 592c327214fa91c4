#!/usr/bin/env bash
# Benchmarks of the tone engine. Native: Google Benchmark in a build without the
# sanitizers (build/bench), the noise and pass speed table (render_speed: scalar, SSE2
# and AVX2 noise per map entry; reference pass, pass on one thread, pass on all
# threads, for 512x512, 4000x3000 and 8000x6000 RGB with and without antialiasing; the
# dialog's later previews at 12 and 48 megapixels, fresh passes against passes through a
# kept workspace, medians), the render pass's peak working memory for 12 and 48
# megapixels, and the dialog preview's latency and update rate after a change at 24 and
# 48 megapixels (100 % and Fit, preview_latency: one workspace kept across changes, as the
# dialog keeps it, with the pass and the pane's pixels timed apart). Windows: the same
# speed table and memory figures inside i686 and x64 executables under Wine, for each
# Windows build (build/win32, build/win64) that has been made. End to end: whole runs
# of the 32-bit filterhost paired with ImageMagick's random threshold on the same
# picture (1, 12 and 48 MP RGB, 12 MP 16-bit RGB), run in turn, A B A B, medians of
# BENCH_RUNS pairs (default 7) after one warm-up; the floor under them, a 32-bit program
# that does nothing, paired with the 1 MP run; then the phases of a 12 MP run from its
# --report (read and decode, the plug-in's calls, encode and write). The command line:
# whole runs of kestrane (build/linux) paired with ImageMagick's random threshold on 1 and
# 12 MP RGB PNG and a 12 MP CMYK TIFF.
# Usage: scripts/bench.sh [--end-to-end | --command-line] [benchmark options, e.g.
#        --benchmark_filter=Noise]
#   --end-to-end    only the whole runs and their phases (the Windows builds must exist)
#   --command-line  only kestrane's whole runs
set -euo pipefail
source "$(dirname "$0")/common.sh"
BENCH_DIR="$BUILD_DIR/bench"
BENCH_RUNS=${BENCH_RUNS:-7}

end_to_end_only=0
command_line_only=0
if [ "${1:-}" = --end-to-end ]; then
    end_to_end_only=1
    shift
elif [ "${1:-}" = --command-line ]; then
    command_line_only=1
    shift
fi

# Milliseconds of wall time of one run of a command, its output discarded.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 </dev/null || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# pair NAME LABEL_A LABEL_B -- COMMAND_A... -- COMMAND_B...: A and B in turn; medians,
# the median of the pairs' ratios A/B and of their differences A - B.
pair() {
    local name=$1 label_a=$2 label_b=$3 a=() b=() i ta tb
    shift 4
    while [ "$1" != -- ]; do a+=("$1"); shift; done
    shift
    b=("$@")
    run_ms "${a[@]}" >/dev/null
    run_ms "${b[@]}" >/dev/null
    local times_a=() times_b=() ratios=() differences=()
    for ((i = 0; i < BENCH_RUNS; i++)); do
        ta=$(run_ms "${a[@]}")
        tb=$(run_ms "${b[@]}")
        times_a+=("$ta")
        times_b+=("$tb")
        ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.3f", a / b}')")
        differences+=("$((ta - tb))")
    done
    printf '%-22s %s %6s ms   %s %6s ms   ratio %s   difference %s ms\n' "$name" "$label_a" \
        "$(printf '%s\n' "${times_a[@]}" | median)" "$label_b" \
        "$(printf '%s\n' "${times_b[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" \
        "$(printf '%s\n' "${differences[@]}" | median)"
}

# A 32-bit program that does nothing, built with the same compiler and C runtime as the
# host: the floor a whole run of the host under Wine cannot go below.
wine_floor_program() {
    local program="$BUILD_DIR/bench-images/nothing.exe"
    if [ ! -s "$program" ]; then
        mkdir -p "$BUILD_DIR/bench-images"
        i686-w64-mingw32-gcc -O2 -x c -o "$program" - <<<'int main(void) { return 0; }'
    fi
    echo "$program"
}

# Photograph-like test pictures made once from the tree's sample: scaled up, with a
# little noise so that they deflate as photographs do rather than as flat colour.
bench_picture() {
    local name=$1 size=$2 depth=$3 file="$BUILD_DIR/bench-images/$1.png"
    if [ ! -s "$file" ]; then
        mkdir -p "$BUILD_DIR/bench-images"
        if [ "$depth" = 16 ]; then
            convert "$KESTRANE_ROOT/samples/astronaut.png" -resize "$size!" -attenuate 0.4 \
                +noise Gaussian -depth 16 "PNG48:$file.new"
        else
            convert "$KESTRANE_ROOT/samples/astronaut.png" -resize "$size!" -attenuate 0.4 \
                +noise Gaussian "PNG24:$file.new"
        fi
        mv "$file.new" "$file"
    fi
    echo "$file"
}

# The 12 MP picture as a CMYK TIFF (LZW), by ImageMagick's plain conversion.
bench_cmyk_tiff() {
    local file="$BUILD_DIR/bench-images/cmyk-12MP.tif" rgb
    rgb=$(bench_picture rgb-12MP 4000x3000 8)
    if [ ! -s "$file" ]; then
        convert "$rgb" -colorspace CMYK -compress lzw "$file.new.tif"
        mv "$file.new.tif" "$file"
    fi
    echo "$file"
}

# kestrane (the engine natively, no plug-in) against ImageMagick on the same picture,
# in turn, as the other whole runs are timed.
command_line_end_to_end() {
    build_linux
    local kestrane="$LINUX_DIR/kestrane" out
    out=$(mktemp -d)
    log "kestrane, end to end, against ImageMagick ($BENCH_RUNS pairs)"
    local name size picture
    for case_line in "1MP 1155x866" "12MP 4000x3000"; do
        read -r name size <<<"$case_line"
        picture=$(bench_picture "rgb-$name" "$size" 8)
        pair "$name RGB PNG" kestrane ImageMagick -- "$kestrane" "$picture" "$out/k.png" -- \
            convert "$picture" -random-threshold 0x100% "$out/magick.png"
    done
    picture=$(bench_cmyk_tiff)
    pair "12MP CMYK TIFF" kestrane ImageMagick -- "$kestrane" "$picture" "$out/k.tif" -- \
        convert "$picture" -random-threshold 0x100% "$out/magick.tif"
    rm -rf "$out"
}

# Wine's server ends three seconds after its last process, so a host run that follows
# ImageMagick's would pay a cold start each time; one started to linger for 30 seconds
# ends by itself too, and keeps the host's runs warm, as in an editor's session. A server
# that runs already is left as it is.
keep_wine_server_warm() { wineserver -p 30 >/dev/null 2>&1 </dev/null || true; }

end_to_end() {
    local host="$WIN32_DIR/filterhost.exe" module="$WIN32_DIR/Kestrane.8bf" out
    [ -f "$host" ] && [ -f "$module" ] || { log "no 32-bit build: no end-to-end figures"; return 0; }
    init_wine_prefix
    out=$(mktemp -d)
    log "end to end, 32-bit host under Wine against ImageMagick ($BENCH_RUNS pairs)"
    local name size depth picture
    for case_line in "1MP 1155x866 8" "12MP 4000x3000 8" "48MP 8000x6000 8" "12MP-16bit 4000x3000 16"; do
        read -r name size depth <<<"$case_line"
        picture=$(bench_picture "rgb-$name" "$size" "$depth")
        keep_wine_server_warm
        pair "$name RGB" filterhost ImageMagick -- "$WIN32_DIR/wine-run.sh" "$host" --quiet \
            "$module" "$picture" "$out/host.png" -- \
            convert "$picture" -random-threshold 0x100% "$out/magick.png"
    done
    log "the floor: a 32-bit program that does nothing, paired with the 1 MP run"
    keep_wine_server_warm
    pair "1MP RGB" filterhost nothing.exe -- "$WIN32_DIR/wine-run.sh" "$host" --quiet "$module" \
        "$(bench_picture rgb-1MP 1155x866 8)" "$out/host.png" -- \
        "$WIN32_DIR/wine-run.sh" "$(wine_floor_program)"
    log "phases of a 12 MP run (milliseconds, medians of $BENCH_RUNS runs)"
    picture=$(bench_picture rgb-12MP 4000x3000 8)
    for ((i = 0; i < BENCH_RUNS; i++)); do
        "$WIN32_DIR/wine-run.sh" "$host" --quiet --report "$out/report-$i.txt" "$module" \
            "$picture" "$out/host.png" >/dev/null 2>&1 </dev/null || true
    done
    local phase
    for phase in read_ms continue_ms write_ms; do
        printf '%-12s %s\n' "$phase" "$(cat "$out"/report-*.txt | sed -n "s/^$phase=//p" | median)"
    done
    rm -rf "$out"
}

if [ "$command_line_only" = 1 ]; then
    command_line_end_to_end
    exit
fi
if [ "$end_to_end_only" = 1 ]; then
    end_to_end
    command_line_end_to_end
    exit
fi

forget_moved_cache "$BENCH_DIR" || true
cmake -S "$KESTRANE_ROOT" -B "$BENCH_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DKESTRANE_SANITIZE=OFF >/dev/null
cmake --build "$BENCH_DIR" -j "$JOBS" --target render_bench render_memory render_speed preview_latency
log "native"
"$BENCH_DIR/bench/render_bench" "$@"
"$BENCH_DIR/bench/render_speed"
"$BENCH_DIR/bench/render_memory"
"$BENCH_DIR/bench/preview_latency"

wine_started=0
for dir in "$WIN32_DIR" "$WIN64_DIR"; do
    [ -f "$dir/Makefile" ] || continue
    cmake --build "$dir" -j "$JOBS" --target render_bench_win render_memory_win render_speed_win \
        preview_latency_win
    if [ "$wine_started" = 0 ]; then
        # The prefix ./run.sh uses: Wine's server ends by itself after the last run.
        init_wine_prefix
        wine_started=1
    fi
    case "$dir" in *win32) log "i686 under Wine" ;; *) log "x64 under Wine" ;; esac
    "$dir/wine-run.sh" "$dir/tests/render_bench_win.exe"
    "$dir/wine-run.sh" "$dir/tests/render_speed_win.exe"
    "$dir/wine-run.sh" "$dir/tests/render_memory_win.exe"
    "$dir/wine-run.sh" "$dir/tests/preview_latency_win.exe"
done

end_to_end
command_line_end_to_end
