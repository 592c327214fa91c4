#!/usr/bin/env bash
# What run.sh and the Wine session functions of scripts/common.sh do, in a copy of the
# scripts in a scratch tree, with stand-ins for cmake, dpkg-query, apt-get, wine and wineserver
# first on PATH: nothing is installed or built and no Windows program runs. The host
# run.sh calls is host_command_line, which reads the command line with filterhost's
# own parser and prints what it found (and prints filterhost's own --help).
#
#   run_script_test.sh ROOT HOST_COMMAND_LINE
set -uo pipefail

root=$1
probe=$(realpath "$2")
scratch=$(mktemp -d)
other_run_pid=""
cleanup() {
    [ -n "$other_run_pid" ] && kill "$other_run_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
    printf 'FAILED: %s\n' "$*"
    failures=$((failures + 1))
}

# --- the scratch tree and the stand-ins ------------------------------------------

tree=$scratch/tree
bin=$scratch/bin
calls=$scratch/calls
mkdir -p "$tree/scripts" "$tree/samples" "$bin" "$calls" "$scratch/work/sub"
cp "$root/run.sh" "$tree/"
cp "$root/scripts/common.sh" "$tree/scripts/"
: >"$tree/samples/astronaut.png"
mkdir -p "$tree/src"
: >"$tree/src/engine.cpp"
for width in win32 win64; do
    mkdir -p "$tree/build/$width"
    : >"$tree/build/$width/filterhost.exe"
    loader=wine
    [ "$width" = win64 ] && loader=wine64
    sed -e "s|@KESTRANE_WINEPREFIX@|$tree/build/wineprefix|" \
        -e "s|@KESTRANE_WINE_LOADER@|$loader|" "$root/cmake/wine-run.sh.in" \
        >"$tree/build/$width/wine-run.sh"
    chmod +x "$tree/build/$width/wine-run.sh"
done
: >"$tree/build/win32/Kestrane.8bf"
: >"$tree/build/win64/Kestrane64.8bf"
# A usable prefix with its settings applied: nothing to make.
mkdir -p "$tree/build/wineprefix"
echo '#arch=win64' >"$tree/build/wineprefix/system.reg"
: >"$tree/build/wineprefix/.kestrane-settings-2"

cat >"$bin/dpkg-query" <<EOF
#!/bin/sh
echo "\$*" >>"$calls/dpkg-query"
printf 'install ok installed'
EOF
cat >"$bin/cmake" <<EOF
#!/bin/sh
echo "\$*" >>"$calls/cmake"
EOF
# apt-get: the image libraries' sources "fetched" as empty folders of their names.
cat >"$bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$calls/apt-get"
case " \$* " in *" source "*) mkdir -p tiff-4.5.0 libjpeg-turbo-2.1.5 ;; esac
exit 0
EOF
# wineserver: -p answers as FAKE_SERVER_RUNNING says (2: one runs already); -k in the
# prefix run.sh uses stops "the other run" there, as the real one would stop every
# program of its prefix.
cat >"$bin/wineserver" <<EOF
#!/bin/sh
echo "\$*" >>"$calls/wineserver"
case "\$1" in
    -k) [ "\$WINEPREFIX" = "$tree/build/wineprefix" ] && [ -f "$scratch/other-run.pid" ] &&
            kill "\$(cat "$scratch/other-run.pid")" ;;
    -p) [ "\${FAKE_SERVER_RUNNING:-0}" = 1 ] && exit 2 ;;
esac
exit 0
EOF
# wine HOST ARGS: the property list for --info, the parser's findings otherwise; a run
# that names an output writes it, as the host does after a good run.
cat >"$bin/wine" <<EOF
#!/bin/bash
host=\$1
shift
echo "\$host" >>"$calls/\$(basename "\$0")-hosts"
if [ "\${1:-}" = --info ]; then
    printf 'plug-in:     %s\nproperties:  16\n' "\$2"
    exit 0
fi
"$probe" "\$@" | tee "$calls/host"
output=\$(sed -n 's/^output //p' "$calls/host")
[ -n "\$output" ] && : >"\$output"
exit 0
EOF
cp "$bin/wine" "$bin/wine64"
chmod +x "$bin"/*
export PATH="$bin:$PATH"

# run_in_tree ARGS...: ./run.sh ARGS from the scratch work folder; its stdout in
# $calls/stdout, stderr in $calls/stderr, the host's findings in $calls/host.
run_in_tree() {
    rm -f "$calls/host"
    (cd "$scratch/work" && "$tree/run.sh" "$@" >"$calls/stdout" 2>"$calls/stderr")
}

# --- the command lines run.sh gives the host ---------------------------------------

# Each case: a name, run.sh's arguments, then the lines the host must have found.
check_command_line() {
    local name=$1 args=$2
    shift 2
    # shellcheck disable=SC2086  # the arguments are words on purpose
    if ! run_in_tree $args; then
        fail "$name: run.sh $args failed: $(cat "$calls/stderr")"
        return
    fi
    local line
    for line in "$@"; do
        grep -qxF -- "$line" "$calls/host" ||
            fail "$name: run.sh $args: the host did not get \"$line\"; it got: $(cat "$calls/host")"
    done
}

w32=$tree/build/win32/Kestrane.8bf
w64=$tree/build/win64/Kestrane64.8bf
check_command_line "options before the pictures" "--set scale=4 in.png sub/out.png" \
    "plugin $w32" "input in.png" "output sub/out.png" "set Scl  long 4"
check_command_line "options after the pictures" "in.png sub/out.png --set scale=4" \
    "input in.png" "output sub/out.png" "set Scl  long 4"
check_command_line "an option between the pictures" "in.png --rect 1,2,3,4 sub/out.png" \
    "input in.png" "output sub/out.png" "rect 1,2,3,4"
check_command_line "a value that looks like a picture" "--replay p.png in.png sub/out.png" \
    "replay p.png" "input in.png" "output sub/out.png"
check_command_line "an input alone" "--quiet photo.png" \
    "input photo.png" "output $tree/out/photo-kestrane.png"
check_command_line "no picture" "--quiet" \
    "input $tree/samples/astronaut.png" "output $tree/out/astronaut-kestrane.png"
check_command_line "a TIFF input alone keeps its format" "--quiet scan.TIFF" \
    "input scan.TIFF" "output $tree/out/scan-kestrane.tif"
printf '\377\330\377\340' >"$scratch/work/photo.dat"
check_command_line "an input alone keeps the format its content shows" "--quiet photo.dat" \
    "input photo.dat" "output $tree/out/photo-kestrane.jpg"
if run_in_tree --info; then
    grep -qxF "plug-in:     $tree/build/win32/Kestrane.8bf" "$calls/stdout" ||
        fail "--info did not name the module: $(cat "$calls/stdout" "$calls/stderr")"
else
    fail "run.sh --info failed: $(cat "$calls/stderr")"
fi
check_command_line "the 64-bit pair" "in.png --64 sub/out.png" \
    "plugin $w64" "input in.png"
check_command_line "many pictures into a folder" "a.png --out-dir dir b.png --force" \
    "plugin $w32" "inputs a.png b.png" "out-dir dir"
grep -qx "$tree/build/win64/filterhost.exe" "$calls/wine64-hosts" ||
    fail "--64 did not run the 64-bit host through wine64"
grep -qx "$tree/build/win64/filterhost.exe" "$calls/wine-hosts" &&
    fail "--64 ran the 64-bit host through wine, which starts wine64 for it"
grep -qx "$tree/build/win32/filterhost.exe" "$calls/wine-hosts" ||
    fail "the 32-bit host did not run through wine"

# --- an up-to-date build goes straight to the run ------------------------------------

# Each case: a name, what is done to the tree first, and whether run.sh must then
# check the packages and build ("builds") or run at once ("runs").
up_to_date_case() {
    local name=$1 change=$2 want=$3 got=runs
    eval "$change"
    rm -f "$calls/cmake" "$calls/dpkg-query" "$calls/wine-hosts"
    run_in_tree --quiet in.png sub/out.png || fail "$name: run.sh failed: $(cat "$calls/stderr")"
    [ -s "$calls/cmake" ] || [ -s "$calls/dpkg-query" ] && got=builds
    [ "$got" = "$want" ] || fail "$name: run.sh $got, it should have: $want"
    grep -qxF "output sub/out.png" "$calls/host" 2>/dev/null || fail "$name: the host did not run"
}
up_to_date_case "nothing changed" ":" runs
up_to_date_case "a source edited" "touch \"$tree/src/engine.cpp\"" builds
up_to_date_case "built after the edit" ":" runs
up_to_date_case "a source added" "sleep 0.01; : >\"$tree/src/new.cpp\"" builds
up_to_date_case "a source removed" "sleep 0.01; rm \"$tree/src/new.cpp\"" builds
up_to_date_case "the module gone" "rm \"$w64\"" builds
: >"$w64"
up_to_date_case "the module back" "touch \"$tree/src/engine.cpp\"" builds
up_to_date_case "the prefix unmade" "rm \"$tree/build/wineprefix/.kestrane-settings-2\"" builds
: >"$tree/build/wineprefix/.kestrane-settings-2"
up_to_date_case "the checkout elsewhere" "echo /elsewhere >\"$tree/build/.run-ready\"" builds
up_to_date_case "ready again" ":" runs
# The host's value options are read once from its help, not on every run.
rm -f "$calls/wine-hosts"
run_in_tree --quiet in.png sub/out.png
[ "$(grep -c . "$calls/wine-hosts")" = 1 ] ||
    fail "an up-to-date run started Wine more than once: $(cat "$calls/wine-hosts")"

# --- messages --------------------------------------------------------------------

run_in_tree --set antialias=true in.png sub/out.png
grep -qxF "== wrote sub/out.png" "$calls/stderr" ||
    fail "the output is not named as given: $(cat "$calls/stderr")"
grep -q "properties:" "$calls/stdout" && fail "the property list printed without --verbose"
run_in_tree --verbose in.png sub/out.png
grep -q "properties:" "$calls/stdout" || fail "--verbose did not print the property list"
if run_in_tree a.png b.png c.png; then
    fail "three pictures without --out-dir were taken"
fi
grep -q -- "--out-dir" "$calls/stderr" || fail "three pictures: no word of --out-dir"

run_in_tree --help
head -n 1 "$calls/stdout" | grep -q "^usage: ./run.sh" ||
    fail "--help does not begin with run.sh's usage: $(head -n 1 "$calls/stdout")"
own_line=$(grep -n "^usage: ./run.sh" "$calls/stdout" | head -n 1 | cut -d: -f1)
host_line=$(grep -n "^usage: filterhost.exe" "$calls/stdout" | head -n 1 | cut -d: -f1)
[ -n "$host_line" ] && [ "$host_line" -gt "${own_line:-0}" ] ||
    fail "--help does not list the host's options after run.sh's own"

# --- the host's options that take a value ------------------------------------------

# Every option the host's help lists takes a value exactly when run.sh thinks so.
source "$tree/scripts/common.sh"
value_options=$("$probe" --help | value_options_of_host_help)
[ -n "$value_options" ] || fail "no option with a value found in the host's help"
for option in $("$probe" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p'); do
    [ "$option" = --help ] && continue
    needs=no
    [ "$("$probe" "$option")" = "error $option needs a value" ] && needs=yes
    listed=no
    grep -qxF -- "$option" <<<"$value_options" && listed=yes
    [ "$needs" = "$listed" ] ||
        fail "$option: the host's parser says it needs a value: $needs; its help says: $listed"
done

# --- checkouts that moved -----------------------------------------------------------

# Each case: a build folder, the checkout its cache names, the folder it names, and
# whether run.sh must configure it afresh.
physical_tree=$(cd "$tree" && pwd -P)
write_cache() {
    printf 'CMAKE_CACHEFILE_DIR:INTERNAL=%s\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$3" "$2" \
        >"$tree/build/$1/CMakeCache.txt"
    mkdir -p "$tree/build/$1/CMakeFiles"
}
mkdir -p "$tree/build/native"
write_cache native /elsewhere/kestrane /elsewhere/kestrane/build/native
write_cache win32 "$physical_tree" "$physical_tree/build/win32"
write_cache win64 "$physical_tree" /elsewhere/kestrane/build/win64
touch "$tree/src/engine.cpp"  # so that run.sh builds
run_in_tree --quiet in.png sub/out.png || fail "run.sh failed in a moved checkout"
for case in "native removed" "win32 kept" "win64 removed"; do
    dir=${case% *}
    want=${case#* }
    got=kept
    [ -f "$tree/build/$dir/CMakeCache.txt" ] || got=removed
    [ "$got" = "$want" ] || fail "the cache of build/$dir was $got, not $want"
done

# --- Wine servers of other runs ------------------------------------------------------

# Another run's session: the stand-in wineserver -k stops it, as the real one would.
rm -f "$calls/wineserver"
sleep 300 &
other_run_pid=$!
echo "$other_run_pid" >"$scratch/other-run.pid"
run_in_tree --quiet in.png sub/out.png
run_in_tree --help
kill -0 "$other_run_pid" 2>/dev/null || fail "run.sh stopped another run's Wine session"
if [ -f "$calls/wineserver" ] && grep -q -- "-k\|-p" "$calls/wineserver"; then
    fail "run.sh started or stopped a Wine server: $(cat "$calls/wineserver")"
fi

# The session functions: a server is stopped only by the run that started it, in a
# prefix that run has claimed. Each case: a name, whether a server runs already, and
# whether stop_wine_session must stop it.
export WINEPREFIX=$scratch/claimed-prefix
export KESTRANE_CLAIMED_PREFIX=$WINEPREFIX
for case in "started-here 0 stops" "running-before 1 leaves"; do
    read -r name running want <<<"$case"
    rm -f "$calls/wineserver"
    (
        export FAKE_SERVER_RUNNING=$running
        start_wine_session 2>/dev/null
        stop_wine_session
    )
    got=leaves
    grep -qx -- "-k" "$calls/wineserver" && got=stops
    [ "$got" = "$want" ] || fail "session $name: stop_wine_session $got the server"
done
kill -0 "$other_run_pid" 2>/dev/null || fail "stop_wine_session stopped another run's session"
unset KESTRANE_CLAIMED_PREFIX
if (start_wine_session 2>/dev/null); then
    fail "start_wine_session ran in a prefix this run has not claimed"
fi

# Two scripts that claim one prefix take turns.
cat >"$tree/scripts/claimer.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/common.sh"
claim_wine_prefix "$BUILD_DIR/wineprefix-claimed" "$0" "$@"
echo "start $1" >>"$2"
sleep 0.5
echo "end $1" >>"$2"
EOF
chmod +x "$tree/scripts/claimer.sh"
turns=$scratch/turns
"$tree/scripts/claimer.sh" one "$turns" 2>/dev/null &
first=$!
"$tree/scripts/claimer.sh" two "$turns" 2>/dev/null
wait "$first"
order=$(cut -d' ' -f1 "$turns" | tr '\n' ' ')
[ "$order" = "start end start end " ] || fail "two claims of one prefix overlapped: $order"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
