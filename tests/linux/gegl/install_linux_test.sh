#!/usr/bin/env bash
# scripts/install-linux.sh into a scratch HOME: what is built lands where GEGL, GIMP
# and the shell look (the real `gegl` then finds the operation without GEGL_PATH),
# nothing else is touched, and --uninstall takes away exactly what was installed.
# Usage: install_linux_test.sh ROOT WORK
set -euo pipefail
ROOT=$1 WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_file() { [ -f "$1" ] && cmp -s "$1" "$2" || fail "$1 is not a copy of $2"; }
expect_gone() { [ ! -e "$1" ] || fail "$1 is still there"; }

# Known to GEGL in this HOME, without GEGL_PATH.
gegl_knows_operation() {
    (unset GEGL_PATH; HOME=$1 XDG_DATA_HOME=${2:-} timeout 120 gegl --info kestrane:halftone 2>&1) |
        grep -q '^coarseness'
}

# The real command, building build/linux first; the user's usual folders.
home="$WORK/home"
mkdir -p "$home/.local/share/gegl-0.4/plug-ins" "$home/.config/GIMP/2.10/plug-ins/other"
echo "someone else's" >"$home/.local/share/gegl-0.4/plug-ins/other-op.so"
echo "someone else's" >"$home/.config/GIMP/2.10/plug-ins/other/other"
if ! env -u XDG_DATA_HOME -u GIMP2_DIRECTORY HOME="$home" \
    "$ROOT/scripts/install-linux.sh" >"$WORK/install.log" 2>&1; then
    cat "$WORK/install.log" >&2
    fail "install-linux.sh failed"
fi
build="$ROOT/build/linux"
gegl_module="$home/.local/share/gegl-0.4/plug-ins/kestrane-gegl.so"
gimp_plugin="$home/.config/GIMP/2.10/plug-ins/plug-in-kestrane/plug-in-kestrane"
command_line="$home/.local/bin/kestrane"
expect_file "$gegl_module" "$build/kestrane-gegl.so"
(env -u XDG_DATA_HOME bash -c "$(declare -f gegl_knows_operation); gegl_knows_operation '$home'") ||
    fail "gegl does not find kestrane:halftone in the installed folder"
for pair in "$gimp_plugin|$build/plug-in-kestrane" "$command_line|$build/kestrane"; do
    installed=${pair%%|*} built=${pair#*|}
    if [ -f "$built" ]; then
        expect_file "$installed" "$built"
        [ -x "$installed" ] || fail "$installed is not executable"
    else
        expect_gone "$installed"
    fi
done
# Installing again changes nothing but the files' copies.
env -u XDG_DATA_HOME -u GIMP2_DIRECTORY HOME="$home" "$ROOT/scripts/install-linux.sh" \
    >>"$WORK/install.log" 2>&1 || fail "a second install failed"
env -u XDG_DATA_HOME -u GIMP2_DIRECTORY HOME="$home" "$ROOT/scripts/install-linux.sh" \
    --uninstall >"$WORK/uninstall.log" 2>&1 || fail "--uninstall failed"
expect_gone "$gegl_module"
expect_gone "$gimp_plugin"
expect_gone "$(dirname "$gimp_plugin")"
expect_gone "$command_line"
expect_gone "$home/.local/share/kestrane"
[ -f "$home/.local/share/gegl-0.4/plug-ins/other-op.so" ] &&
    [ -f "$home/.config/GIMP/2.10/plug-ins/other/other" ] ||
    fail "--uninstall removed files it had not installed"
env -u XDG_DATA_HOME bash -c "$(declare -f gegl_knows_operation); gegl_knows_operation '$home'" &&
    fail "gegl still finds kestrane:halftone after --uninstall"

# Folders of the user's choosing, and a build that has only some of the front-ends.
home="$WORK/home2" data="$WORK/data" profile="$WORK/gimp-profile" from="$WORK/built"
mkdir -p "$home" "$from"
printf '#!/bin/sh\necho stand-in\n' >"$from/plug-in-kestrane"
cp "$build/kestrane-gegl.so" "$from/"
HOME="$home" XDG_DATA_HOME="$data" GIMP2_DIRECTORY="$profile" \
    "$ROOT/scripts/install-linux.sh" --from "$from" >"$WORK/install2.log" 2>&1 ||
    fail "install-linux.sh --from failed"
expect_file "$data/gegl-0.4/plug-ins/kestrane-gegl.so" "$from/kestrane-gegl.so"
expect_file "$profile/plug-ins/plug-in-kestrane/plug-in-kestrane" "$from/plug-in-kestrane"
expect_gone "$home/.local/bin/kestrane"
gegl_knows_operation "$home" "$data" || fail "gegl does not find the operation in XDG_DATA_HOME"
# The list remembers where: an uninstall without the variables but GEGL's still finds
# the files by it.
HOME="$home" XDG_DATA_HOME="$data" "$ROOT/scripts/install-linux.sh" --uninstall \
    >"$WORK/uninstall2.log" 2>&1 || fail "the second --uninstall failed"
expect_gone "$data/gegl-0.4/plug-ins/kestrane-gegl.so"
expect_gone "$profile/plug-ins/plug-in-kestrane"
[ -d "$data/gegl-0.4/plug-ins" ] || fail "--uninstall removed GEGL's plug-in folder"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
