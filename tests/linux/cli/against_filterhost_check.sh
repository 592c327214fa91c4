#!/usr/bin/env bash
# against_filterhost_check.sh KESTRANE WINE_RUN FILTERHOST PLUGIN PICTURE_DUMP SAMPLE WORK
#
# kestrane and filterhost.exe with Kestrane.8bf, each case run by both in a folder of
# its own seeded alike: the same exit code, the same messages (filterhost's name, its
# backslashes and the times of a batch's lines aside), the same files left in the
# folder, and each the same: PNG and text byte for byte, TIFF and JPEG (whose libraries
# differ between the two builds) by what the formats library reads from them.
set -u
absolute() { realpath -m -- "$1"; }
kestrane=$(absolute "$1") wine_run=$(absolute "$2") host=$(absolute "$3")
plugin=$(absolute "$4") dump=$(absolute "$5") sample=$(absolute "$6") work=$(absolute "$7")
for program in "$host" "$plugin" "$kestrane"; do
    [ -e "$program" ] || { echo "FAILED: $program is missing (build it first)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/in/sub" "$work/logs"
in=$work/in
fails=0
fail() { echo "FAILED: $*"; fails=$((fails + 1)); }

# The pictures: cut from the sample, in every format, layout and depth filterhost
# reads, with transparency ramps so that every alpha value is carried.
make_inputs() (
    set -e
    cd "$in"
    cp "$sample" astronaut.png
    convert "$sample" -resize 200x150! -depth 8 rgb8.png
    convert rgb8.png -colorspace Gray -depth 8 grey8.png
    convert rgb8.png \( -size 150x200 gradient:white-black -rotate 90 \) -alpha off \
        -compose copy_opacity -composite -depth 8 rgba8.png
    convert rgb8.png PNG48:rgb16.png
    convert grey8.png \( -size 150x200 gradient:black-white -rotate 90 \) -alpha off \
        -compose copy_opacity -composite -depth 16 greya16.tif
    convert rgb8.png -colorspace CMYK -depth 8 -compress lzw cmyk8.tif
    convert rgb8.png -colorspace CMYK -quality 90 -sampling-factor 1x1 cmyk.jpg
    convert rgb8.png -quality 85 rgb.jpg
    convert rgb8.png \( -size 150x200 gradient:white-black -rotate 90 \) -alpha off \
        -compose copy_opacity -composite -colorspace CMYK -depth 16 -compress zip cmyka16.tif
    # Pictures of many strips, which the TIFF reader and writer share among cores.
    convert "$sample" -resize 2000x1500! -colorspace CMYK -compress lzw cmyk-large.tif
    convert "$sample" -resize 1600x1200! \( -size 1200x1600 gradient:white-black -rotate 90 \) \
        -alpha off -compose copy_opacity -composite -depth 16 -compress zip rgba16-large.tif
    # A profile's header and an empty tag table, a resolution and a comment.
    printf '\0\0\0\x84\0\0\0\0\x02\x10\0\0prtrCMYKLab \0\0\0\0\0\0\0\0\0\0\0\0acsp' >t.icc
    head -c 88 /dev/zero >>t.icc
    printf '\0\0\0\0' >>t.icc
    convert cmyk8.tif -profile t.icc -density 300 -set comment "plates for the press" \
        paper.tif
    convert cmyk.jpg -profile t.icc -density 300 -set comment "plates for the press" \
        -quality 95 paper.jpg
    convert rgb8.png -density 72 -set comment "a comment" -set Title "a title" meta.png
    convert -size 150x200 gradient:black-white -rotate 90 -depth 8 -define png:color-type=0 \
        mask.png
    convert -size 3x2 xc:gray -depth 8 -define png:color-type=0 small.png
    cp rgb8.png sub/rgb8.png
    cp rgb.jpg named-png.png
    printf '\x89PNG\r\n\x1a\nthis is no image data' >corrupt.png
    echo "plain text, no picture" >text.png
    head -c 20000 rgb8.png >truncated.png
    head -c 3000 cmyk.jpg >truncated.jpg
    head -c 5000 cmyk8.tif >truncated.tif
    printf '# the look of the proofs\nscale long 3\nCoar long -30\n\nAnti bool true\n' >replay.txt
    printf 'Coar long 3\ncoarse long 4\n' >unknown_key.txt
    # Values a replayed file may hold past the ranges --set keeps to.
    printf 'Coar long 500\nScl  long 0\nxpos long -5000\nypos long 99999\n' >past_range.txt
    printf 'Coar long 65476\nScl  long 65538\nxpos long -65536\n' >wrapping.txt
    mkdir -p folder.png
    convert rgb8.png grey8.png two-pages.tif
)
make_inputs || { echo "FAILED: ImageMagick could not make the inputs"; exit 1; }

# What a program told, in words both programs share.
normalised() {
    tr -d '\r' <"$1" | sed -e 's/filterhost/kestrane/g' -e 's|\\|/|g' \
        -e 's/ [0-9][0-9]*\.[0-9][0-9] s,/ T s,/'
}

same_file() { # kestrane's file, filterhost's
    case $1 in
    *.png | *.txt | *.PNG) cmp -s "$1" "$2" ;;
    *.tif | *.tiff | *.jpg | *.jpeg)
        "$dump" "$1" "$1.dump" && "$dump" "$2" "$2.dump" && cmp -s "$1.dump" "$2.dump" ;;
    *) cmp -s "$1" "$2" ;;
    esac
}

# seed NAME COMMANDS: what both folders of the case hold before the run.
seed() { local name=$1; shift
    for side in k f; do
        mkdir -p "$work/$side/$name"
        (cd "$work/$side/$name" && eval "$*")
    done
}

# both NAME ARGS...: runs kestrane and filterhost in the case's folders and compares.
both() { local name=$1; shift
    local k=$work/k/$name f=$work/f/$name kc fc
    mkdir -p "$k" "$f"
    (cd "$k" && "$kestrane" "$@") >"$work/logs/$name.k.out" 2>"$work/logs/$name.k.err"
    kc=$?
    (cd "$f" && "$wine_run" "$host" --quiet "$plugin" "$@") >"$work/logs/$name.f.out" \
        2>"$work/logs/$name.f.err"
    fc=$?
    local before=$fails
    [ "$kc" = "$fc" ] || fail "$name: exit code $kc, filterhost's $fc"
    if [ "$(normalised "$work/logs/$name.k.err")" != "$(normalised "$work/logs/$name.f.err")" ]; then
        fail "$name: the messages differ:"
        diff <(normalised "$work/logs/$name.k.err") <(normalised "$work/logs/$name.f.err")
    fi
    local kfiles ffiles
    kfiles=$(cd "$k" && find . -type f ! -name '*.dump' | sort)
    ffiles=$(cd "$f" && find . -type f ! -name '*.dump' | sort)
    if [ "$kfiles" != "$ffiles" ]; then
        fail "$name: other files: [$kfiles] against filterhost's [$ffiles]"
    else
        for file in $kfiles; do
            same_file "$k/$file" "$f/$file" || fail "$name: $file differs"
        done
    fi
    [ "$fails" = "$before" ] && echo "ok: $name (exit $kc)"
}

varied=(--set coarseness=-40 --set scale=3 --set xOffset=17 --set yOffset=-250
    --set antialias=true)

# Single pictures: every format, layout, depth and document mode, the selection, the
# parameters past their ranges, the recorded and replayed descriptor.
both astronaut-defaults ../../in/astronaut.png out.png
both astronaut-varied "${varied[@]}" ../../in/astronaut.png out.png
both grey8 ../../in/grey8.png out.png
both rgba8-antialiased --set antialias=1 --set xOffset=-7 ../../in/rgba8.png out.png
both rgb16 --set coarseness=-80 ../../in/rgb16.png out.png
both greya16-tif --set coarseness=-90 ../../in/greya16.tif out.tif
both rgb-jpg-into-png ../../in/rgb.jpg out.png
both cmyk8-tif "${varied[@]}" ../../in/cmyk8.tif out.tif
both cmyk-jpg-into-tif --set coarseness=-73 --set scale=2 --set xOffset=250 \
    --set yOffset=-411 ../../in/cmyk.jpg out.tif
both cmyk-jpg-into-jpg --set coarseness=-60 ../../in/cmyk.jpg out.jpg
both cmyka16-tif --set coarseness=-97 --set xOffset=31 --set yOffset=2 --set antialias=true \
    ../../in/cmyka16.tif out.tif
both multichannel-rgb8 --as-multichannel --set coarseness=-55 --set xOffset=-7 \
    --set yOffset=9 --set antialias=true ../../in/rgb8.png out.png
both multichannel-cmyka16 --as-multichannel --set coarseness=-20 --set scale=4 \
    --set xOffset=-500 --set yOffset=600 ../../in/cmyka16.tif out.tif
both duotone-grey8 --as-duotone --set coarseness=-90 --set scale=2 --set xOffset=13 \
    --set antialias=true ../../in/grey8.png out.png
both duotone-greya16 --as-duotone --set coarseness=100 --set scale=10 --set xOffset=-1000 \
    --set yOffset=1000 --set antialias=true ../../in/greya16.tif out.tif
both cmyk-large-tif --set coarseness=-30 --set antialias=true ../../in/cmyk-large.tif out.tif
both rgba16-large-tif --set scale=2 ../../in/rgba16-large.tif out.tif
both metadata-tif ../../in/paper.tif out.tif
both metadata-jpg-into-tif ../../in/paper.jpg out.tif
both metadata-tif-into-jpg ../../in/paper.tif out.jpg
both metadata-png ../../in/meta.png out.png
both jpeg-quality --jpeg-quality 40 ../../in/rgb8.png out.jpg
both rect --rect 10,20,100,170 --set coarseness=-60 ../../in/rgb8.png out.png
both mask --mask ../../in/mask.png --set coarseness=-60 ../../in/rgba8.png out.png
both mask-and-rect-16 --mask ../../in/mask.png --rect 5,5,140,190 --set antialias=true \
    ../../in/rgb16.png out.png
both record --record rec.txt --set scale=4 --set Junk=3 ../../in/rgb8.png out.png
both replay --replay ../../in/replay.txt --set xOffset=5 ../../in/grey8.png out.png
both past-every-range --replay ../../in/past_range.txt --record rec.txt ../../in/rgb8.png out.png
both wrapping-in-16-bits --replay ../../in/wrapping.txt --record rec.txt ../../in/rgb8.png out.png
both set-past-its-range --set coarseness=500 ../../in/rgb8.png out.png
both wrong-types --set Coar=true --set Anti=5 --set "Scl =2" --record rec.txt \
    ../../in/rgb8.png out.png
# What a reader leaves out is said as a warning, in kestrane's own name.
both two-pages-warned ../../in/two-pages.tif out.tif
grep -q '^kestrane: warning: ' "$work/logs/two-pages-warned.k.err" ||
    fail "two-pages-warned: no warning of kestrane's own: $(cat "$work/logs/two-pages-warned.k.err")"
seed replaces-the-output 'echo earlier >out.png; echo earlier >rec.txt'
both replaces-the-output --record rec.txt ../../in/grey8.png out.png

# Errors: one line, the same words and code, nothing written.
both missing-input ../../in/missing.png out.png
both corrupt-input ../../in/corrupt.png out.png
both truncated-png ../../in/truncated.png out.png
both truncated-jpeg ../../in/truncated.jpg out.tif
both truncated-tiff ../../in/truncated.tif out.tif
both not-a-picture ../../in/text.png out.png
both input-is-a-folder ../../in/folder.png out.png
both mask-of-another-size --mask ../../in/small.png ../../in/rgb8.png out.png
both rect-of-three --rect 1,2,3 ../../in/rgb8.png out.png
both rect-outside --rect 0,0,151,200 ../../in/rgb8.png out.png
both empty-rect --rect 3,3,3,9 ../../in/rgb8.png out.png
both unknown-option --frobnicate ../../in/rgb8.png out.png
both unknown-set-key --set Coarse=1 ../../in/rgb8.png out.png
both boolean-given-two --set antialias=2 ../../in/rgb8.png out.png
both integer-given-true --set scale=true ../../in/rgb8.png out.png
both replay-unknown-key --replay ../../in/unknown_key.txt ../../in/rgb8.png out.png
both replay-missing --replay ../../in/none.txt ../../in/rgb8.png out.png
both jpeg-quality-zero --jpeg-quality 0 ../../in/rgb8.png out.jpg
both output-folder-missing ../../in/rgb8.png no_such/out.png
seed output-is-a-folder 'mkdir -p folder.png'
both output-is-a-folder ../../in/rgb8.png folder.png
seed output-read-only 'echo locked >locked.png; chmod 444 locked.png'
both output-read-only ../../in/rgb8.png locked.png
seed output-is-the-input 'cp ../../in/rgb8.png same.png'
both output-is-the-input same.png same.png
both unknown-output-format ../../in/rgb8.png out.bmp
both cmyk-into-png ../../in/cmyk8.tif out.png
both sixteen-bits-into-jpeg ../../in/rgb16.png out.jpg
both alpha-into-jpeg ../../in/rgba8.png out.jpg
both duotone-of-rgb --as-duotone ../../in/rgb8.png out.png
seed unwritable-record 'echo earlier >out.png; echo earlier >rec.txt'
both unwritable-record --record missing_folder/rec.txt ../../in/rgb8.png out.png

# Batches: a new folder, outputs that exist with and without --force, a name twice,
# a bad picture among good ones, other formats, an output folder that cannot be.
both batch-into-a-new-folder ../../in/rgb8.png ../../in/grey8.png ../../in/cmyk8.tif \
    ../../in/cmyk.jpg ../../in/greya16.tif --out-dir out --set scale=2
seed batch-keeps-what-exists 'mkdir -p out; echo keep >out/rgb8.png'
both batch-keeps-what-exists ../../in/rgb8.png ../../in/grey8.png --out-dir out
seed batch-forced 'mkdir -p out; echo keep >out/rgb8.png'
both batch-forced --force ../../in/rgb8.png ../../in/grey8.png --out-dir out
both batch-same-name-twice ../../in/rgb8.png ../../in/sub/rgb8.png --out-dir out
both batch-goes-on-after-a-failure ../../in/rgb8.png ../../in/corrupt.png \
    ../../in/grey8.png --out-dir out/
both batch-names-by-content ../../in/named-png.png ../../in/rgb8.png --out-dir out
both batch-in-another-format ../../in/rgb8.png ../../in/cmyk.jpg --out-dir out \
    --out-format tif --replay ../../in/replay.txt
both batch-cmyk-into-png ../../in/cmyk8.tif ../../in/rgb8.png --out-dir out --out-format png
both batch-of-failures ../../in/missing.png ../../in/text.png --out-dir out
both batch-folder-of-a-missing-folder ../../in/rgb8.png --out-dir no_such/out
seed batch-folder-is-a-file 'echo text >out'
both batch-folder-is-a-file ../../in/rgb8.png --out-dir out
both batch-with-record ../../in/rgb8.png --out-dir out --record rec.txt

[ "$fails" = 0 ] && echo "kestrane equals filterhost with the plug-in in every case"
exit $((fails > 0))
