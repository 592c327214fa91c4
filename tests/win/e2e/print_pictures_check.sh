#!/usr/bin/env bash
# Kestrane on print pictures through filterhost.exe, as users run it: CMYK TIFF and
# JPEG, 16-bit CMYK with alpha, and pictures presented as Multichannel and Duotone
# documents. Every colour plane of each output must equal the native engine's render
# of that plane of the input as a grey picture, and alpha must come back as it was
# (plane_render_check, through filterhost's readers built natively). The 8-bit CMYK
# plates are also split by ImageMagick, which reads the files on its own, and checked
# plate by plate with render_check: ImageMagick gives ink (0 none), the module sees
# full scale as no ink, so both sides are negated before the comparison.
# Arguments: wine-run.sh filterhost.exe MODULE render_check plane_render_check
#            SAMPLE.png work-folder
set -euo pipefail
wine_run=$1 host=$2 module=$3 render_check=$4 plane_check=$5 sample=$6 work=$7
rm -rf "$work" && mkdir -p "$work"
cd "$work"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Small pictures cut from the sample, a few hundred pixels a side; the transparency a
# ramp so that every alpha value is there to be carried.
convert "$sample" -resize 200x150! -depth 8 rgb8.png
convert rgb8.png -colorspace CMYK -depth 8 -compress lzw cmyk8.tif
convert rgb8.png -colorspace CMYK -quality 90 -sampling-factor 1x1 cmyk.jpg
convert rgb8.png \( -size 150x200 gradient:white-black -rotate 90 \) -alpha off \
    -compose copy_opacity -composite -colorspace CMYK -depth 16 -compress zip cmyka16.tif
convert rgb8.png -colorspace Gray -depth 8 grey8.png
convert rgb8.png -colorspace Gray \( -size 150x200 gradient:black-white -rotate 90 \) \
    -alpha off -compose copy_opacity -composite -depth 16 greya16.tif

# name | input | output | host options | parameters: coarseness scale xOffset yOffset antialias
cases=(
    "cmyk8-tif-defaults|cmyk8.tif|tif||0 1 0 0 0"
    "cmyk8-tif-varied|cmyk8.tif|tif||-40 3 17 -250 1"
    "cmyk-jpg|cmyk.jpg|tif||-73 2 250 -411 0"
    "cmyka16-tif|cmyka16.tif|tif||-97 1 31 2 1"
    "multichannel-rgb8|rgb8.png|png|--as-multichannel|-55 1 -7 9 1"
    "multichannel-cmyka16|cmyka16.tif|tif|--as-multichannel|-20 4 -500 600 0"
    "duotone-grey8|grey8.png|png|--as-duotone|-90 2 13 0 1"
    "duotone-greya16|greya16.tif|tif|--as-duotone|100 10 -1000 1000 1"
)
# The 8-bit CMYK cases whose plates ImageMagick checks too.
imagemagick_cases=" cmyk8-tif-defaults cmyk8-tif-varied cmyk-jpg "

set_options() { # coarseness scale xOffset yOffset antialias
    local antialias=false
    [ "$5" = 1 ] && antialias=true
    echo "--set coarseness=$1 --set scale=$2 --set xOffset=$3 --set yOffset=$4 --set antialias=$antialias"
}

# Plates in the module's convention as 8-bit grey PNGs: NAME-0.png .. NAME-3.png.
negated_plates() { # picture name
    convert "$1" -separate -negate -depth 8 -define png:color-type=0 "$2-%d.png"
}

fail=0
for case in "${cases[@]}"; do
    IFS='|' read -r name input extension host_options parameters <<<"$case"
    output=$name.out.$extension
    # shellcheck disable=SC2046,SC2086  # each holds several words on purpose
    if ! "$wine_run" "$host" --quiet $host_options $(set_options $parameters) \
        "$(winpath "$module")" "$(winpath "$work/$input")" "$(winpath "$work/$output")"; then
        echo "FAIL: $name: filterhost failed"
        fail=1
        continue
    fi
    # shellcheck disable=SC2086
    if "$plane_check" "$input" "$output" $parameters; then
        echo "ok: $name: every plane equals the native render"
    else
        echo "FAIL: $name: the module's output differs from the native render"
        fail=1
    fi
    case $imagemagick_cases in *" $name "*) ;; *) continue ;; esac
    [ "$(identify -format %[colorspace] "$output")" = CMYK ] || {
        echo "FAIL: $name: ImageMagick does not read $output as CMYK"
        fail=1
        continue
    }
    negated_plates "$input" "$name.in"
    negated_plates "$output" "$name.out"
    for plate in 0 1 2 3; do
        # shellcheck disable=SC2086
        if "$render_check" "$name.in-$plate.png" "$name.out-$plate.png" $parameters >/dev/null; then
            echo "ok: $name: plate $plate as ImageMagick reads it equals the native render"
        else
            echo "FAIL: $name: plate $plate as ImageMagick reads it differs from the native render"
            fail=1
        fi
    done
done
exit $fail
