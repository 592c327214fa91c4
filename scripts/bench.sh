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
# that does nothing, paired with the 1 MP run; the print pictures, a 12 MP CMYK TIFF
# (LZW in, Deflate out) and a 12 MP JPEG, paired the same way; then the phases of the
# 12 MP runs (RGB, 16-bit RGB, the TIFF and the JPEG) from their --report (read and
# decode, the plug-in's calls, encode and write), and the floor of the RGB run beside its
# median: Wine's start (the program that does nothing), the file read and inflated once
# and the output deflated on every core (run_floor_win.exe), and the pass (the report's
# continue_ms). Batches: 50 pictures of 1 MP and 20 of 12 MP in one batch run, paired
# with ImageMagick started on the same files by xargs -P (one per logical processor);
# the batch's memory budget and peak from its --report and its peak resident set from
# /usr/bin/time. GIMP: the plug-in (build/linux) in gimp-console on 12 MP RGB in 8 and 16
# bits, its time in the filter and the steps of it against the engine's pass over the
# same pixels in memory. The command line: whole runs of kestrane (build/linux) paired
# with ImageMagick's random threshold on 1 and 12 MP RGB PNG and a 12 MP CMYK TIFF. GEGL:
# the kestrane:halftone operation (build/linux) inside the `gegl` command line on the
# 12 MP picture, paired with `gegl` copying the same picture without it and with
# gegl:newsprint at its defaults, PNG in and out; then each operation's own time in those
# runs (GEGL_DEBUG_TIME), medians of BENCH_RUNS runs.
# Usage: scripts/bench.sh [--end-to-end | --gimp | --command-line | --gegl] [benchmark
#        options, e.g. --benchmark_filter=Noise]
#   --end-to-end    only the whole runs, their phases and the batches (the Windows builds
#                   must exist), and kestrane's whole runs
#   --gimp          only the GIMP figures (build/linux must exist)
#   --command-line  only kestrane's whole runs
#   --gegl          only the GEGL figures (builds build/linux)
set -euo pipefail
source "$(dirname "$0")/common.sh"
BENCH_DIR="$BUILD_DIR/bench"
BENCH_RUNS=${BENCH_RUNS:-7}

end_to_end_only=0
gimp_only=0
command_line_only=0
gegl_only=0
if [ "${1:-}" = --end-to-end ]; then
    end_to_end_only=1
    shift
elif [ "${1:-}" = --gimp ]; then
    gimp_only=1
    shift
elif [ "${1:-}" = --command-line ]; then
    command_line_only=1
    shift
elif [ "${1:-}" = --gegl ]; then
    gegl_only=1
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

# The print pictures made once from the same sample: a CMYK TIFF compressed with LZW
# (ImageMagick's plain conversion) and a JPEG of quality 90, both 4000x3000.
bench_print_picture() {
    local file="$BUILD_DIR/bench-images/$1"
    if [ ! -s "$file" ]; then
        mkdir -p "$BUILD_DIR/bench-images"
        case $1 in
        *.tif) convert "$KESTRANE_ROOT/samples/astronaut.png" -resize '4000x3000!' \
            -attenuate 0.4 +noise Gaussian -colorspace CMYK -compress LZW "TIFF:$file.new" ;;
        *) convert "$KESTRANE_ROOT/samples/astronaut.png" -resize '4000x3000!' \
            -attenuate 0.4 +noise Gaussian -quality 90 "JPEG:$file.new" ;;
        esac
        mv "$file.new" "$file"
    fi
    echo "$file"
}

# phases LABEL PREFIX PICTURE OUTPUT: medians of BENCH_RUNS runs' --report phases, the
# reports kept as PREFIX-N.txt.
phases() {
    local label=$1 prefix=$2 picture=$3 output=$4 i phase line=""
    rm -f "$out/$prefix"-*.txt
    for ((i = 0; i < BENCH_RUNS; i++)); do
        "$WIN32_DIR/wine-run.sh" "$host" --quiet --report "$out/$prefix-$i.txt" "$module" \
            "$picture" "$output" >/dev/null 2>&1 </dev/null || true
    done
    for phase in read_ms continue_ms write_ms; do
        line+="$(printf '  %s %s' "$phase" "$(cat "$out/$prefix"-*.txt | sed -n "s/^$phase=//p" | median)")"
    done
    printf '%-22s%s\n' "$label" "$line"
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
    log "print pictures, 12 MP: CMYK TIFF (LZW in, Deflate out) and JPEG against ImageMagick"
    local print
    for print in cmyk-12MP-lzw.tif rgb-12MP.jpg; do
        picture=$(bench_print_picture "$print")
        keep_wine_server_warm
        pair "${print%%.*} ${print##*.}" filterhost ImageMagick -- "$WIN32_DIR/wine-run.sh" \
            "$host" --quiet "$module" "$picture" "$out/host.${print##*.}" -- \
            convert "$picture" -random-threshold 0x100% "$out/magick.${print##*.}"
    done
    log "phases of the 12 MP runs (milliseconds, medians of $BENCH_RUNS runs)"
    keep_wine_server_warm
    picture=$(bench_picture rgb-12MP 4000x3000 8)
    phases "12MP RGB PNG" report "$picture" "$out/host.png"
    phases "12MP 16-bit PNG" sixteen "$(bench_picture rgb-12MP-16bit 4000x3000 16)" \
        "$out/host.png"
    phases "12MP CMYK TIFF" tiff "$(bench_print_picture cmyk-12MP-lzw.tif)" "$out/host.tif"
    phases "12MP JPEG" jpeg "$(bench_print_picture rgb-12MP.jpg)" "$out/host.jpg"
    # The floor takes the pass from the RGB run's reports (report-*.txt).
    run_floor "$picture" "$out"
    batches "$out"
    rm -rf "$out"
}

# The plug-in inside gimp-console, BENCH_RUNS filters of one loaded picture: the steps
# it reports (KESTRANE_GIMP_TIMING: GEGL's read of the drawable, the filter, GEGL's write
# to the shadow buffer, GIMP's merge) against the engine's pass over the same size in
# memory; and the whole call as Script-Fu sees it (the plug-in's start included), from
# batches with and without the filters.
gimp_filter() {
    local plugin="$LINUX_DIR/plug-in-kestrane" tool="$LINUX_DIR/tests/linux/gimp/gimp_picture_tool"
    [ -x "$plugin" ] && [ -x "$tool" ] || { log "no build/linux: no GIMP figures"; return 0; }
    source "$KESTRANE_ROOT/tests/linux/gimp/gimp_profile.sh"
    local work
    work=$(mktemp -d)
    make_gimp_profile "$work/profile" "$plugin"
    timeout 600 gimp-console-2.10 -i -d -f -b '(gimp-quit 0)' >/dev/null 2>&1 || true
    log "GIMP: the plug-in in gimp-console, medians of $BENCH_RUNS filters (milliseconds)"
    printf '%-16s %7s %7s %7s %7s %7s %12s %7s %12s\n' picture read filter write merge whole \
        "engine pass" ratio "script call"
    local depth picture calls i
    for depth in 8 16; do
        picture=$(bench_picture "12MP-$depth" 4000x3000 "$depth")
        calls=""
        for ((i = 0; i < BENCH_RUNS; i++)); do
            calls+="(plug-in-kestrane RUN-NONINTERACTIVE img drw 0 1 0 0 0)"
        done
        local load="(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$picture\" \"$picture\"))) (drw (car (gimp-image-get-active-drawable img))))"
        KESTRANE_GIMP_TIMING=1 timeout 900 gimp-console-2.10 -i -d -f \
            -b "$load $calls)" -b '(gimp-quit 0)' >"$work/gimp.log" 2>&1 || true
        local with without
        with=$(run_ms timeout 900 gimp-console-2.10 -i -d -f -b "$load $calls)" -b '(gimp-quit 0)')
        without=$(run_ms timeout 900 gimp-console-2.10 -i -d -f -b "$load #t)" -b '(gimp-quit 0)')
        step() { sed -n "s/.* $1 \([0-9.]*\) ms.*/\1/p" "$work/gimp.log" | median; }
        local read filter write merge whole pass
        read=$(step read) filter=$(step filter) write=$(step write) merge=$(step merge)
        whole=$(step whole)
        [ -n "$whole" ] || { log "the plug-in reported nothing"; cat "$work/gimp.log" >&2; continue; }
        pass=$("$tool" time 4000 3000 3 "$depth" 0)
        printf '%-16s %7s %7s %7s %7s %7s %12s %7s %12s\n' "12MP RGB $depth-bit" "$read" \
            "$filter" "$write" "$merge" "$whole" "$pass" \
            "$(awk -v w="$whole" -v p="$pass" -v r="$read" -v wr="$write" -v m="$merge" \
                'BEGIN {printf "%.2f", w / (p + r + wr + m)}')" \
            "$(((with - without) / BENCH_RUNS))"
    done
    rm -rf "$work"
}

# The 12 MP run's median beside its floor: Wine's start, the read and inflate, the pass,
# the parallel deflate.
run_floor() {
    local picture=$1 out=$2 floor_exe="$WIN32_DIR/tests/run_floor_win.exe" i
    [ -f "$floor_exe" ] || { log "no run_floor_win.exe: no floor"; return 0; }
    log "a 12 MP run beside its floor (medians of $BENCH_RUNS)"
    keep_wine_server_warm
    local runs=() starts=() floors=()
    for ((i = 0; i < BENCH_RUNS; i++)); do
        runs+=("$(run_ms "$WIN32_DIR/wine-run.sh" "$WIN32_DIR/filterhost.exe" --quiet \
            "$WIN32_DIR/Kestrane.8bf" "$picture" "$out/host.png")")
        starts+=("$(run_ms "$WIN32_DIR/wine-run.sh" "$(wine_floor_program)")")
        "$WIN32_DIR/wine-run.sh" "$floor_exe" "$picture" "$out/host.png" "$out/scratch.png" \
            >"$out/floor-$i.txt" 2>/dev/null </dev/null || true
    done
    local run start read pass write
    run=$(printf '%s\n' "${runs[@]}" | median)
    start=$(printf '%s\n' "${starts[@]}" | median)
    read=$(cat "$out"/floor-*.txt | sed -n 's/^read_inflate_ms=//p' | median)
    write=$(cat "$out"/floor-*.txt | sed -n 's/^deflate_write_ms=//p' | median)
    pass=$(cat "$out"/report-*.txt | sed -n 's/^continue_ms=//p' | median)
    awk -v run="$run" -v start="$start" -v read="$read" -v pass="$pass" -v write="$write" \
        'BEGIN {floor = start + read + pass + write;
                printf "12MP run %d ms   floor %.0f ms (start %d, read and inflate %.0f, pass %.0f, deflate and write %.0f)   ratio %.2f\n",
                       run, floor, start, read, pass, write, run / floor}'
}

# Copies of a bench picture in a folder of their own, named p01.png, p02.png, ...
bench_folder() {
    local picture=$1 count=$2 folder=$3 i
    mkdir -p "$folder"
    for ((i = 1; i <= count; i++)); do
        [ -s "$folder/$(printf 'p%02d.png' "$i")" ] || cp "$picture" "$folder/$(printf 'p%02d.png' "$i")"
    done
}

# Batches against ImageMagick on every core, and the batch's memory against its budget.
batches() {
    local out=$1 jobs case_line name size count folder
    jobs=$(nproc)
    for case_line in "1MP 1155x866 50" "12MP 4000x3000 20"; do
        read -r name size count <<<"$case_line"
        folder="$BUILD_DIR/bench-images/batch-$name"
        bench_folder "$(bench_picture "rgb-$name" "$size" 8)" "$count" "$folder"
        mkdir -p "$out/batch-host" "$out/batch-magick"
        log "$count pictures of $name: one batch run against ImageMagick by xargs -P $jobs ($BENCH_RUNS pairs)"
        keep_wine_server_warm
        pair "$count x $name" batch "xargs -P $jobs" -- "$WIN32_DIR/wine-run.sh" \
            "$WIN32_DIR/filterhost.exe" --quiet --force "$WIN32_DIR/Kestrane.8bf" "$folder"/p*.png \
            --out-dir "$out/batch-host" -- \
            sh -c 'cd "$1" && ls p*.png | xargs -P "$2" -I{} convert {} -random-threshold 0x100% "$3/{}"' \
            _ "$folder" "$jobs" "$out/batch-magick"
        /usr/bin/time -f '%M' -o "$out/rss.txt" "$WIN32_DIR/wine-run.sh" "$WIN32_DIR/filterhost.exe" \
            --quiet --force --report "$out/batch-report.txt" "$WIN32_DIR/Kestrane.8bf" \
            "$folder"/p*.png --out-dir "$out/batch-host" >/dev/null 2>&1 </dev/null || true
        awk -F= -v rss="$(tail -1 "$out/rss.txt")" '
            {v[$1] = $2}
            END {printf "%-22s budget %d MiB   peak %d MiB (resident %d MiB)   pictures at once %d (%d MiB held by their count)   helpers %d   in the plug-in %.0f ms\n",
                        "memory", v["memory_budget_kb"] / 1024, v["peak_memory_kb"] / 1024, rss / 1024,
                        v["pictures_most_at_once"], v["pictures_most_held_kb"] / 1024, v["helpers"],
                        v["filter_ms"]}' "$out/batch-report.txt"
        rm -rf "$out/batch-host" "$out/batch-magick"
    done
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
    picture=$(bench_print_picture cmyk-12MP-lzw.tif)
    pair "12MP CMYK TIFF" kestrane ImageMagick -- "$kestrane" "$picture" "$out/k.tif" -- \
        convert "$picture" -random-threshold 0x100% "$out/magick.tif"
    rm -rf "$out"
}

# Milliseconds one operation took inside a `gegl` run, by GEGL's own account: its share
# of the processing, of the whole run.
gegl_operation_ms() {
    local picture=$1 out=$2 operation=$3
    shift 3
    GEGL_DEBUG_TIME=1 gegl "$picture" -o "$out" -- "$operation" "$@" 2>&1 </dev/null |
        awk -v op="$operation" '/^Total time/ {t = $3 + 0} /^  process / {p = $2 + 0}
            $1 == op {o = $2 + 0} END {printf "%.1f\n", t * p * o / 10}'
}

# gegl_run PICTURE OUTPUT [OPERATION PROPERTY=VALUE...]: one `gegl` run (pair takes
# "--" for its own).
gegl_run() {
    local picture=$1 out=$2
    shift 2
    if [ $# -eq 0 ]; then
        gegl "$picture" -o "$out"
    else
        gegl "$picture" -o "$out" -- "$@"
    fi
}

gegl_figures() {
    build_linux >/dev/null
    local out picture operation i
    out=$(mktemp -d)
    picture=$(bench_picture rgb-12MP 4000x3000 8)
    # The module's folder alone with GEGL's own: the build folder's .json files are not
    # GEGL's to read.
    export GEGL_PATH="$LINUX_DIR/gegl-module:$(pkg-config --variable=pluginsdir gegl-0.4)"
    log "GEGL, 12 MP RGB PNG in and out ($BENCH_RUNS pairs)"
    pair "gegl 12MP" halftone copy -- gegl_run "$picture" "$out/a.png" kestrane:halftone -- \
        gegl_run "$picture" "$out/b.png"
    pair "gegl 12MP AA" halftone copy -- gegl_run "$picture" "$out/a.png" kestrane:halftone \
        antialias=true -- gegl_run "$picture" "$out/b.png"
    pair "gegl 12MP" halftone newsprint -- gegl_run "$picture" "$out/a.png" kestrane:halftone \
        -- gegl_run "$picture" "$out/b.png" gegl:newsprint
    log "each operation's own time in those runs (ms, medians of $BENCH_RUNS)"
    for operation in "kestrane:halftone" "kestrane:halftone antialias=true" gegl:newsprint; do
        # shellcheck disable=SC2086
        printf '%-34s %s\n' "$operation" "$(for ((i = 0; i < BENCH_RUNS; i++)); do
            gegl_operation_ms "$picture" "$out/a.png" $operation
        done | median)"
    done
    rm -rf "$out"
}

if [ "$gegl_only" = 1 ]; then
    gegl_figures
    exit
fi

if [ "$end_to_end_only" = 1 ]; then
    end_to_end
    command_line_end_to_end
    exit
fi
if [ "$gimp_only" = 1 ]; then
    gimp_filter
    exit
fi
if [ "$command_line_only" = 1 ]; then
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
    cmake --build "$dir" -j "$JOBS" --target render_bench_win render_memory_win render_speed_win run_floor_win \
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
gimp_filter
command_line_end_to_end
gegl_figures
