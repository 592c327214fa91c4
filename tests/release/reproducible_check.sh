#!/usr/bin/env bash
# Builds the release twice from the same source and compares the bytes: two copies of
# the tree in folders of different names and depths, built one after the other (at two
# times) with different umasks, time zones, languages and file dates, each by
# scripts/release.sh from scratch (its own native, win32 and win64 builds). Compared:
# Kestrane.8bf, Kestrane64.8bf, both filterhost.exe, the setup, the zip and SHA256SUMS.
#
# The static libraries built from Debian's sources (build/image-libs, build/deps) are
# taken over from this tree instead of being fetched and built twice: first it checks
# that their archive members carry no date or owner, and at the end that none of the
# shipped programs names a build folder (the libraries' own or the copies').
# Usage: reproducible_check.sh ROOT
set -euo pipefail
ROOT=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

libraries_are_dateless() {
    local lib archive
    for lib in "$ROOT"/build/image-libs/*-w64-mingw32 "$ROOT"/build/deps/libdeflate-mingw-*; do
        [ -d "$lib" ] || { fail "$lib missing: build the Windows targets first"; continue; }
        for archive in "$lib"/lib/*.a; do
            if ar tv "$archive" | grep -v -q ' 0/0 .* 1970 '; then
                fail "$archive has members with a date or an owner"
            fi
        done
    done
}

# copy_tree DEST: the tree's files as they are now (committed or not), without builds.
copy_tree() {
    local dest=$1
    mkdir -p "$dest/build"
    # (a file deleted but not yet committed is left out)
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
        tar --no-same-permissions -xf - -C "$dest"
    local lib
    mkdir -p "$dest/build/image-libs"
    for lib in "$ROOT"/build/image-libs/*-w64-mingw32; do
        cp -a "$lib" "$dest/build/image-libs/"
    done
    cp -a "$ROOT/build/deps" "$dest/build/"
}

# build_copy DEST UMASK TZ LANG DATE: a copy built by release.sh in those conditions.
build_copy() {
    local dest=$1 mask=$2 zone=$3 language=$4 date=$5
    printf '== building in %s (umask %s, TZ=%s, LANG=%s)\n' "$dest" "$mask" "$zone" \
        "$language" >&2
    mkdir -p "$(dirname "$dest")"
    (
        umask "$mask"
        copy_tree "$dest"
        find "$dest" -path "$dest/build" -prune -o -exec touch -h -d "$date" {} +
        cd "$dest"
        TZ=$zone LANG=$language LC_ALL=$language SOURCE_DATE_EPOCH=$EPOCH \
            KESTRANE_DIST="$dest/dist" timeout 1500 scripts/release.sh
    ) >"$dest.log" 2>&1 || {
        fail "release.sh failed in $dest"
        tail -n 30 "$dest.log" >&2
    }
}

EPOCH=$(git -C "$ROOT" log -1 --format=%ct)
VERSION=$(sed -n 's/^project(Kestrane VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
libraries_are_dateless
[ "$failures" -eq 0 ] || exit 1
A=$WORK/one/kestrane
B=$WORK/another/deeper/folder/Kestrane-source
build_copy "$A" 022 UTC C.UTF-8 "2020-02-02 02:02"
build_copy "$B" 077 Asia/Tokyo en_US.UTF-8 "now"
[ "$failures" -eq 0 ] || exit 1

for file in build/win32/Kestrane.8bf build/win64/Kestrane64.8bf build/win32/filterhost.exe \
    build/win64/filterhost.exe "dist/Kestrane-$VERSION-setup.exe" \
    "dist/Kestrane-$VERSION-windows.zip" dist/SHA256SUMS; do
    if ! cmp -s "$A/$file" "$B/$file"; then
        fail "$file differs between the two builds: $(cmp -l "$A/$file" "$B/$file" 2>&1 |
            head -n 5 | tr '\n' ' ')"
    fi
done
# The libraries are the same in both copies, so a path they carry would not show as a
# difference: the shipped programs must name no folder of a build at all.
for file in build/win32/Kestrane.8bf build/win64/Kestrane64.8bf build/win32/filterhost.exe \
    build/win64/filterhost.exe; do
    if strings -a "$A/$file" | grep -E -q "$ROOT|$WORK|^/[^ ]+/build/"; then
        fail "$file names a build folder: $(strings -a "$A/$file" |
            grep -E -m 3 "$ROOT|$WORK|^/[^ ]+/build/" | tr '\n' ' ')"
    fi
done
[ "$failures" -eq 0 ] || exit 1
printf 'both builds gave the same bytes:\n' >&2
cat "$A/dist/SHA256SUMS" >&2
