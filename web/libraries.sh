#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2 with SDL2_ttf, SDL2_image and SDL2_mixer, FreeType with
# libpng and zlib, Box2D, SQLite) with emscripten from Debian's source packages, into one prefix:
#
#   web/libraries.sh CACHE_DIR      → CACHE_DIR/prefix/{include,lib}
#
# Each library is built once; a finished one leaves a stamp in CACHE_DIR/stamps, so a second run costs
# nothing. The sources come from Debian's archive through a private apt setup in CACHE_DIR/apt: the system's
# own apt configuration is neither read nor changed, and nothing is downloaded from anywhere else.
set -euo pipefail

CACHE=$1
SRC=$CACHE/src
WORK=$CACHE/work
PREFIX=$CACHE/prefix
STAMPS=$CACHE/stamps
APT=$CACHE/apt
JOBS=$(nproc)
mkdir -p "$SRC" "$WORK" "$PREFIX" "$STAMPS" "$APT/lists/partial" "$APT/cache/archives/partial"

# The release the desktop build's packages come from.
SUITE=bookworm
cat >"$APT/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $SUITE main
EOF
APT_OPTIONS=(
    -o "Dir::Etc::SourceList=$APT/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root
)

# The unpacked source tree of a Debian source package (fetched the first time).
source_of() {
    local package=$1 tree
    tree=$(find "$SRC" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    if [ -z "$tree" ]; then
        [ -f "$APT/updated" ] || { apt-get "${APT_OPTIONS[@]}" update -qq && touch "$APT/updated"; }
        (cd "$SRC" && apt-get "${APT_OPTIONS[@]}" source -qq "$package" >"$WORK/$package.fetch.log" 2>&1) || {
            echo "web: cannot fetch the source of $package (see $WORK/$package.fetch.log)" >&2
            exit 1
        }
        tree=$(find "$SRC" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    fi
    echo "$tree"
}

# A CMake project built and installed into the prefix: cmake_library NAME PACKAGE [CMAKE OPTIONS...]
cmake_library() {
    local name=$1 package=$2
    shift 2
    [ -f "$STAMPS/$name" ] && return 0
    local tree
    tree=$(source_of "$package")
    echo "web: building $name from $(basename "$tree")"
    rm -rf "${WORK:?}/$name"
    {
        emcmake cmake -S "$tree" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
            -DBUILD_SHARED_LIBS=OFF "$@" &&
            cmake --build "$WORK/$name" -j "$JOBS" && cmake --install "$WORK/$name"
    } >"$WORK/$name.log" 2>&1 || {
        tail -n 30 "$WORK/$name.log" >&2
        echo "web: building $name failed (see $WORK/$name.log)" >&2
        exit 1
    }
    touch "$STAMPS/$name"
}

cmake_library sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF

# zlib's CMake file does not work under emcmake; its own configure does.
if [ ! -f "$STAMPS/zlib" ]; then
    tree=$(source_of zlib)
    echo "web: building zlib from $(basename "$tree")"
    rm -rf "${WORK:?}/zlib" && cp -r "$tree" "$WORK/zlib"
    (cd "$WORK/zlib" && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j "$JOBS" libz.a &&
        emmake make install) >"$WORK/zlib.log" 2>&1 || {
        tail -n 30 "$WORK/zlib.log" >&2
        echo "web: building zlib failed (see $WORK/zlib.log)" >&2
        exit 1
    }
    touch "$STAMPS/zlib"
fi

cmake_library libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$PREFIX"
cmake_library freetype freetype -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DZLIB_ROOT="$PREFIX"
cmake_library sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# PNG only: the game writes screenshots and reads nothing else.
cmake_library sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
# The game's sounds are built from recipes in memory: no decoders.
cmake_library sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
cmake_library box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# SQLite: the amalgamation is made natively (with Debian's tcl) and compiled with emcc, single-threaded.
if [ ! -f "$STAMPS/sqlite" ]; then
    tree=$(source_of sqlite3)
    echo "web: building sqlite from $(basename "$tree")"
    rm -rf "${WORK:?}/sqlite" && cp -r "$tree" "$WORK/sqlite"
    (cd "$WORK/sqlite" && ./configure >/dev/null && make sqlite3.c &&
        emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
        emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$PREFIX/include/") \
        >"$WORK/sqlite.log" 2>&1 || {
        tail -n 30 "$WORK/sqlite.log" >&2
        echo "web: building sqlite failed (see $WORK/sqlite.log)" >&2
        exit 1
    }
    touch "$STAMPS/sqlite"
fi

# nlohmann-json is headers only: the desktop's copy serves.
if [ ! -d "$PREFIX/include/nlohmann" ]; then
    cp -r /usr/include/nlohmann "$PREFIX/include/"
fi
echo "web: libraries ready in $PREFIX"
