#!/usr/bin/env bash
# The plug-in in the real gimp-console, in batch mode with a private profile, on
# pictures of 8 and 16 bits, grey and RGB, with and without alpha, with rectangular
# selections off the origin, antialiasing on and off and extreme values: every output
# equals the engine's render and filterhost.exe's with Kestrane.8bf on the same picture
# and rectangle, or through a selection of another shape. Also: the last values, refused
# values, 32-bit float images (linear RGBA, perceptual grey with alpha).
#   gimp_batch_test.sh TOOL PLUGIN GIMP_CONSOLE WINE_RUN FILTERHOST MODULE WORK_DIR
set -euo pipefail
TOOL=$1 PLUGIN=$2 GIMP_CONSOLE=$3 WINE_RUN=$4 FILTERHOST=$5 MODULE=$6 WORK=$7
source "$(dirname "$0")/gimp_profile.sh"
for file in "$TOOL" "$PLUGIN" "$FILTERHOST" "$MODULE"; do
    [ -f "$file" ] || fail "missing $file: build build/linux and build/win32 first"
done
rm -rf "$WORK" && mkdir -p "$WORK"
make_gimp_profile "$WORK/profile" "$PLUGIN"

# name | width height channels depth seed | coarseness scale x y antialias | T,L,B,R
CASES=(
    "rgb8|173 131 3 8 1|0 1 0 0 0|"
    "rgba8_selection_aa|160 120 4 8 2|-40 3 17 -250 1|13,29,101,151"
    "grey8_coarsest|150 140 1 8 3|100 10 1000 -1000 1|"
    "greya8_selection_finest|141 97 2 8 4|-100 1 -1000 1000 0|5,7,60,99"
    "rgb16_selection_aa|167 119 3 16 5|-40 3 17 -250 1|31,4,117,140"
    "rgba16|150 100 4 16 6|25 2 -7 300 0|"
    "grey16_selection|133 151 1 16 7|55 7 -3 9 0|12,40,130,77"
    "greya16_extreme_aa|120 90 2 16 8|-100 10 -1000 -1000 1|"
)

# Script-Fu that loads a picture, selects a rectangle and binds img and drw for body.
with_picture() {
    local path=$1 rect=$2 body=$3 select=""
    if [ -n "$rect" ]; then
        local t l b r
        IFS=, read -r t l b r <<<"$rect"
        select="(gimp-image-select-rectangle img CHANNEL-OP-REPLACE $l $t $((r - l)) $((b - t)))"
    fi
    printf '(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "%s" "%s"))) (drw (car (gimp-image-get-active-drawable img)))) %s %s (gimp-image-delete img))\n' \
        "$path" "$path" "$select" "$body"
}
export_to() {
    printf '(file-png-save2 RUN-NONINTERACTIVE img drw "%s" "%s" 0 9 0 0 0 0 0 0 1)' "$1" "$1"
}
done_mark() { printf '(gimp-message "case done: %s")' "$1"; }

script="$WORK/batch.scm"
: >"$script"
for entry in "${CASES[@]}"; do
    IFS='|' read -r name picture values rect <<<"$entry"
    read -r w h channels depth seed <<<"$picture"
    "$TOOL" make "$WORK/$name.png" "$w" "$h" "$channels" "$depth" "$seed" ||
        fail "cannot make $name.png"
    with_picture "$WORK/$name.png" "$rect" \
        "(plug-in-kestrane RUN-NONINTERACTIVE img drw $values) $(export_to "$WORK/$name-gimp.png") $(done_mark "$name")" \
        >>"$script"
done

# The values given last come back with RUN-WITH-LAST-VALS (those of greya16_extreme_aa,
# on another picture).
"$TOOL" make "$WORK/last.png" 140 110 3 8 9
with_picture "$WORK/last.png" "" \
    "(plug-in-kestrane RUN-WITH-LAST-VALS img drw 0 1 0 0 0) $(export_to "$WORK/last-gimp.png") $(done_mark last)" \
    >>"$script"
# Out of range: a calling error, the picture untouched.
with_picture "$WORK/last.png" "" \
    "(if (car (catch '(#f) (plug-in-kestrane RUN-NONINTERACTIVE img drw 0 11 0 0 0) '(#t))) (gimp-message \"refused: no\") (gimp-message \"refused: yes\")) $(export_to "$WORK/refused-gimp.png")" \
    >>"$script"
# A selection of another shape (two ellipses, from a mask picture pasted into the
# selection): the bounds are filtered, GIMP keeps the unselected pixels; filterhost gets
# the same bounds and the mask.
MASKED=("rgba8_masked|170 130 4 8 10|-20 2 33 44 1" "grey16_masked|170 130 1 16 11|10 1 -5 7 0")
mask_bounds=$("$TOOL" mask "$WORK/mask.png" 170 130) || fail "cannot make the mask"
for entry in "${MASKED[@]}"; do
    IFS='|' read -r name picture values <<<"$entry"
    read -r w h channels depth seed <<<"$picture"
    "$TOOL" make "$WORK/$name.png" "$w" "$h" "$channels" "$depth" "$seed"
    with_picture "$WORK/$name.png" "" \
        "(let* ((mask (car (gimp-file-load RUN-NONINTERACTIVE \"$WORK/mask.png\" \"mask.png\")))) (gimp-edit-copy (car (gimp-image-get-active-drawable mask))) (gimp-floating-sel-anchor (car (gimp-edit-paste (car (gimp-image-get-selection img)) FALSE))) (gimp-image-delete mask)) (plug-in-kestrane RUN-NONINTERACTIVE img drw $values) $(export_to "$WORK/$name-gimp.png") $(done_mark "$name")" \
        >>"$script"
done
# 32-bit float linear light: filtered as perceptual 16-bit, so that back in 16 bits it
# is the 16-bit picture's result.
with_picture "$WORK/rgba16.png" "" \
    "(gimp-image-convert-precision img 600) (plug-in-kestrane RUN-NONINTERACTIVE img drw 25 2 -7 300 0) (gimp-image-convert-precision img 250) $(export_to "$WORK/float-gimp.png") $(done_mark float)" \
    >>"$script"
# 32-bit float perceptual, grey with alpha: the same.
with_picture "$WORK/greya16_extreme_aa.png" "" \
    "(gimp-image-convert-precision img 650) (plug-in-kestrane RUN-NONINTERACTIVE img drw -100 10 -1000 -1000 1) (gimp-image-convert-precision img 250) $(export_to "$WORK/float-grey-gimp.png") $(done_mark float-grey)" \
    >>"$script"
echo '(gimp-quit 0)' >>"$script"

log="$WORK/gimp.log"
# The first start of a fresh profile queries every plug-in: a few seconds, more on a
# loaded machine.
timeout 600 "$GIMP_CONSOLE" -i -d -f --no-splash -b - <"$script" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "gimp-console did not finish"; }
# gimp-console exits 0 even when a command failed: its messages tell.
for name in $(printf '%s\n' "${CASES[@]}" "${MASKED[@]}" | cut -d'|' -f1) last float float-grey; do
    grep -q "case done: $name" "$log" || { cat "$log" >&2; fail "the batch did not finish $name"; }
done
grep -q "refused: yes" "$log" || { cat "$log" >&2; fail "scale 11 was not refused"; }

for entry in "${CASES[@]}"; do
    IFS='|' read -r name picture values rect <<<"$entry"
    "$TOOL" render "$WORK/$name.png" "$WORK/$name-engine.png" $values $rect ||
        fail "the engine's render of $name failed"
    "$TOOL" same "$WORK/$name-gimp.png" "$WORK/$name-engine.png" ||
        fail "$name: GIMP's output differs from the engine's render"
    ! "$TOOL" same "$WORK/$name-gimp.png" "$WORK/$name.png" 2>/dev/null ||
        fail "$name: GIMP left the picture as it was"
    filterhost_run "$WORK/$name.png" "$WORK/$name-filterhost.png" "$values" "$rect"
    "$TOOL" same "$WORK/$name-gimp.png" "$WORK/$name-filterhost.png" --plugin-range ||
        fail "$name: GIMP's output differs from filterhost's"
    echo "ok: $name"
done

for entry in "${MASKED[@]}"; do
    IFS='|' read -r name picture values <<<"$entry"
    "$TOOL" render "$WORK/$name.png" "$WORK/$name-engine.png" $values "$mask_bounds" \
        "$WORK/mask.png" || fail "the engine's render of $name failed"
    "$TOOL" same "$WORK/$name-gimp.png" "$WORK/$name-engine.png" ||
        fail "$name: GIMP's output differs from the engine's render through the mask"
    rm -f "$WORK/$name-filterhost.png"
    timeout 300 "$WINE_RUN" "$FILTERHOST" --quiet $(filterhost_sets "$values") \
        --rect "$mask_bounds" --mask "$(windows_path "$WORK/mask.png")" \
        "$(windows_path "$MODULE")" "$(windows_path "$WORK/$name.png")" \
        "$(windows_path "$WORK/$name-filterhost.png")" </dev/null || fail "filterhost failed on $name"
    "$TOOL" same "$WORK/$name-gimp.png" "$WORK/$name-filterhost.png" --plugin-range ||
        fail "$name: GIMP's output differs from filterhost's through the mask"
    echo "ok: $name"
done

"$TOOL" render "$WORK/last.png" "$WORK/last-engine.png" -100 10 -1000 -1000 1
"$TOOL" same "$WORK/last-gimp.png" "$WORK/last-engine.png" || fail "the last values were not used"
"$TOOL" same "$WORK/refused-gimp.png" "$WORK/last.png" || fail "a refused run changed the picture"
"$TOOL" same "$WORK/float-gimp.png" "$WORK/rgba16-engine.png" ||
    fail "the float linear image did not give the 16-bit result"
"$TOOL" same "$WORK/float-grey-gimp.png" "$WORK/greya16_extreme_aa-engine.png" ||
    fail "the float perceptual grey image did not give the 16-bit result"
echo "ok: last values, refusal, float linear and perceptual"
