#!/usr/bin/env bash
# The setup program as a user's machine runs it, under Wine, in a prefix of this test's
# own (build/wineprefix-setup, made afresh each run) with fake editors: registry keys
# and folders of two Photoshop versions in the 64-bit view, one in the 32-bit view, a
# key whose folder is missing, Photoshop Elements, a Photoshop whose folder holds a
# Kestrane64.8bf of somebody else's, and a folder the user names. Checks:
#  - a silent install puts the module of each editor's width into its folder, nothing
#    into the missing one, leaves the other module as it was, and registers itself;
#  - the installed modules load in filterhost.exe from the editors' folders and filter
#    a picture as the built modules do;
#  - an uninstall leaves the prefix's files and both registry views as they were;
#  - an upgrade over an older build replaces its modules and keeps its folders, the
#    older build then refuses to downgrade silently, and the last uninstall again
#    leaves everything as it was.
# Usage: setup_check.sh ROOT WIN32_DIR WIN64_DIR [SETUP.EXE]; without SETUP.EXE it
# runs scripts/release.sh into a scratch folder and takes the setup from there.
set -euo pipefail
ROOT=$1 WIN32_DIR=$2 WIN64_DIR=$3 SETUP=${4:-}
source "$ROOT/scripts/common.sh"
claim_wine_prefix "$BUILD_DIR/wineprefix-setup" "$0" "$@"

WORK=$(mktemp -d)
failures=0
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    log "FAIL: $*"
    failures=$((failures + 1))
}

# Every Wine command of the test ends with its server, so that nothing of a run (the
# uninstaller's copy in the temporary folder above all) is still going on after it.
w() {
    local status=0
    timeout 120 wine "$@" </dev/null >>"$WORK/wine.log" 2>&1 || status=$?
    timeout 120 wineserver -w || true
    return $status
}

make_prefix() {
    rm -rf "$WINEPREFIX"
    log "making the test's prefix $WINEPREFIX"
    WINEARCH=win64 timeout 300 wineboot --init >/dev/null 2>&1 || true
    timeout 120 wineserver -w
    DRIVE=$WINEPREFIX/drive_c
}

PS2023='C:\Program Files\Adobe\Adobe Photoshop 2023'
PS2024='C:\Program Files\Adobe\Adobe Photoshop 2024'
PS2022='C:\Program Files\Adobe\Adobe Photoshop 2022'
PS2025='C:\Program Files\Adobe\Adobe Photoshop 2025'
PSCS6='C:\Program Files (x86)\Adobe\Adobe Photoshop CS6'
ELEMENTS='C:\Program Files\Adobe\Photoshop Elements 2024'
USER_FOLDER='C:\Affinity Photo Plug-ins'
OWN_FOLDER='C:\Kestrane'

unix() { winepath -u "$1" 2>/dev/null; }

add_editor() {
    local view=$1 key=$2 folder=$3
    w reg add "HKLM\\SOFTWARE\\Adobe\\$key" /v ApplicationPath /d "$folder\\" /f /reg:"$view"
}

fake_editors() {
    local folder
    for folder in "$PS2022" "$PS2023" "$PS2024" "$PSCS6" "$ELEMENTS"; do
        mkdir -p "$(unix "$folder\\Plug-ins")"
    done
    mkdir -p "$(unix "$USER_FOLDER")"
    add_editor 64 'Photoshop\160.0' "$PS2022"
    add_editor 64 'Photoshop\170.0' "$PS2023"
    add_editor 64 'Photoshop\180.0' "$PS2024"
    add_editor 64 'Photoshop\190.0' "$PS2025"
    add_editor 32 'Photoshop\60.0' "$PSCS6"
    add_editor 64 'Photoshop Elements\22.0' "$ELEMENTS"
    # A console window once, as every Windows user has had one: Wine writes the
    # console's settings (HKCU\Console) at the first, which the uninstaller opens.
    w start /wait /min cmd.exe /c exit
    # somebody else's module: it stays as it is
    printf 'not Kestrane\n' >"$(unix "$PS2022\\Plug-ins")/Kestrane64.8bf"
}

# export_key KEY VIEW: the key and everything below it, as text.
export_key() {
    rm -f "$WORK/key.reg"
    w reg export "$1" "$WORK/key.reg" /reg:"$2" /y
    iconv -f UTF-16LE -t UTF-8 "$WORK/key.reg" | tr -d '\r'
}

# The prefix as the test compares it: every file (outside Wine's own windows folder)
# with its size and a hash; the registry where programs are installed and registered,
# in both views (HKLM\SOFTWARE), where files are left for a restart to remove (the
# Session Manager), and the user's own (HKCU). The rest of HKLM is Wine's: its devices
# are written anew at every start of a prefix.
snapshot() {
    local out=$1 view
    (cd "$DRIVE" && find . -path ./windows -prune -o -printf '%y %p %s\n' | sort) >"$out"
    (cd "$DRIVE" && find . -path ./windows -prune -o -type f -print0 | sort -z |
        xargs -0 sha256sum) >>"$out"
    for view in 64 32; do
        export_key 'HKLM\SOFTWARE' $view >>"$out"
        export_key 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager' $view >>"$out"
    done
    export_key HKCU 64 >>"$out"
}

# expect_module FOLDER FILE BUILT: FOLDER\Plug-ins\FILE equals BUILT, and the module of
# the other width is not there.
expect_module() {
    local folder=$1 file=$2 built=$3 other=Kestrane.8bf
    if [ "$file" = Kestrane.8bf ]; then other=Kestrane64.8bf; fi
    cmp -s "$(unix "$folder")/$file" "$built" || fail "$folder\\$file is not the built one"
    [ ! -e "$(unix "$folder")/$other" ] || fail "$folder holds $other as well"
}

run_setup() {
    local expected=$1 status=0
    shift
    w "$@" || status=$?
    [ "$status" = "$expected" ] || fail "$(basename "$1") ${*:2} ended with $status, not $expected"
}

# The setup's entry of Add/Remove Programs, as reg query prints it.
uninstall_entry() {
    timeout 120 wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrane' \
        </dev/null 2>/dev/null | tr -d '\r' || true
    timeout 120 wineserver -w || true
}

uninstall_and_compare() {
    local what=$1
    [ -f "$(unix "$OWN_FOLDER\\uninstall.exe")" ] || { fail "no uninstaller after $what"; return; }
    # as Add/Remove Programs runs it, silently
    local command
    command=$(uninstall_entry | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
    [ -n "$command" ] || { fail "no QuietUninstallString after $what"; return; }
    set -f
    eval "run_setup 0 $(sed 's/\\/\\\\/g' <<<"$command")"
    set +f
    snapshot "$WORK/after.txt"
    diff -u "$WORK/before.txt" "$WORK/after.txt" >"$WORK/diff.txt" ||
        fail "the uninstall after $what left the prefix changed: $(head -c 3000 "$WORK/diff.txt")"
}

check_first_install() {
    run_setup 5 "$SETUP" /S "/PLUGINS=$USER_FOLDER" /WIDTH=32 "/D=$OWN_FOLDER"
    expect_module "$PS2023\\Plug-ins" Kestrane64.8bf "$WIN64_DIR/Kestrane64.8bf"
    expect_module "$PS2024\\Plug-ins" Kestrane64.8bf "$WIN64_DIR/Kestrane64.8bf"
    expect_module "$ELEMENTS\\Plug-ins" Kestrane64.8bf "$WIN64_DIR/Kestrane64.8bf"
    expect_module "$PSCS6\\Plug-ins" Kestrane.8bf "$WIN32_DIR/Kestrane.8bf"
    expect_module "$USER_FOLDER" Kestrane.8bf "$WIN32_DIR/Kestrane.8bf"
    [ ! -e "$(unix "$PS2025")" ] || fail "the missing editor's folder was made"
    [ "$(cat "$(unix "$PS2022\\Plug-ins")/Kestrane64.8bf")" = "not Kestrane" ] ||
        fail "somebody else's module was replaced"
    local entry name
    entry=$(uninstall_entry)
    for name in "DisplayName    REG_SZ    Kestrane" "DisplayVersion    REG_SZ    $VERSION" \
        "Publisher    REG_SZ    Zembro" "DisplayIcon    REG_SZ    $OWN_FOLDER\\uninstall.exe,0" \
        "EstimatedSize    REG_DWORD"; do
        grep -qF "$name" <<<"$entry" || fail "the uninstall entry lacks $name"
    done
}

# The installed modules, from the editors' folders, filter a picture as the built
# modules do.
check_installed_modules_filter() {
    local picture="$ROOT/samples/astronaut.png"
    [ -f "$picture" ] || picture=$(find "$ROOT/samples" -name '*.png' | head -n 1)
    cp "$picture" "$WORK/in.png"
    local pairs=("$WIN64_DIR|$PS2024\\Plug-ins\\Kestrane64.8bf|$WIN64_DIR/Kestrane64.8bf"
        "$WIN32_DIR|$PSCS6\\Plug-ins\\Kestrane.8bf|$WIN32_DIR/Kestrane.8bf") pair
    for pair in "${pairs[@]}"; do
        IFS='|' read -r build installed built <<<"$pair"
        rm -f "$WORK/installed.png" "$WORK/built.png"
        w "$build/filterhost.exe" --quiet --set scale=3 "$installed" "$WORK/in.png" \
            "$WORK/installed.png" || fail "filterhost could not run $installed"
        w "$build/filterhost.exe" --quiet --set scale=3 "$built" "$WORK/in.png" \
            "$WORK/built.png" || fail "filterhost could not run $built"
        [ -s "$WORK/installed.png" ] && cmp -s "$WORK/installed.png" "$WORK/built.png" ||
            fail "$installed did not filter the picture as the built module does"
        if cmp -s "$WORK/installed.png" "$WORK/in.png"; then fail "$installed changed nothing"; fi
    done
}

# An older build: the same setup at version 1.0.0, with modules of other bytes.
make_older_setup() {
    mkdir -p "$WORK/old"
    cat "$WIN32_DIR/Kestrane.8bf" <(printf 'older') >"$WORK/old/Kestrane.8bf"
    cat "$WIN64_DIR/Kestrane64.8bf" <(printf 'older') >"$WORK/old/Kestrane64.8bf"
    makensis -V1 -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DMODULE32="$WORK/old/Kestrane.8bf" \
        -DMODULE64="$WORK/old/Kestrane64.8bf" -DOUTFILE="$WORK/old/setup.exe" \
        "$ROOT/release/setup/kestrane.nsi" >/dev/null
}

check_upgrade_and_downgrade() {
    make_older_setup
    run_setup 5 "$WORK/old/setup.exe" /S "/PLUGINS=$USER_FOLDER" /WIDTH=32 "/D=$OWN_FOLDER"
    cmp -s "$(unix "$PS2024\\Plug-ins")/Kestrane64.8bf" "$WORK/old/Kestrane64.8bf" ||
        fail "the older build did not install"
    # the upgrade names no folder: the ones chosen before are kept, and only they (the
    # editor with somebody else's module was not among them)
    run_setup 0 "$SETUP" /S
    expect_module "$PS2024\\Plug-ins" Kestrane64.8bf "$WIN64_DIR/Kestrane64.8bf"
    expect_module "$PSCS6\\Plug-ins" Kestrane.8bf "$WIN32_DIR/Kestrane.8bf"
    expect_module "$USER_FOLDER" Kestrane.8bf "$WIN32_DIR/Kestrane.8bf"
    uninstall_entry | grep -qF "DisplayVersion    REG_SZ    $VERSION" ||
        fail "the upgrade did not register $VERSION"
    run_setup 4 "$WORK/old/setup.exe" /S
    expect_module "$PS2024\\Plug-ins" Kestrane64.8bf "$WIN64_DIR/Kestrane64.8bf"
}

if [ -z "$SETUP" ]; then
    KESTRANE_DIST=$WORK/dist timeout 1200 "$ROOT/scripts/release.sh" 2>"$WORK/release.log" ||
        { cat "$WORK/release.log" >&2; exit 1; }
    SETUP=$(ls "$WORK"/dist/Kestrane-*-setup.exe)
fi
VERSION=$(sed -n 's/^#define KESTRANE_VERSION_TEXT "\(.*\)"$/\1/p' \
    "$WIN32_DIR/generated/kestrane_version.h")
start_xvfb
make_prefix
fake_editors
snapshot "$WORK/before.txt"
check_first_install
check_installed_modules_filter
uninstall_and_compare "the first install"
check_upgrade_and_downgrade
uninstall_and_compare "the upgrade"
if [ "$failures" -ne 0 ]; then
    log "$failures failures; Wine's output in the last lines:"
    tail -n 20 "$WORK/wine.log" >&2
    exit 1
fi
log "the setup installs, upgrades and uninstalls as it should"
