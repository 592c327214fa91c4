# Shared by test.sh and run.sh: installs what is missing, builds the three targets
# (native, win32, win64), and sets up the build's own Wine prefix. Source it; it
# defines functions only.

KESTRANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$KESTRANE_ROOT/build"
NATIVE_DIR="$BUILD_DIR/native"
WIN32_DIR="$BUILD_DIR/win32"
WIN64_DIR="$BUILD_DIR/win64"
LINUX_DIR="$BUILD_DIR/linux"
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
JOBS=$(nproc 2>/dev/null || echo 2)

KESTRANE_PACKAGES="cmake make g++ g++-mingw-w64-i686 binutils-mingw-w64-i686 \
mingw-w64-i686-dev wine wine32:i386 wine64 googletest libgtest-dev \
libbenchmark-dev libstb-dev libz-mingw-w64-dev xvfb xauth imagemagick x11-utils xdotool \
fonts-ipafont-gothic \
g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev clang libclang-rt-14-dev \
clang-format git libdeflate-dev libtiff-dev libjpeg62-turbo-dev dpkg-dev nasm \
gegl libgegl-dev gimp libgimp2.0-dev pkg-config nsis zip unzip"

log() { printf '== %s\n' "$*" >&2; }

# Reads a host's --help text and prints each option that takes a value, one a line:
# those listed as "  --name PLACEHOLDER  what it does" with the placeholder in capitals
# (KEY=VALUE, FILE, N, T,L,B,R); after an option without a value its description
# follows, in small letters.
value_options_of_host_help() {
    tr -d '\r' | sed -n 's/^  \(--[a-z0-9-]*\) [A-Z].*/\1/p'
}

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
    # Another installation may be under way: apt waits for its lock instead of failing.
    local wait_for_lock=(-o DPkg::Lock::Timeout=900)
    $sudo apt-get "${wait_for_lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# forget_moved_cache DIR: a build directory copied or moved with its checkout keeps a
# CMake cache that names the old folders, and CMake refuses it; such a cache is removed
# so that the next configure starts afresh. Returns 0 when it removed one.
forget_moved_cache() {
    local dir=$1 cache="$1/CMakeCache.txt" home cached_dir
    [ -f "$cache" ] || return 1
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    cached_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    if [ "$(physical_dir "$home")" = "$(physical_dir "$KESTRANE_ROOT")" ] &&
        [ "$(physical_dir "$cached_dir")" = "$(physical_dir "$dir")" ]; then
        return 1
    fi
    log "$dir was configured for ${home:-another folder}: configuring it afresh"
    rm -rf "$cache" "$dir/CMakeFiles"
}

# The folder with every symbolic link resolved (CMake records those), or nothing when
# it does not exist.
physical_dir() { [ -n "$1" ] && (cd "$1" 2>/dev/null && pwd -P) || true; }

# with_lock FILE COMMAND...: runs COMMAND while holding FILE's lock, so that runs in
# the same tree take turns at what they must not do at once (a build directory, the
# making of a Wine prefix). The lock ends with the command.
with_lock() {
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    (
        flock -n 9 || { log "waiting for another run in this tree ($(basename "$file"))"; flock 9; }
        "$@"
    ) 9>"$file"
}

# build_preset NAME: configures and builds with the preset of that name
# (CMakePresets.json: native, win32, win64; their directories are the ones above).
# Each Windows build names the other as the build of the other width, for the tests
# that need both modules.
build_preset() {
    with_lock "$BUILD_DIR/.lock-build-$1" configure_and_build "$1"
}

configure_and_build() {
    forget_moved_cache "$BUILD_DIR/$1" || true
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

# The Linux front-ends as users get them: no sanitizers, position-independent code for
# the GEGL module.
build_linux() {
    log "Linux front-ends build"
    build_preset linux
}

# TIFF and JPEG for filterhost.exe: libtiff and libjpeg-turbo from their Debian source
# packages, built as static libraries with the cross compilers of both widths into
# build/image-libs/TRIPLE (the Windows builds look there). The sources come through an
# apt configuration of this tree's own (a deb-src entry for the archive the machine
# uses, its lists under build/), so the machine's own lists stay as they are. Each step
# is skipped once its result is there.
IMAGE_LIBS_DIR="$BUILD_DIR/image-libs"
IMAGE_LIB_PACKAGES="tiff libjpeg-turbo"

fetch_image_lib_sources() {
    local src="$IMAGE_LIBS_DIR/src"
    [ -f "$src/.fetched" ] && return 0
    rm -rf "$src" && mkdir -p "$src"
    fetch_debian_sources "$src" $IMAGE_LIB_PACKAGES && touch "$src/.fetched"
}

# cmake_cross TRIPLE SOURCE BUILD ARGS...: configures, builds and installs a library
# into build/image-libs/TRIPLE with the project's toolchain file of that width.
cmake_cross() {
    local triple=$1 source=$2 build=$3 toolchain
    shift 3
    case $triple in
    i686-*) toolchain="$KESTRANE_ROOT/cmake/mingw-i686.cmake" ;;
    *) toolchain="$KESTRANE_ROOT/cmake/mingw-x86_64.cmake" ;;
    esac
    cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$IMAGE_LIBS_DIR/$triple" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null &&
        cmake --build "$build" -j "$JOBS" >/dev/null &&
        cmake --install "$build" >/dev/null
}

build_image_libs_for() {
    local triple=$1 src="$IMAGE_LIBS_DIR/src" prefix="$IMAGE_LIBS_DIR/$1"
    # The marker names the build's kind: libjpeg-turbo with its SIMD code (nasm), which
    # decodes and encodes two to three times as fast and gives the same bytes.
    [ -f "$prefix/.built-simd" ] && return 0
    log "building libjpeg-turbo and libtiff for $triple (build/image-libs)"
    local jpeg tiff
    jpeg=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    tiff=$(find "$src" -maxdepth 1 -type d -name 'tiff-*' | head -n1)
    [ -n "$jpeg" ] && [ -n "$tiff" ] || { log "image library sources missing in $src"; return 1; }
    # Built afresh: a work folder copied from another tree names that tree in its caches.
    rm -rf "$IMAGE_LIBS_DIR/work/$triple"
    cmake_cross "$triple" "$jpeg" "$IMAGE_LIBS_DIR/work/$triple/jpeg" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_JPEG8=OFF || return 1
    cmake_cross "$triple" "$tiff" "$IMAGE_LIBS_DIR/work/$triple/tiff" \
        -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" \
        -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" \
        -Djpeg=ON -Dzlib=ON -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF \
        -Dwebp=OFF -Dlibdeflate=OFF -Dpixarlog=ON -Dcxx=OFF -Dtiff-tools=OFF \
        -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF || return 1
    mkdir -p "$prefix" && touch "$prefix/.built-simd"
}

build_image_libs() {
    with_lock "$BUILD_DIR/.lock-image-libs" build_image_libs_locked
}

build_image_libs_locked() {
    fetch_image_lib_sources || { log "cannot fetch the image library sources"; return 1; }
    build_image_libs_for i686-w64-mingw32 && build_image_libs_for x86_64-w64-mingw32
}

build_win32() {
    log "Windows build, 32-bit (build/win32)"
    ensure_windows_libdeflate i686
    build_image_libs || return 1
    build_preset win32
}

build_win64() {
    log "Windows build, 64-bit (build/win64)"
    ensure_windows_libdeflate x86_64
    build_image_libs || return 1
    build_preset win64
}

# libdeflate for the Windows host (it inflates the pictures it reads), built from
# Debian's source package of the version installed natively, with each cross compiler,
# into build/deps/libdeflate-mingw-<processor> (include/, lib/, VERSION). The build is kept
# until that version changes. When it cannot be built the host inflates with zlib.
DEPS_DIR="$BUILD_DIR/deps"

ensure_windows_libdeflate() {
    local processor=$1 version
    version=$(dpkg-query -W -f='${Version}' libdeflate-dev 2>/dev/null) || return 0
    [ "$(cat "$DEPS_DIR/libdeflate-mingw-$processor/VERSION" 2>/dev/null)" = "$version" ] && return 0
    with_lock "$DEPS_DIR/.lock-libdeflate" build_windows_libdeflate "$processor" "$version" ||
        log "libdeflate for $processor Windows not built: its host inflates with zlib"
}

build_windows_libdeflate() {
    local processor=$1 version=$2 work source status=0
    [ "$(cat "$DEPS_DIR/libdeflate-mingw-$processor/VERSION" 2>/dev/null)" = "$version" ] && return 0
    work=$(mktemp -d)
    fetch_debian_sources "$work" "libdeflate=$version" &&
        source=$(find "$work" -maxdepth 1 -type d -name 'libdeflate-*' | head -n 1) &&
        [ -n "$source" ] && compile_libdeflate "$source" "$processor" "$version" || status=1
    rm -rf "$work"
    return $status
}

# fetch_debian_sources DIR PACKAGE[=VERSION]...: the packages' sources, unpacked in DIR
# by apt-get source (one folder each, NAME-VERSION). apt reads lists of its own under
# DIR/apt, with deb-src lines for the archive and suite the machine's packages come
# from and that suite's updates: the machine's own lists stay as they are.
fetch_debian_sources() {
    local dir=$1 archive suite keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    shift
    archive=$(debian_archive) || return 1
    read -r archive suite <<<"$archive"
    local apt_dir="$dir/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$archive" "$suite" \
        "$keyring" "$archive" "$suite-updates" >"$apt_dir/sources.list"
    local apt=(apt-get -qq -o Dir::Etc::SourceList="$apt_dir/sources.list"
        -o Dir::Etc::SourceParts="$apt_dir/parts" -o Dir::State::Lists="$apt_dir/lists"
        -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root -o DPkg::Lock::Timeout=900)
    log "fetching the sources of $* (apt-get source, private lists)"
    "${apt[@]}" update >/dev/null 2>&1 &&
        (cd "$dir" && "${apt[@]}" source "$@" >/dev/null 2>&1)
}

# The first Debian archive and suite of the machine's sources (deb822 or one-line form).
debian_archive() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '/^URIs:/ {u=$2} /^Suites:/ {s=$2} /^$/ {if (u ~ /debian$/ && s) {print u, s; exit}; u=""; s=""}
             END {if (u ~ /debian$/ && s) print u, s}' "$file" | head -n 1 | grep . && return 0
    done
    awk '$1 == "deb" && $2 ~ /debian\/?$/ {print $2, $3; exit}' /etc/apt/sources.list 2>/dev/null |
        grep .
}

# libdeflate's own makefile builds its static library with the cross compiler.
compile_libdeflate() {
    local source=$1 processor=$2 version=$3 prefix="$DEPS_DIR/libdeflate-mingw-$2"
    log "building libdeflate $version for $processor Windows"
    make -C "$source" -s -j "$JOBS" CC="$processor-w64-mingw32-gcc-posix" \
        AR="$processor-w64-mingw32-ar" libdeflatestatic.lib >/dev/null || return 1
    rm -rf "$prefix"
    mkdir -p "$prefix/include" "$prefix/lib"
    cp "$source/libdeflate.h" "$prefix/include/" &&
        cp "$source/libdeflatestatic.lib" "$prefix/lib/libdeflate.a" &&
        echo "$version" >"$prefix/VERSION"
}

# run.sh goes straight to the run when nothing it would do first can change anything:
# a stamp, written when every build and the prefix were last made ready, is newer
# than every file and folder the builds read (a folder's time changes when a file is
# added or removed in it), it names this checkout (one moved or copied elsewhere
# builds again), and the programs and the prefix are there. Looking costs a few
# milliseconds; a configure and an up-to-date build of the three targets cost seconds.
# What it cannot see: a source put back with an older time (cp -p, tar) and a changed
# compiler; a build after either is ./test.sh or a touch of the file.
READY_STAMP="$BUILD_DIR/.run-ready"
BUILD_INPUTS=(CMakeLists.txt CMakePresets.json cmake src formats frontends tools res tests bench fuzz
    scripts/common.sh run.sh)

build_is_current() {
    [ -f "$READY_STAMP" ] && [ "$(cat "$READY_STAMP")" = "$(physical_dir "$KESTRANE_ROOT")" ] ||
        return 1
    local file
    for file in "$WIN32_DIR/filterhost.exe" "$WIN32_DIR/Kestrane.8bf" "$WIN64_DIR/filterhost.exe" \
        "$WIN64_DIR/Kestrane64.8bf" "$WIN32_DIR/wine-run.sh" "$WIN64_DIR/wine-run.sh" \
        "$WINEPREFIX/.kestrane-settings-2"; do
        [ -e "$file" ] || return 1
    done
    prefix_is_usable || return 1
    local inputs=()
    for file in "${BUILD_INPUTS[@]}"; do
        [ -e "$KESTRANE_ROOT/$file" ] && inputs+=("$KESTRANE_ROOT/$file")
    done
    [ ${#inputs[@]} -eq 0 ] ||
        [ -z "$(find "${inputs[@]}" -newer "$READY_STAMP" -print -quit 2>/dev/null)" ]
}

# The stamp's time is the moment the builds began, so that a file changed while they
# ran is newer than it; it is put in place only after they all succeeded.
begin_build_readiness() {
    local pending
    mkdir -p "$BUILD_DIR"
    pending=$(mktemp "$BUILD_DIR/.run-ready.XXXXXX")
    physical_dir "$KESTRANE_ROOT" >"$pending"
    echo "$pending"
}

end_build_readiness() { mv -f "$1" "$READY_STAMP"; }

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
#  - No debugger on a crash: by default Wine starts winedbg for a crashed program and
#    the program waits for it, so a crash could hang a test until its timeout. An
#    empty Debugger that starts without asking (Auto) cannot start, and winedbg itself
#    is disabled as well: the crashed program simply ends. Each width reads the key
#    from its own view of the registry, so both are set.
# Extra lines (for example the screenshot's "Decorated"="N") come as arguments.
apply_wine_settings() {
    local reg
    reg=$(mktemp --suffix=.reg)
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' "$@" '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]' '"winedbg.exe"=""' '' |
        iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || true
    local view
    for view in 32 64; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
            /t REG_SZ /d "" /f /reg:$view >/dev/null 2>&1 || true
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto \
            /t REG_SZ /d 1 /f /reg:$view >/dev/null 2>&1 || true
    done
    wineserver -w
    rm -f "$reg"
}

# The prefix is made once (about ten seconds); later starts take well under a second.
# Two runs that start together in a fresh tree take turns at making it.
init_wine_prefix() {
    if prefix_is_claimed; then
        set_up_wine_prefix "$@"  # this run holds the prefix's lock already
    else
        with_lock "$WINEPREFIX.lock" set_up_wine_prefix "$@"
    fi
}

set_up_wine_prefix() {
    local stamp="$WINEPREFIX/.kestrane-settings-3"
    if ! prefix_is_usable; then
        if [ -d "$WINEPREFIX" ]; then
            # Another run may still be using the old prefix: it is left to finish.
            log "replacing the Wine prefix in $WINEPREFIX (after the runs using it end)"
            wineserver -w
        fi
        rm -rf "$WINEPREFIX"
        log "creating Wine prefix in $WINEPREFIX"
        WINEARCH=win64 wineboot --init >/dev/null 2>&1 || true
        wineserver -w
    fi
    if [ ! -f "$stamp" ]; then
        apply_wine_settings "$@" && touch "$stamp"
    fi
}

# claim_wine_prefix PREFIX SCRIPT ARGS...: makes PREFIX this script's own for the rest
# of its run. The script starts again under flock(1), which holds PREFIX's lock until
# the script ends (-o: no Wine process of the script inherits it, so none can outlive
# the script with it); a second script that claims the same prefix waits for the
# first. run.sh never claims: its prefix is shared by every run of the tree. Only in a
# claimed prefix may a script stop the Wine server, and only one it started itself.
# Call it before anything else; it returns only in the restarted script.
claim_wine_prefix() {
    export WINEPREFIX=$1
    shift
    [ "${KESTRANE_CLAIMED_PREFIX:-}" = "$WINEPREFIX" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    local lock="$WINEPREFIX.lock"
    flock -n "$lock" true || log "waiting for another run that uses $WINEPREFIX"
    export KESTRANE_CLAIMED_PREFIX=$WINEPREFIX
    exec flock -o "$lock" "$@"
}

prefix_is_claimed() { [ "${KESTRANE_CLAIMED_PREFIX:-}" = "$WINEPREFIX" ]; }

# A wine session kept up for a whole test run on a claimed prefix: one persistent
# wineserver and a booted prefix, so that each test starts Wine in a fraction of a
# second and no helper process of Wine's holds a test's output pipe open. A server
# left running in the prefix (a run that crashed, or one started by hand) is given a
# few seconds to end by itself; one that stays is used but not stopped at the end.
start_wine_session() {
    if ! prefix_is_claimed; then
        log "start_wine_session needs a prefix of this script's own (claim_wine_prefix)"
        return 1
    fi
    WINE_SESSION_STARTED=0
    timeout 10 wineserver -w >/dev/null 2>&1 </dev/null || true
    # wineserver -p answers 2 when a server of this prefix runs already.
    if wineserver -p >/dev/null 2>&1 </dev/null; then
        WINE_SESSION_STARTED=1
    else
        log "using the Wine server already running in $WINEPREFIX; it is left running"
    fi
    wine wineboot >/dev/null 2>&1 </dev/null || true
}

# Stops the session's server only when start_wine_session started it: in a claimed
# prefix no other run uses it, so what it still runs are this run's own leftovers.
stop_wine_session() {
    if [ "${WINE_SESSION_STARTED:-0}" = 1 ]; then
        wineserver -k >/dev/null 2>&1 </dev/null || true
        WINE_SESSION_STARTED=0
    fi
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
