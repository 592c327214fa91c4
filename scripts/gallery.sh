#!/usr/bin/env bash
# Builds the README's pictures of what each parameter does, from samples/astronaut.png,
# through filterhost.exe and the 32-bit module under Wine:
#   docs/gallery.png               the same crop of the face across coarseness and scale,
#                                  antialiasing off and on at 200 %, and an offset pair
#   docs/gallery-before-after.png  the whole sample before and after, at the defaults
#
#   scripts/gallery.sh                     builds what is missing, filters, composes
#   scripts/gallery.sh --inputs-only DIR   only cuts the inputs into DIR (no build, no Wine)
set -euo pipefail
source "$(dirname "$0")/common.sh"

SAMPLE="$KESTRANE_ROOT/samples/astronaut.png"
FACE_CROP=150x150+146+36   # the face, the same crop for every cell
COARSENESS=(-100 -50 0 50 100)
SCALES=(1 3 10)
OFFSET_CELL="--set coarseness=50 --set scale=3"
OFFSET="--set xOffset=20 --set yOffset=10"
FONT=DejaVu-Sans

# The inputs: the face crop, and the whole sample as it is.
make_inputs() {
    local dir=$1
    mkdir -p "$dir"
    convert "$SAMPLE" -crop "$FACE_CROP" +repage "$dir/face.png"
    cp "$SAMPLE" "$dir/astronaut.png"
}

if [ "${1:-}" = --inputs-only ]; then
    [ $# -eq 2 ] || { echo "usage: $0 --inputs-only DIR" >&2; exit 2; }
    make_inputs "$2"
    exit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_native >/dev/null
build_win32 >/dev/null
# The prefix ./run.sh uses: Wine's server ends by itself after the last run in it.
init_wine_prefix
make_inputs "$work"

winpath() { winepath -w "$1" 2>/dev/null; }
module=$(winpath "$WIN32_DIR/Kestrane.8bf")
filter() {  # filter OUTPUT OPTIONS...: the face crop with these parameters
    local output=$1
    shift
    "$WIN32_DIR/wine-run.sh" "$WIN32_DIR/filterhost.exe" --quiet "$@" "$module" \
        "$(winpath "$work/face.png")" "$(winpath "$output")"
}

# The defaults: the face cell and the whole sample in one batch run.
log "filtering at the defaults"
"$WIN32_DIR/wine-run.sh" "$WIN32_DIR/filterhost.exe" --quiet "$module" \
    "$(winpath "$work/face.png")" "$(winpath "$work/astronaut.png")" \
    --out-dir "$(winpath "$work/defaults")"

log "filtering the grid, antialiasing and offset cells"
cells=()
for scale in "${SCALES[@]}"; do
    for coarseness in "${COARSENESS[@]}"; do
        cell="$work/cell_${scale}_${coarseness}.png"
        if [ "$scale" = 1 ] && [ "$coarseness" = 0 ]; then
            cp "$work/defaults/face.png" "$cell"
        else
            filter "$cell" --set coarseness="$coarseness" --set scale="$scale"
        fi
        cells+=(-label "coarseness $coarseness\nscale $scale" "$cell")
    done
done
filter "$work/antialiased.png" --set antialias=true
# shellcheck disable=SC2086  # each holds several words on purpose
filter "$work/offset.png" $OFFSET_CELL $OFFSET

# Labels under each cell; sections titled and stacked.
tiles() {  # tiles COLUMNS OUTPUT (-label TEXT FILE)...
    local columns=$1 output=$2
    shift 2
    montage -font "$FONT" -pointsize 13 "$@" -tile "${columns}x" -geometry +6+6 \
        -background white -depth 8 "$output"
}
titled() {  # titled TEXT INPUT OUTPUT
    convert -background white -font "$FONT-Bold" -pointsize 16 label:"$1" "$2" \
        -gravity west -append -bordercolor white -border 8 "$3"
}
magnified() { convert "$1" -filter point -resize 200% "$2"; }

tiles 5 "$work/grid.png" "${cells[@]}"
magnified "$work/defaults/face.png" "$work/aa_off.png"
magnified "$work/antialiased.png" "$work/aa_on.png"
tiles 2 "$work/aa.png" -label "antialiasing off (200 %%)" "$work/aa_off.png" \
    -label "antialiasing on: five levels (200 %%)" "$work/aa_on.png"
tiles 2 "$work/offsets.png" -label "xOffset 0\nyOffset 0" "$work/cell_3_50.png" \
    -label "xOffset 20\nyOffset 10" "$work/offset.png"
titled "Coarseness (columns) and scale (rows)" "$work/grid.png" "$work/s1.png"
titled "Antialiasing" "$work/aa.png" "$work/s2.png"
titled "Offset (coarseness 50, scale 3): the pattern moves, the picture stays" "$work/offsets.png" "$work/s3.png"
convert -background white "$work/s1.png" "$work/s2.png" "$work/s3.png" -gravity west \
    -append +repage -depth 8 "$KESTRANE_ROOT/docs/gallery.png"
tiles 2 "$KESTRANE_ROOT/docs/gallery-before-after.png" -label "before" "$SAMPLE" \
    -label "after: Kestrane at its defaults" "$work/defaults/astronaut.png"
log "wrote docs/gallery.png and docs/gallery-before-after.png"
