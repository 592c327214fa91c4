#!/usr/bin/env bash
# Makes the release a Windows user downloads, in dist/:
#   Kestrane-VERSION-windows.zip  both modules, read-me.html with the dialog's pictures,
#                                 LICENSE.txt and SHA256SUMS over them
#   Kestrane-VERSION-setup.exe    the setup program (release/setup/kestrane.nsi)
#   SHA256SUMS                    over the two
# VERSION is the CMake project's. It builds what it ships (each build only as far as
# something changed) and nothing else; after ./test.sh there is nothing left to build.
#
# The same source gives the same bytes on any machine with the same Debian packages,
# wherever the checkout is, whoever builds it, with any umask and at any time: the
# Windows links write no time stamp and no path (cmake/win32.cmake), every file in the
# zip and in the setup carries the time of the last commit (SOURCE_DATE_EPOCH, taken
# from git unless set), the zip lists its files in a fixed order with fixed modes and
# no owner, and makensis adds no time of its own.
#
# Environment: KESTRANE_DIST (default dist/), SOURCE_DATE_EPOCH (default: the last
# commit's time).
set -euo pipefail
source "$(dirname "$0")/common.sh"
DIST=$(realpath -m "${KESTRANE_DIST:-$KESTRANE_ROOT/dist}")
export TZ=UTC LC_ALL=C
umask 022

# build_shipped PRESET TARGET...: configures with the preset and builds those targets.
build_shipped() {
    with_lock "$BUILD_DIR/.lock-build-$1" configure_and_build_targets "$@"
}

configure_and_build_targets() {
    local preset=$1
    shift
    forget_moved_cache "$BUILD_DIR/$preset" || true
    (
        cd "$KESTRANE_ROOT" &&
            cmake --preset "$preset" >/dev/null &&
            cmake --build --preset "$preset" -j "$JOBS" --target "$@" >/dev/null
    )
}

build_release_files() {
    log "building the shipped files"
    build_shipped native resgen
    local processor
    for processor in i686 x86_64; do ensure_windows_libdeflate "$processor"; done
    build_image_libs
    build_shipped win32 Kestrane filterhost
    build_shipped win64 Kestrane filterhost
}

# The version the builds were made with (their generated header).
release_version() {
    sed -n 's/^#define KESTRANE_VERSION_TEXT "\(.*\)"$/\1/p' \
        "$WIN32_DIR/generated/kestrane_version.h"
}

source_date_epoch() {
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    else
        git -C "$KESTRANE_ROOT" log -1 --format=%ct
    fi
}

# stage_zip_folder DIR: the zip's files in DIR, with the sums of the others.
stage_zip_folder() {
    local dir=$1
    mkdir -p "$dir/pictures"
    cp "$WIN32_DIR/Kestrane.8bf" "$WIN64_DIR/Kestrane64.8bf" "$dir/"
    sed "s/@VERSION@/$VERSION/g" "$KESTRANE_ROOT/release/read-me.html" >"$dir/read-me.html"
    cp "$KESTRANE_ROOT/docs/dialog.png" "$KESTRANE_ROOT/docs/dialog-100.png" "$dir/pictures/"
    cp "$KESTRANE_ROOT/LICENSE" "$dir/LICENSE.txt"
    (cd "$dir" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | sort |
        xargs sha256sum >SHA256SUMS)
}

# fix_times_and_modes DIR: every file and folder under DIR with the release's time and
# modes 644 and 755, whatever the umask and the clock were when they were made.
fix_times_and_modes() {
    find "$1" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
    find "$1" -exec touch -h -d "@$EPOCH" {} +
}

# make_zip DIR ZIP: DIR's files (under DIR's own name) in name order, without the
# owner and the extra times (-X), without folder entries (-D).
make_zip() {
    local dir=$1 zip=$2
    rm -f "$zip"
    (cd "$(dirname "$dir")" && find "$(basename "$dir")" -type f | sort |
        zip -X -D -q -9 "$zip" -@)
}

make_setup() {
    local modules=$1 out=$2
    SOURCE_DATE_EPOCH=$EPOCH makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" \
        -DMODULE32="$modules/Kestrane.8bf" -DMODULE64="$modules/Kestrane64.8bf" \
        -DOUTFILE="$out" "$KESTRANE_ROOT/release/setup/kestrane.nsi" >/dev/null
}

main() {
    install_missing_packages
    build_release_files
    VERSION=$(release_version)
    EPOCH=$(source_date_epoch)
    [ -n "$VERSION" ] && [ -n "$EPOCH" ] || { log "no version or no source date"; exit 1; }
    log "Kestrane $VERSION, files dated $(date -u -d "@$EPOCH" '+%Y-%m-%d %H:%M:%S') UTC"
    local name="Kestrane-$VERSION-windows" work
    RELEASE_WORK=$(mktemp -d)
    trap 'rm -rf "$RELEASE_WORK"' EXIT
    work=$RELEASE_WORK
    stage_zip_folder "$work/$name"
    fix_times_and_modes "$work"
    mkdir -p "$DIST"
    rm -f "$DIST/$name.zip" "$DIST/Kestrane-$VERSION-setup.exe" "$DIST/SHA256SUMS"
    make_zip "$work/$name" "$DIST/$name.zip"
    make_setup "$work/$name" "$DIST/Kestrane-$VERSION-setup.exe"
    (cd "$DIST" && sha256sum "$name.zip" "Kestrane-$VERSION-setup.exe" >SHA256SUMS)
    log "wrote $DIST:"
    sed 's/^/   /' "$DIST/SHA256SUMS" >&2
}

main "$@"
