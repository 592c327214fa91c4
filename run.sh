#!/usr/bin/env bash
# Filters a PNG with Kestrane through our own host, as a user would outside an image
# editor. Installs what is missing and builds first.
#
#   ./run.sh                         halftones samples/astronaut.png
#   ./run.sh IN.png [OUT.png] [--set scale=4 --set antialias=true ...]
#   ./run.sh --64 [IN.png [OUT.png]] [...]   the same through the 64-bit host and
#                                            module (Kestrane64.8bf); the default is
#                                            the 32-bit pair (Kestrane.8bf)
#   ./run.sh IN.png... --out-dir DIR [--force] [...]   filters every IN.png into
#                                            DIR/NAME.png in one run of the host
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

bits=32
if [ $# -gt 0 ] && [ "$1" = --64 ]; then bits=64; shift; fi
if [ $# -gt 0 ] && [ "$1" = --32 ]; then bits=32; shift; fi
batch=0
for arg in "$@"; do if [ "$arg" = --out-dir ]; then batch=1; fi; done
input="$KESTRANE_ROOT/samples/astronaut.png"
output=""
if [ "$batch" = 0 ] && [ $# -gt 0 ] && [[ "$1" != --* ]]; then input=$(realpath "$1"); shift; fi
if [ "$batch" = 0 ] && [ $# -gt 0 ] && [[ "$1" != --* ]]; then output=$(realpath -m "$1"); shift; fi
if [ "$batch" = 0 ] && [ -z "$output" ]; then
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
if [ "$batch" = 1 ]; then
    # Options keep their values; the files among them and every other word (an input)
    # become Windows paths. The plug-in goes before the first input.
    options=()
    inputs=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --out-dir|--replay|--mask)
                options+=("$1" "$(winpath "$(realpath -m "$2")")"); shift 2 ;;
            --set|--rect|--abort-after|--play-info|--record-info|--confirm-dialog|\
            --handle-suite-version|--runs|--scale-down|--run-scales|--record|--report)
                options+=("$1" "$2"); shift 2 ;;
            --*) options+=("$1"); shift ;;
            *) inputs+=("$(winpath "$(realpath "$1")")"); shift ;;
        esac
    done
    log "filtering ${#inputs[@]} pictures"
    "$dir/wine-run.sh" "$host" "${options[@]}" "$module" "${inputs[@]}"
    exit
fi
log "filtering $input"
# The host moves its output into place only after a good run, and --help writes
# nothing: the file is reported only when this run put a new one there.
file_state() { stat -c '%i %.9Y %s' "$1" 2>/dev/null || true; }
before=$(file_state "$output")
"$dir/wine-run.sh" "$host" "$@" "$module" "$(winpath "$input")" "$(winpath "$output")"
if [ -f "$output" ] && [ "$(file_state "$output")" != "$before" ]; then
    log "wrote $output"
fi
