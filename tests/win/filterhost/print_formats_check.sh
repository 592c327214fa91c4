#!/usr/bin/env bash
# filterhost.exe on pictures ImageMagick made, read back by ImageMagick: a CMYK TIFF
# and a CMYK JPEG of paper with no ink come back with every plate full of ink (the
# host hands ink planes with full scale meaning no ink, and the invert filter turns
# them), and the profile, the resolution and the comment are in every output.
# Arguments: wine-run.sh filterhost.exe invert_print.8bf work-folder
set -euo pipefail
wine_run=$1 host=$2 plugin=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
cd "$work"
# A profile's header and an empty tag table: files carry it as bytes.
printf '\0\0\0\x84\0\0\0\0\x02\x10\0\0prtrCMYKLab \0\0\0\0\0\0\0\0\0\0\0\0acsp' >t.icc
head -c 88 /dev/zero >>t.icc
printf '\0\0\0\0' >>t.icc
convert -size 40x30 xc:white -colorspace CMYK -depth 8 -profile t.icc -density 300 \
    -set comment "plates for the press" -compress lzw paper.tif
convert -size 40x30 xc:white -colorspace CMYK -depth 16 -density 300 paper16.tif
convert -size 40x30 xc:white -colorspace CMYK -profile t.icc -density 300 \
    -set comment "plates for the press" -quality 98 paper.jpg
fail=0
check() { # what, wanted, got
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: wanted '$2', got '$3'"
        fail=1
    else
        echo "ok: $1 ($3)"
    fi
}
for pair in paper.tif:ink.tif paper.jpg:ink.jpg paper.tif:ink_from_tif.jpg \
    paper.jpg:ink_from_jpg.tif paper16.tif:ink16.tif; do
    in=${pair%%:*} out=${pair##*:}
    "$wine_run" "$host" --quiet "$plugin" "$in" "$out"
    check "$out colour space" CMYK "$(identify -format %[colorspace] "$out")"
    # Every plate full of ink, JPEG within a level.
    inks=$(convert "$out" -separate -format '%[fx:round(100*mean)] ' info:)
    check "$out ink per plate (%)" "100 100 100 100 " "$inks"
    case $in in paper16.tif) continue ;; esac
    check "$out resolution" 300x300 "$(identify -format '%[fx:round(resolution.x)]x%[fx:round(resolution.y)]' "$out")"
    convert "$out" out.icc 2>/dev/null || true
    check "$out profile" same "$(cmp -s out.icc t.icc && echo same || echo different)"
    rm -f out.icc
    check "$out comment" "plates for the press" "$(identify -format %c "$out")"
done
exit $fail
