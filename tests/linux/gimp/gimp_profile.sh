# Sourced by the GIMP tests: a private GIMP profile with the plug-in installed, so that
# neither the user's settings nor another run's can change what the tests see.
#   make_gimp_profile DIR PLUGIN    sets GIMP2_DIRECTORY to DIR, made afresh

make_gimp_profile() {
    local dir=$1 plugin=$2
    rm -rf "$dir"
    # The data folders GIMP would otherwise complain about on its first start.
    mkdir -p "$dir/plug-ins/plug-in-kestrane" "$dir/brushes" "$dir/dynamics" "$dir/fonts" \
        "$dir/gradients" "$dir/palettes" "$dir/patterns" "$dir/tool-presets" "$dir/scripts"
    cp "$plugin" "$dir/plug-ins/plug-in-kestrane/plug-in-kestrane"
    export GIMP2_DIRECTORY=$dir
}

# fail MESSAGE: ends the test.
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# The Windows path of a Unix one, through Wine's drive Z: (the Unix root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# filterhost_sets "COARSENESS SCALE X Y ANTIALIAS": the host's --set options for them.
filterhost_sets() {
    local c s x y a antialias=false
    read -r c s x y a <<<"$1"
    [ "$a" = 1 ] && antialias=true
    echo --set "coarseness=$c" --set "scale=$s" --set "xOffset=$x" --set "yOffset=$y" \
        --set "antialias=$antialias"
}

# filterhost_run INPUT OUTPUT PARAMETERS [T,L,B,R]: the 32-bit module through its host.
filterhost_run() {
    local in=$1 out=$2 rect=${4:-}
    local options=(--quiet $(filterhost_sets "$3"))
    [ -n "$rect" ] && options+=(--rect "$rect")
    rm -f "$out"
    timeout 300 "$WINE_RUN" "$FILTERHOST" "${options[@]}" "$(windows_path "$MODULE")" \
        "$(windows_path "$in")" "$(windows_path "$out")" </dev/null ||
        fail "filterhost failed on $in"
    [ -f "$out" ] || fail "filterhost wrote no $out"
}
