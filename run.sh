#!/usr/bin/env bash
# Filters a PNG with Kestrane through our own host, as a user would outside an image
# editor. Installs what is missing and builds first.
#
#   ./run.sh                         halftones samples/astronaut.png
#   ./run.sh IN.png [OUT.png] [--set scale=4 --set antialias=true ...]
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

input="$KESTRANE_ROOT/samples/astronaut.png"
output=""
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then input=$(realpath "$1"); shift; fi
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then output=$(realpath -m "$1"); shift; fi
if [ -z "$output" ]; then
    mkdir -p "$KESTRANE_ROOT/out"
    output="$KESTRANE_ROOT/out/$(basename "${input%.*}")-kestrane.png"
fi

trap stop_wine EXIT
install_missing_packages
build_native >/dev/null
build_win32 >/dev/null
init_wine_prefix

# The host is a Windows program: it gets Windows paths (Z: is the Unix root).
winpath() { winepath -w "$1" 2>/dev/null; }
host="$WIN32_DIR/filterhost.exe"
module=$(winpath "$WIN32_DIR/Kestrane.8bf")
log "module: $module"
"$WIN32_DIR/wine-run.sh" "$host" --info "$module"
log "filtering $input"
"$WIN32_DIR/wine-run.sh" "$host" "$@" "$module" "$(winpath "$input")" "$(winpath "$output")"
log "wrote $output"
