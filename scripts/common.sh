# Shared by test.sh and run.sh: installs what is missing, builds the three targets
# (native, win32, win64), and sets up the build's own Wine prefix. Source it; it
# defines functions only.

KESTRANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$KESTRANE_ROOT/build"
NATIVE_DIR="$BUILD_DIR/native"
WIN32_DIR="$BUILD_DIR/win32"
WIN64_DIR="$BUILD_DIR/win64"
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
JOBS=$(nproc 2>/dev/null || echo 2)

KESTRANE_PACKAGES="cmake make g++ g++-mingw-w64-i686 binutils-mingw-w64-i686 \
mingw-w64-i686-dev wine wine32:i386 wine64 googletest libgtest-dev \
libbenchmark-dev libstb-dev libz-mingw-w64-dev xvfb xauth imagemagick x11-utils xdotool \
fonts-ipafont-gothic \
g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev clang libclang-rt-14-dev"

log() { printf '== %s\n' "$*" >&2; }

install_missing_packages() {
    local missing=()
    for pkg in $KESTRANE_PACKAGES; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# build_preset NAME: configures and builds with the preset of that name
# (CMakePresets.json: native, win32, win64; their directories are the ones above).
# Each Windows build names the other as the build of the other width, for the tests
# that need both modules.
build_preset() {
    (
        cd "$KESTRANE_ROOT" &&
            cmake --preset "$1" >/dev/null &&
            cmake --build --preset "$1" -j "$JOBS"
    )
}

build_native() {
    log "native build"
    build_preset native
}

build_win32() {
    log "Windows build, 32-bit (build/win32)"
    build_preset win32
}

build_win64() {
    log "Windows build, 64-bit (build/win64)"
    build_preset win64
}

# One 64-bit prefix runs both 32- and 64-bit programs. A prefix made while only the
# 32-bit Wine was installed cannot, so it is made anew rather than reused.
prefix_is_usable() {
    [ -f "$WINEPREFIX/system.reg" ] && grep -q '^#arch=win64' "$WINEPREFIX/system.reg"
}

# Registry settings as UTF-16 text, the form regedit reads with any locale.
#  - Managed=N: without a window manager Wine's X11 driver otherwise waits about two
#    seconds for every top-level window to be mapped by one.
#  - The dialogs ask for the Japanese system font "ＭＳ Ｐゴシック", which Wine lacks: it
#    is replaced by IPA P Gothic so that their texts show as on a Japanese system.
# Extra lines (for example the screenshot's "Decorated"="N") come as arguments.
apply_wine_settings() {
    local reg
    reg=$(mktemp --suffix=.reg)
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' "$@" '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' '' |
        iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || true
    wineserver -w
    rm -f "$reg"
}

# The prefix is made once (about ten seconds); later starts take well under a second.
init_wine_prefix() {
    local stamp="$WINEPREFIX/.kestrane-settings-2"
    if ! prefix_is_usable; then
        [ -d "$WINEPREFIX" ] && log "replacing the Wine prefix in $WINEPREFIX"
        wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
        log "creating Wine prefix in $WINEPREFIX"
        WINEARCH=win64 wineboot --init >/dev/null 2>&1 || true
        wineserver -w
    fi
    if [ ! -f "$stamp" ]; then
        apply_wine_settings "$@" && touch "$stamp"
    fi
}

# A wine session kept up for a whole test run: one persistent wineserver and a
# booted prefix, so that each test starts Wine in a fraction of a second and no
# helper process of Wine's holds a test's output pipe open.
start_wine_session() {
    wineserver -p >/dev/null 2>&1 </dev/null
    wine wineboot >/dev/null 2>&1 </dev/null || true
}

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
}

# Xvfb picks a free display itself and tells its number; XVFB_PID is set for stop_xvfb.
start_xvfb() {
    local fifo number=""
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
        3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        log "Xvfb did not start"
        return 1
    fi
    export DISPLAY=":$number"
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
