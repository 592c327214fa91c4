#!/usr/bin/env bash
# Filters a PNG with Kestrane through our own host, as a user would outside an image
# editor. Installs what is missing and builds first.
#
#   ./run.sh                         halftones samples/astronaut.png
#   ./run.sh IN.png [OUT.png] [--set scale=4 --set antialias=true ...]
#   ./run.sh --64 [IN.png [OUT.png]] [...]   the same through the 64-bit host and
#                                            module (Kestrane64.8bf); the default is
#                                            the 32-bit pair (Kestrane.8bf)
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

bits=32
if [ $# -gt 0 ] && [ "$1" = --64 ]; then bits=64; shift; fi
if [ $# -gt 0 ] && [ "$1" = --32 ]; then bits=32; shift; fi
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
if [ "$bits" = 64 ]; then
    build_win64 >/dev/null
    dir=$WIN64_DIR
    module_file=Kestrane64.8bf
else
    build_win32 >/dev/null
    dir=$WIN32_DIR
    module_file=Kestrane.8bf
fi
init_wine_prefix

# The host is a Windows program: it gets Windows paths (Z: is the Unix root).
winpath() { winepath -w "$1" 2>/dev/null; }
host="$dir/filterhost.exe"
module=$(winpath "$dir/$module_file")
log "$bits-bit host and module: $module"
"$dir/wine-run.sh" "$host" --info "$module"
log "filtering $input"
# The host moves its output into place only after a good run, and --help writes
# nothing: the file is reported only when this run put a new one there.
file_state() { stat -c '%i %.9Y %s' "$1" 2>/dev/null || true; }
before=$(file_state "$output")
"$dir/wine-run.sh" "$host" "$@" "$module" "$(winpath "$input")" "$(winpath "$output")"
if [ -f "$output" ] && [ "$(file_state "$output")" != "$before" ]; then
    log "wrote $output"
fi
