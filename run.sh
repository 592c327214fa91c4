#!/usr/bin/env bash
# Filters PNG pictures with Kestrane through our own host, as a user would outside an
# image editor. Installs what is missing and builds both widths of the module (and the
# Linux front-ends) first, unless the build is known to be up to date (build_is_current
# in scripts/common.sh).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

print_usage() {
    cat <<'EOF'
usage: ./run.sh [--32 | --64] [--verbose] [host options] [IN [OUT]]
       ./run.sh [--32 | --64] [--verbose] [host options] IN... --out-dir DIR
       ./run.sh [--32 | --64] --info | --about

Installs what is missing, builds Kestrane.8bf (build/win32) and Kestrane64.8bf
(build/win64), and filters a picture (PNG, TIFF or JPEG) with Kestrane through
filterhost.exe under Wine. Options and pictures may come in any order.

  (no picture)      filters samples/astronaut.png into out/astronaut-kestrane.png
  IN                filters IN into out/IN-kestrane.EXT, in IN's own format
  IN OUT            filters IN into OUT, in the format OUT's extension names
  --out-dir DIR     filters every IN into DIR in one run of the host
  --info, --about   what the module's property list announces, or its about box
  --32, --64        the 32-bit host and module (the default) or the 64-bit pair
  --verbose         also print what the module's property list announces
  --help            this text, then the host's options

Every other option goes to the host, for example --set scale=4, --set antialias=true,
--dialog, --rect 100,100,400,400, --record params.txt, --replay params.txt.
EOF
}

bits=32
verbose=0
help=0
host_args=()
for arg in "$@"; do
    case "$arg" in
        --32) bits=32 ;;
        --64) bits=64 ;;
        --verbose) verbose=1 ;;
        --help | -h) help=1 ;;
        *) host_args+=("$arg") ;;
    esac
done

if [ "$help" = 1 ]; then
    print_usage
    echo
fi

if ! build_is_current; then
    readiness=$(begin_build_readiness)
    install_missing_packages
    build_native >/dev/null
    # The Linux front-ends too, as test.sh builds them (scripts/install-linux.sh
    # installs them).
    build_linux >/dev/null
    build_win32 >/dev/null
    build_win64 >/dev/null
    init_wine_prefix
    end_build_readiness "$readiness"
fi
if [ "$bits" = 64 ]; then
    dir=$WIN64_DIR
    module="$dir/Kestrane64.8bf"
else
    dir=$WIN32_DIR
    module="$dir/Kestrane.8bf"
fi
host="$dir/filterhost.exe"
# Wine runs no server of its own beyond this run: the one it starts ends by itself a
# moment after the last program of the prefix, and other runs in this tree share it,
# so nothing here stops it.
run_host() { "$dir/wine-run.sh" "$host" "$@"; }

if [ "$help" = 1 ]; then
    echo "Options of the host (filterhost.exe --help):"
    echo
    run_host --help
    exit
fi

# The host's options that take a value, as its own --help lists them ("  --set
# KEY=VALUE ..."): a new option of the host needs no change here. Kept beside the host
# and made again when the host is newer.
value_options_file="$dir/filterhost-value-options.txt"
if [ ! -s "$value_options_file" ] || [ "$host" -nt "$value_options_file" ]; then
    run_host --help | value_options_of_host_help >"$value_options_file.new"
    mv "$value_options_file.new" "$value_options_file"
fi
mapfile -t value_options <"$value_options_file"
takes_value() {
    local option
    for option in "${value_options[@]}"; do [ "$option" = "$1" ] && return 0; done
    return 1
}

# Options keep their place and their values; every other word is a picture. The host
# takes the plug-in before the first picture.
# The extension of the format a picture's first bytes show (as the host reads it), else
# the one its name has, else png: an output without a name keeps its input's format.
extension_of_content() {
    local signature
    signature=$(head -c 4 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')
    case "$signature" in
        89504e47) echo png ;;
        49492a00 | 4d4d002a) echo tif ;;
        ffd8ff*) echo jpg ;;
        *)
            case "${1,,}" in
                *.tif | *.tiff) echo tif ;;
                *.jpg | *.jpeg) echo jpg ;;
                *) echo png ;;
            esac
            ;;
    esac
}

options=()
pictures=()
batch=0
set -- "${host_args[@]}"
while [ $# -gt 0 ]; do
    if [ "$1" = --out-dir ]; then batch=1; fi
    if [[ "$1" == -?* ]]; then
        if takes_value "$1" && [ $# -gt 1 ]; then
            options+=("$1" "$2")
            shift
        else
            options+=("$1")
        fi
    else
        pictures+=("$1")
    fi
    shift
done

if [ "$verbose" = 1 ]; then
    log "$bits-bit host and module: $module"
    run_host --info "$module"
fi

# --info and --about name the module, which is this script's to give.
for option in "${options[@]}"; do
    case "$option" in
        --info | --about)
            run_host "${options[@]}" "$module"
            exit
            ;;
    esac
done

if [ "$batch" = 1 ]; then
    if [ ${#pictures[@]} = 1 ]; then log "filtering 1 picture"; else log "filtering ${#pictures[@]} pictures"; fi
    run_host "${options[@]}" "$module" "${pictures[@]}"
    exit
fi

if [ ${#pictures[@]} -gt 2 ]; then
    log "one input and one output at most; several pictures go with --out-dir DIR"
    exit 2
fi
input=${pictures[0]:-$KESTRANE_ROOT/samples/astronaut.png}
output=${pictures[1]:-}
if [ -z "$output" ]; then
    mkdir -p "$KESTRANE_ROOT/out"
    name=$(basename "$input")
    output="$KESTRANE_ROOT/out/${name%.*}-kestrane.$(extension_of_content "$input")"
fi

log "filtering $input"
# The host moves its output into place only after a good run: the file is reported
# only when this run put a new one there.
file_state() { stat -c '%i %.9Y %s' "$1" 2>/dev/null || true; }
before=$(file_state "$output")
# Wine finds a relative path from the current folder and an absolute one on drive Z:,
# the Unix root: the paths go to the host as the user gave them, and its messages
# name them so.
run_host "${options[@]}" "$module" "$input" "$output"
if [ -f "$output" ] && [ "$(file_state "$output")" != "$before" ]; then
    log "wrote $output"
fi
