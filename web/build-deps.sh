#!/usr/bin/env bash
# Builds the libraries of the web build once, static, from Debian's source packages, into a cache
# outside the build tree (emscripten's own ports would download them, which this machine cannot).
# Usage: web/build-deps.sh [CACHE]   (default: $KB_WEB_CACHE or ~/.cache/kerbside-web)
# Idempotent: a library whose stamp is in the cache is not built again.
set -euo pipefail

CACHE=${1:-${KB_WEB_CACHE:-$HOME/.cache/kerbside-web}}
PREFIX=$CACHE/prefix
SRC=$CACHE/src
JOBS=${KB_WEB_JOBS:-4}
mkdir -p "$PREFIX" "$SRC" "$CACHE/stamps"
# emscripten's JS optimiser (any -O1+ link, the configure checks' too) needs node's acorn from Debian.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)

# The source packages come from the same archive as the binary ones: add a deb-src entry next to it.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  local list=/etc/apt/sources.list.d/debian.sources
  echo "web-deps: adding a deb-src entry for the Debian archive" >&2
  if [ -f "$list" ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' "$list" | "${SUDO[@]}" tee /etc/apt/sources.list.d/kerbside-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${SUDO[@]}" tee /etc/apt/sources.list.d/kerbside-src.list >/dev/null
  fi
  "${SUDO[@]}" apt-get update -qq
}

# fetch SRCPKG: unpacks the Debian source package once into $SRC/SRCPKG (the one directory of it).
fetch() {
  local pkg=$1
  if [ ! -d "$SRC/$pkg" ]; then
    ensure_deb_src >&2
    local tmp=$SRC/.tmp-$pkg
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null 2>&1) || { echo "web-deps: apt-get source $pkg failed" >&2; exit 1; }
    local dir
    dir=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$dir" "$SRC/$pkg"
    rm -rf "$tmp"
  fi
  echo "$SRC/$pkg"
}

built() { [ -f "$CACHE/stamps/$1" ]; }
stamp() { touch "$CACHE/stamps/$1"; echo "web-deps: $1 built"; }

CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
              -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2)

if ! built zlib; then
  d=$(fetch zlib)
  (cd "$d"
   make distclean >/dev/null 2>&1 || true
   CFLAGS=-O2 emconfigure ./configure --static --prefix="$PREFIX" >/dev/null
   emmake make -j"$JOBS" libz.a >/dev/null
   emmake make install >/dev/null)
  stamp zlib
fi

if ! built libogg; then
  d=$(fetch libogg)
  rm -rf "$d/build-web"
  # ogg's size checks cannot run a program under the cross compiler: give the sizes.
  emcmake cmake -S "$d" -B "$d/build-web" "${CMAKE_COMMON[@]}" -DINSTALL_DOCS=OFF \
    -DHAVE_INT16_SIZE=1 -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=1 -DUINT16_SIZE=2 -DHAVE_U_INT16_SIZE=1 \
    -DU_INT16_SIZE=2 -DHAVE_INT32_SIZE=1 -DINT32_SIZE=4 -DHAVE_UINT32_SIZE=1 -DUINT32_SIZE=4 \
    -DHAVE_U_INT32_SIZE=1 -DU_INT32_SIZE=4 -DHAVE_INT64_SIZE=1 -DINT64_SIZE=8 -DHAVE_SHORT_SIZE=1 \
    -DSHORT_SIZE=2 -DHAVE_INT_SIZE=1 -DINT_SIZE=4 -DHAVE_LONG_SIZE=1 -DLONG_SIZE=4 \
    -DHAVE_LONG_LONG_SIZE=1 -DLONG_LONG_SIZE=8 >/dev/null
  cmake --build "$d/build-web" -j"$JOBS" >/dev/null
  cmake --install "$d/build-web" >/dev/null
  stamp libogg
fi

if ! built libvorbis; then
  d=$(fetch libvorbis)
  rm -rf "$d/build-web"
  emcmake cmake -S "$d" -B "$d/build-web" "${CMAKE_COMMON[@]}" -DOGG_ROOT="$PREFIX" \
    -DOGG_INCLUDE_DIR="$PREFIX/include" -DOGG_LIBRARY="$PREFIX/lib/libogg.a" >/dev/null
  cmake --build "$d/build-web" -j"$JOBS" >/dev/null
  cmake --install "$d/build-web" >/dev/null
  stamp libvorbis
fi

if ! built bullet; then
  d=$(fetch bullet)
  rm -rf "$d/build-web"
  emcmake cmake -S "$d" -B "$d/build-web" "${CMAKE_COMMON[@]}" -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
  cmake --build "$d/build-web" -j"$JOBS" >/dev/null
  cmake --install "$d/build-web" >/dev/null
  stamp bullet
fi

if ! built libsdl2; then
  d=$(fetch libsdl2)
  rm -rf "$d/build-web"
  emcmake cmake -S "$d" -B "$d/build-web" "${CMAKE_COMMON[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null
  cmake --build "$d/build-web" -j"$JOBS" >/dev/null
  cmake --install "$d/build-web" >/dev/null
  stamp libsdl2
fi

echo "web-deps: all libraries in $PREFIX"
