#!/usr/bin/env bash
# What scripts/release.sh writes, and the one version number everywhere it shows. Runs
# release.sh into a scratch folder, then checks:
#  - dist/ holds exactly the zip, the setup and SHA256SUMS, named with the version, and
#    sha256sum -c passes there;
#  - the zip unpacks into one folder named with the version, holding both modules (the
#    built ones), the read-me with the pictures it shows, the licence and SHA256SUMS, and
#    sha256sum -c passes there; its members carry the last commit's time;
#  - the version is the CMake project's in: both modules' version blocks (Japanese and
#    English, numbers and texts), the dialog's title and the about box's text in each
#    module, both filterhost.exe --version, the Linux kestrane --version, the setup's
#    version block, the file names.
# Usage: release_files_check.sh ROOT WIN32_DIR WIN64_DIR
set -euo pipefail
ROOT=$1 WIN32_DIR=$2 WIN64_DIR=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

VERSION=$(sed -n 's/^project(Kestrane VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$VERSION" ] || { fail "no project version in CMakeLists.txt"; exit 1; }
IFS=. read -r MAJOR MINOR PATCH <<<"$VERSION"
NAME=Kestrane-$VERSION-windows
DIST=$WORK/dist

KESTRANE_DIST=$DIST timeout 1200 "$ROOT/scripts/release.sh" 2>"$WORK/release.log" ||
    { cat "$WORK/release.log" >&2; fail "release.sh failed"; exit 1; }

check_dist() {
    local listing
    listing=$(cd "$DIST" && LC_ALL=C ls | tr '\n' ' ')
    [ "$listing" = "Kestrane-$VERSION-setup.exe $NAME.zip SHA256SUMS " ] ||
        fail "dist holds: $listing"
    (cd "$DIST" && sha256sum --quiet -c SHA256SUMS) || fail "the sums of dist do not hold"
}

check_zip() {
    mkdir "$WORK/unzipped"
    (cd "$WORK/unzipped" && unzip -q "$DIST/$NAME.zip") || { fail "the zip does not unpack"; return; }
    [ "$(ls "$WORK/unzipped")" = "$NAME" ] || fail "the zip's top folder is not $NAME"
    local dir=$WORK/unzipped/$NAME file
    for file in Kestrane.8bf Kestrane64.8bf read-me.html LICENSE.txt SHA256SUMS; do
        [ -s "$dir/$file" ] || fail "the zip lacks $file"
    done
    cmp -s "$dir/Kestrane.8bf" "$WIN32_DIR/Kestrane.8bf" || fail "the zip's Kestrane.8bf is not the built one"
    cmp -s "$dir/Kestrane64.8bf" "$WIN64_DIR/Kestrane64.8bf" || fail "the zip's Kestrane64.8bf is not the built one"
    (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "the zip's sums do not hold"
    [ "$(wc -l <"$dir/SHA256SUMS")" = "$(find "$dir" -type f ! -name SHA256SUMS | wc -l)" ] ||
        fail "the zip's SHA256SUMS does not cover every file"
    local picture
    for picture in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$dir/read-me.html"); do
        [ -s "$dir/$picture" ] || fail "the read-me shows $picture, which the zip lacks"
    done
    grep -q "Kestrane $VERSION" "$dir/read-me.html" || fail "the read-me does not name $VERSION"
    local epoch stamp
    epoch=$(git -C "$ROOT" log -1 --format=%ct)
    stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
    if TZ=UTC unzip -l "$DIST/$NAME.zip" | grep ' Kestrane-' | grep -v -q "$stamp"; then
        fail "zip members not dated $stamp (the last commit)"
    fi
}

# version_strings FILE: every FileVersion and ProductVersion text of the PE's version
# block, one a line.
version_strings() {
    strings -el "$1" | grep -A1 -x -E 'FileVersion|ProductVersion' | grep -v -x -E 'FileVersion|ProductVersion|--'
}

# fixed_version FILE: the four numbers of the version block's fixed part (after its
# signature 0xFEEF04BD), as "major.minor.patch.build".
fixed_version() {
    local b
    b=($(od -A n -t x1 -v "$1" | tr -s ' \n' ' ' |
        sed -n 's/.* bd 04 ef fe .. .. .. .. \(.. .. .. .. .. .. .. ..\) .*/\1/p'))
    [ ${#b[@]} -eq 8 ] || return 0
    echo "$((16#${b[3]}${b[2]})).$((16#${b[1]}${b[0]})).$((16#${b[7]}${b[6]})).$((16#${b[5]}${b[4]}))"
}

check_module_versions() {
    local module blocks
    for module in "$WIN32_DIR/Kestrane.8bf" "$WIN64_DIR/Kestrane64.8bf"; do
        blocks=$(strings -el "$module" | grep -c -x -E '041104b0|040904b0')
        [ "$blocks" = 2 ] || fail "$module has $blocks string blocks, not Japanese and English"
        [ "$(version_strings "$module" | sort -u)" = "$VERSION" ] ||
            fail "$module's version texts: $(version_strings "$module" | tr '\n' ' ')"
        [ "$(fixed_version "$module")" = "$MAJOR.$MINOR.$PATCH.0" ] ||
            fail "$module's version numbers: $(fixed_version "$module")"
        # the dialog's title and the about box's text, as the code holds them
        strings -a "$module" | grep -q -x "Kestrane $VERSION" ||
            fail "$module has no dialog title Kestrane $VERSION"
        tr '\n' '|' <"$module" | grep -q -a -F "Kestrane||$VERSION||Copyright" ||
            fail "$module's about text does not name $VERSION"
    done
}

check_host_versions() {
    local dir answer
    for dir in "$WIN32_DIR" "$WIN64_DIR"; do
        answer=$("$dir/wine-run.sh" "$dir/filterhost.exe" --version 2>/dev/null | tr -d '\r')
        [ "$answer" = "filterhost $VERSION" ] || fail "$dir/filterhost.exe --version: $answer"
    done
}

# The Linux command line, where the tree builds it (build/linux).
check_linux_version() {
    local program=$ROOT/build/linux/kestrane answer
    if [ ! -x "$program" ]; then
        printf 'note: no %s, its --version not checked\n' "$program" >&2
        return 0
    fi
    answer=$("$program" --version 2>/dev/null)
    [ "$answer" = "kestrane $VERSION" ] || fail "kestrane --version: $answer"
}

check_setup_version() {
    local setup=$DIST/Kestrane-$VERSION-setup.exe
    [ "$(version_strings "$setup" | sort -u)" = "$VERSION" ] ||
        fail "the setup's version texts: $(version_strings "$setup" | tr '\n' ' ')"
    [ "$(fixed_version "$setup")" = "$MAJOR.$MINOR.$PATCH.0" ] ||
        fail "the setup's version numbers: $(fixed_version "$setup")"
}

check_dist
check_zip
check_module_versions
check_host_versions
check_linux_version
check_setup_version
[ "$failures" -eq 0 ] || exit 1
printf 'release %s: files, sums and versions agree\n' "$VERSION" >&2
