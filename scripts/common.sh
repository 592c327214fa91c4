# Shared by test.sh and run.sh: installs what is missing, builds both targets, and
# sets up the build's own Wine prefix. Source it; it defines functions only.

KESTRANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$KESTRANE_ROOT/build"
NATIVE_DIR="$BUILD_DIR/native"
WIN32_DIR="$BUILD_DIR/win32"
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
JOBS=$(nproc 2>/dev/null || echo 2)

KESTRANE_PACKAGES="cmake make g++ g++-mingw-w64-i686 binutils-mingw-w64-i686 \
mingw-w64-i686-dev wine wine32:i386 googletest libgtest-dev libgmock-dev \
libbenchmark-dev libstb-dev libz-mingw-w64-dev xvfb xauth imagemagick x11-utils xdotool \
fonts-ipafont-gothic"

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

build_native() {
    log "native build"
    cmake -S "$KESTRANE_ROOT" -B "$NATIVE_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$NATIVE_DIR" -j "$JOBS"
}

build_win32() {
    log "Windows build"
    cmake -S "$KESTRANE_ROOT" -B "$WIN32_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$KESTRANE_ROOT/cmake/mingw-i686.cmake" \
        -DKESTRANE_NATIVE_BUILD="$NATIVE_DIR" >/dev/null
    cmake --build "$WIN32_DIR" -j "$JOBS"
}

# The prefix is made once; later starts take well under a second. The dialogs ask
# for the Japanese system font "ＭＳ Ｐゴシック", which Wine lacks: it is replaced by
# the IPA P Gothic font so that their texts show as they do on a Japanese system.
init_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        log "creating Wine prefix in $WINEPREFIX"
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w
    fi
    if [ ! -f "$WINEPREFIX/.kestrane-fonts" ]; then
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' \
            /d 'IPAPGothic' /f >/dev/null 2>&1 && touch "$WINEPREFIX/.kestrane-fonts"
        wineserver -w
    fi
}

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
}

# Xvfb on a free display; XVFB_PID is set for stop_xvfb.
start_xvfb() {
    local n=91
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    log "Xvfb did not start"
    return 1
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
