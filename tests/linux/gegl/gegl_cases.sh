#!/usr/bin/env bash
# The GEGL operation run by the real `gegl` command line, checked against the engine's
# render and against filterhost.exe with Kestrane.8bf under Wine on the same picture.
#
#   gegl_cases.sh pictures KIND    every parameter case on a picture of KIND
#   gegl_cases.sh threads          thread counts and tile sizes give the same pixels
#   gegl_cases.sh formats          buffers of other formats, filtered as perceptual u16
#
# `gegl` exits 0 on an unknown operation or property, so its output is read too: any
# warning or error fails the case, and the files are checked.
# Environment (tests/linux/gegl/CMakeLists.txt): ROOT, MODULE_DIR, CHECK, WINE_RUN, HOST,
# PLUGIN, WORK.
set -euo pipefail
: "${ROOT:?}" "${MODULE_DIR:?}" "${CHECK:?}" "${WORK:?}"
GEGL_PLUGINS=$(pkg-config --variable=pluginsdir gegl-0.4)
export GEGL_PATH="$MODULE_DIR:$GEGL_PLUGINS"
mkdir -p "$WORK"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A picture of KIND (rgb8, grey8, rgba8, greya8 and their 16-bit forms) from the
# tree's sample: 97x61, an alpha ramp with fully transparent and opaque columns.
make_picture() {
    local kind=$1 out="$WORK/$1.png" depth=8 colour=sRGB type=2
    case $kind in *16) depth=16 ;; esac
    case $kind in
    grey8 | grey16) colour=Gray type=0 ;;
    greya*) colour=Gray type=4 ;;
    rgba*) type=6 ;;
    esac
    local args=("$ROOT/samples/astronaut.png" -resize '97x61!' -colorspace "$colour")
    [ $type -ge 4 ] && args+=('(' -size 61x97 gradient:white-black -rotate 90 ')'
        -compose CopyOpacity -composite)
    convert "${args[@]}" -depth "$depth" -strip -define png:bit-depth="$depth" \
        -define png:color-type="$type" "PNG:$out"
    echo "$out"
}

# run_gegl LOG OUTPUT INPUT OPS...: the command line's own output in LOG; a word of
# warning or error there counts as a failure.
run_gegl() {
    local log=$1 output=$2 input=$3
    shift 3
    rm -f "$output"
    if ! timeout 300 gegl "$input" -o "$output" -- "$@" >"$log" 2>&1; then
        cat "$log" >&2
        return 1
    fi
    if grep -qiE 'warning|error|critical|no such|unknown' "$log"; then
        cat "$log" >&2
        return 1
    fi
    [ -s "$output" ]
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

run_host() {
    local input=$1 output=$2 rect=$3
    shift 3
    local options=()
    [ -n "$rect" ] && options+=(--rect "$rect")
    rm -f "$output"
    timeout 300 "$WINE_RUN" "$HOST" --quiet "${options[@]}" "$@" "$(windows_path "$PLUGIN")" \
        "$(windows_path "$input")" "$(windows_path "$output")" >"$output.log" 2>&1 &&
        [ -s "$output" ]
}

# One case: name, the five values, a rectangle T,L,B,R or nothing.
run_case() {
    local kind=$1 input=$2 name=$3 coarseness=$4 scale=$5 x=$6 y=$7 antialias=$8 rect=${9:-}
    local out="$WORK/$kind-$name.png" host="$WORK/$kind-$name-host.png" ops=()
    if [ -n "$rect" ]; then
        local top left bottom right
        IFS=, read -r top left bottom right <<<"$rect"
        ops+=(gegl:crop x="$left" y="$top" width=$((right - left)) height=$((bottom - top)))
    fi
    local flag=false
    [ "$antialias" = 1 ] && flag=true
    ops+=(kestrane:halftone coarseness="$coarseness" scale="$scale" x-offset="$x"
        y-offset="$y" antialias="$flag")
    if ! run_gegl "$out.log" "$out" "$input" "${ops[@]}"; then
        fail "$kind $name: gegl wrote no picture or complained"
        return
    fi
    "$CHECK" render "$input" "$out" "$coarseness" "$scale" "$x" "$y" "$antialias" $rect ||
        fail "$kind $name: the operation's output is not the engine's render"
    if ! run_host "$input" "$host" "$rect" --set coarseness="$coarseness" --set scale="$scale" \
        --set xOffset="$x" --set yOffset="$y" --set antialias="$flag"; then
        cat "$host.log" >&2
        fail "$kind $name: filterhost failed"
        return
    fi
    "$CHECK" host "$out" "$host" $rect ||
        fail "$kind $name: the operation's output is not filterhost's"
}

# name coarseness scale xOffset yOffset antialias [T,L,B,R]
CASES=(
    "defaults 0 1 0 0 0"
    "varied-antialias -40 3 17 -250 1"
    "selection 25 2 -13 40 0 7,13,50,90"
    "selection-antialias -60 1 300 -7 1 3,1,61,96"
    "coarsest 100 10 1000 -1000 0"
    "finest-antialias -100 1 -1000 1000 1 20,30,21,75"
    "flat -100 10 0 0 0"
)

pictures() {
    local kind=$1 input line
    input=$(make_picture "$kind")
    for line in "${CASES[@]}"; do
        # shellcheck disable=SC2086
        run_case "$kind" "$input" $line
    done
}

# The same picture, rendered with 1, 3 and 8 threads, with tiles down to 8x4 pixels and
# with GEGL's chunks of work down to 997 pixels (the operation is asked for pieces of a
# few rows or pixels, off every tile's corner), with and without antialiasing: the same
# pixels each time, and the engine's. A crop behind the operation asks it for a part
# only, which must be that part of the whole.
threads() {
    local input="$WORK/threads.png" settings reference
    convert "$ROOT/samples/astronaut.png" -resize '1001x733!' -strip PNG32:"$input"
    for settings in "coarseness=30 scale=2 x-offset=5 y-offset=-9 antialias=false|30 2 5 -9 0" \
        "coarseness=-20 scale=1 x-offset=-400 y-offset=3 antialias=true|-20 1 -400 3 1"; do
        local properties=${settings%%|*} values=${settings#*|} variant
        reference=""
        # threads|tile size|chunk size
        for variant in "1||" "8||" "8|8x4|" "3|33x7|997" "1|8x4|997" "8||997"; do
            local threads tile chunk out environment
            IFS='|' read -r threads tile chunk <<<"$variant"
            out="$WORK/threads-$threads-${tile:-default}-${chunk:-default}.png"
            environment=(GEGL_THREADS="$threads")
            [ -n "$tile" ] && environment+=(GEGL_TILE_SIZE="$tile")
            [ -n "$chunk" ] && environment+=(GEGL_CHUNK_SIZE="$chunk")
            # shellcheck disable=SC2086
            if ! env "${environment[@]}" bash -c "$(declare -f run_gegl); run_gegl \"\$@\"" _ \
                "$out.log" "$out" "$input" kestrane:halftone $properties; then
                fail "threads $variant: gegl wrote no picture or complained"
                continue
            fi
            if [ -z "$reference" ]; then
                # shellcheck disable=SC2086
                "$CHECK" render "$input" "$out" $values ||
                    fail "threads $variant ($properties): not the engine's render"
                reference="$WORK/threads-reference.png"
                cp "$out" "$reference"
            else
                "$CHECK" same "$reference" "$out" ||
                    fail "threads $variant ($properties): differs from one thread, default tiles"
            fi
        done
        local part="$WORK/threads-part.png" wanted="$WORK/threads-part-wanted.png"
        # shellcheck disable=SC2086
        if GEGL_CHUNK_SIZE=997 run_gegl "$part.log" "$part" "$input" kestrane:halftone \
            $properties gegl:crop x=101 y=57 width=300 height=200; then
            convert "$reference" -crop 300x200+101+57 +repage "PNG64:$wanted"
            "$CHECK" same "$wanted" "$part" ||
                fail "a part asked for ($properties) is not that part of the whole"
        else
            fail "crop behind the operation: gegl wrote no picture or complained"
        fi
    done
}

# Float buffers are filtered as perceptual 16 bits: an 8-bit picture made perceptual
# float before the operation gives what its exact 16-bit twin (v * 257) gives. Linear
# light and half floats go to perceptual 16 bits and back, not exactly: without
# antialiasing every colour sample still ends empty or full.
formats() {
    local kind input wide format out
    for kind in "rgba8|R'G'B'A float" "greya8|Y'A float" "rgb8|R'G'B' float"; do
        format=${kind#*|} kind=${kind%%|*}
        input=$(make_picture "$kind")
        wide="$WORK/$kind-as-16.png"
        convert "$input" -depth 16 -define png:bit-depth=16 "PNG:$wide"
        out="$WORK/$kind-float.png"
        if run_gegl "$out.log" "$out" "$input" gegl:convert-format format="$format" \
            kestrane:halftone coarseness=-30 scale=2 x-offset=9 y-offset=-4 antialias=true; then
            "$CHECK" render "$wide" "$out" -30 2 9 -4 1 ||
                fail "$kind as $format: not the render of its 16-bit twin"
        else
            fail "$kind as $format: gegl wrote no picture or complained"
        fi
    done
    input=$(make_picture rgba8)
    for format in "RGBA float" "R'G'B'A half" "YA float"; do
        out="$WORK/other-${format//[^A-Za-z]/}.png"
        if run_gegl "$out.log" "$out" "$input" gegl:convert-format format="$format" \
            kestrane:halftone coarseness=10; then
            "$CHECK" levels "$out" || fail "$format: colour samples between the two levels"
        else
            fail "$format: gegl wrote no picture or complained"
        fi
    done
}

case ${1:-} in
pictures) pictures "$2" ;;
threads) threads ;;
formats) formats ;;
*) echo "usage: $0 pictures KIND | threads | formats" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
