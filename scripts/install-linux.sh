#!/usr/bin/env bash
# Installs Kestrane's Linux front-ends for the current user, or removes them again:
# the GEGL operation into GEGL's user plug-in folder (GIMP's GEGL tool and the `gegl`
# command line find it there), the GIMP plug-in into the GIMP 2.10 profile's plug-ins,
# and the `kestrane` command line into ~/.local/bin. Each only when it is built.
set -euo pipefail
source "$(dirname "$0")/common.sh"

print_usage() {
    cat <<'USAGE'
usage: scripts/install-linux.sh [--uninstall] [--from DIR]

Builds the Linux front-ends (build/linux) and installs for the current user:
  kestrane-gegl.so   into ${XDG_DATA_HOME:-~/.local/share}/gegl-0.4/plug-ins/
  plug-in-kestrane   into ${GIMP2_DIRECTORY:-~/.config/GIMP/2.10}/plug-ins/plug-in-kestrane/
  kestrane           into ~/.local/bin/
Each is installed only when it has been built. The files installed are listed in
${XDG_DATA_HOME:-~/.local/share}/kestrane/installed-files.

  --uninstall   removes exactly the files that list names, and the list
  --from DIR    installs what DIR holds instead of building build/linux
USAGE
}

# What building build/linux needs, of KESTRANE_PACKAGES (scripts/common.sh): the
# installer names what is missing rather than installing it as root for the user.
LINUX_BUILD_PACKAGES="cmake make g++ libgtest-dev libstb-dev libtiff-dev libjpeg62-turbo-dev \
libdeflate-dev libgegl-dev libgimp2.0-dev"

check_build_packages() {
    local missing=() pkg
    for pkg in $LINUX_BUILD_PACKAGES; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "building needs Debian packages that are missing; install them first:"
    log "  sudo apt-get install ${missing[*]}"
    return 1
}

DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
MANIFEST="$DATA_HOME/kestrane/installed-files"

# install_one FILE MODE FOLDER: copies FILE into FOLDER by way of a temporary name, so
# that a GIMP or gegl running meanwhile never loads half a file, and lists it.
install_one() {
    local file=$1 mode=$2 folder=$3 target
    target="$folder/$(basename "$file")"
    mkdir -p "$folder"
    install -m "$mode" "$file" "$target.new"
    mv -f "$target.new" "$target"
    printf '%s\n' "$target" >>"$MANIFEST.new"
    log "installed $target"
}

install_front_ends() {
    local from=$1 installed=0
    mkdir -p "$(dirname "$MANIFEST")"
    : >"$MANIFEST.new"
    # A list from an earlier install keeps its files named, so that an uninstall after
    # an install that found less built still removes them.
    [ -f "$MANIFEST" ] && cat "$MANIFEST" >>"$MANIFEST.new"
    if [ -f "$from/kestrane-gegl.so" ]; then
        install_one "$from/kestrane-gegl.so" 644 "$DATA_HOME/gegl-0.4/plug-ins"
        installed=$((installed + 1))
    fi
    if [ -f "$from/plug-in-kestrane" ]; then
        install_one "$from/plug-in-kestrane" 755 \
            "${GIMP2_DIRECTORY:-$HOME/.config/GIMP/2.10}/plug-ins/plug-in-kestrane"
        installed=$((installed + 1))
    fi
    if [ -f "$from/kestrane" ]; then
        install_one "$from/kestrane" 755 "$HOME/.local/bin"
        installed=$((installed + 1))
        case ":$PATH:" in
        *":$HOME/.local/bin:"*) ;;
        *) log "$HOME/.local/bin is not on your PATH: add it to run kestrane by its name" ;;
        esac
    fi
    sort -u "$MANIFEST.new" >"$MANIFEST"
    rm -f "$MANIFEST.new"
    if [ "$installed" -eq 0 ]; then
        log "nothing built in $from to install"
        return 1
    fi
}

# Removes the listed files, then the folders of ours that are left empty (the GIMP
# plug-in's own folder, the list's); folders that others share stay.
uninstall_front_ends() {
    if [ ! -f "$MANIFEST" ]; then
        log "nothing to remove: no $MANIFEST"
        return 0
    fi
    local file
    while IFS= read -r file; do
        [ -n "$file" ] || continue
        if [ -e "$file" ] || [ -L "$file" ]; then
            rm -f "$file"
            log "removed $file"
        fi
        case $(basename "$(dirname "$file")") in
        plug-in-kestrane) rmdir "$(dirname "$file")" 2>/dev/null || true ;;
        esac
    done <"$MANIFEST"
    rm -f "$MANIFEST"
    rmdir "$(dirname "$MANIFEST")" 2>/dev/null || true
}

uninstall=0
from=""
while [ $# -gt 0 ]; do
    case $1 in
    --uninstall) uninstall=1 ;;
    --from)
        [ $# -ge 2 ] || { print_usage >&2; exit 2; }
        from=$2
        shift
        ;;
    --help | -h) print_usage; exit 0 ;;
    *) print_usage >&2; exit 2 ;;
    esac
    shift
done

if [ "$uninstall" = 1 ]; then
    uninstall_front_ends
    exit
fi
if [ -z "$from" ]; then
    check_build_packages
    build_linux
    from=$LINUX_DIR
fi
install_front_ends "$from"
