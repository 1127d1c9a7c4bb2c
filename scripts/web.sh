#!/usr/bin/env bash
# Builds Decant for the browser and serves it on a loopback address.
#   bash scripts/web.sh            install what is missing, build, serve (prints the address)
#   bash scripts/web.sh build      the same without serving (the tests call this)
#   WEB_PORT=8080 picks the port. The WebAssembly builds of the libraries are made once into
#   ${DECANT_WEB_CACHE:-~/.cache/decant-web} and reused by every later run.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-serve}
cache=${DECANT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/decant-web}
recipe=3  # raise when the library recipes below change, so caches are rebuilt
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs

# ---- packages ----
packages=(emscripten chromium tcl build-essential cmake ninja-build xz-utils fonts-quicksand)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
# A machine may bring its own Node.js (with npm inside); Debian's packages only when none is there.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
have_sources() { apt-get source --print-uris -qq libsdl2 >/dev/null 2>&1; }
if [ ${#missing[@]} -gt 0 ] || ! have_sources; then
  export DEBIAN_FRONTEND=noninteractive
  if ! have_sources; then
    # The libraries are built from Debian's own source packages: enable their lists, next to the
    # binary lists this machine already uses.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/decant-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $SUDO tee /etc/apt/sources.list.d/decant-src.list >/dev/null
    fi
  fi
  echo "web: installing ${missing[*]:-source package lists}" >&2
  $SUDO apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ---- libraries, once, into the cache ----
prefix="$cache/prefix-$recipe"
src="$cache/src"
work="$cache/work-$recipe"
mkdir -p "$src" "$work" "$prefix/lib" "$prefix/include"
flags="-O2 -pthread"
step() { [ -f "$prefix/.$1" ]; }
done_step() { touch "$prefix/.$1"; }
unpack() {  # unpack PACKAGE: fetches Debian's source tarball once and prints the unpacked folder
  local pkg=$1
  if ! ls "$src/$pkg"_*.orig.tar.* >/dev/null 2>&1; then
    # The newest version first; when a mirror lacks it (a security update's sources are not always
    # there), each older version the lists name, newest first.
    local fetched=""
    for want in "$pkg" $(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u -r -V |
                           sed "s/^/$pkg=/"); do
      if (cd "$src" && apt-get source -qq --download-only "$want" >/dev/null 2>&1); then fetched=$want; break; fi
    done
    [ -n "$fetched" ] || { echo "web: could not fetch the source package $pkg" >&2; exit 1; }
  fi
  local tarball
  tarball=$(ls "$src/$pkg"_*.orig.tar.* | grep -v -e '\.asc$' -e 'orig-' | head -1)
  local dir="$work/$pkg"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir" && tar -xf "$tarball" -C "$dir" --strip-components=1
  fi
  echo "$dir"
}
emcmake_lib() {  # emcmake_lib NAME SOURCE_DIR [cmake args...]
  local name=$1 dir=$2; shift 2
  echo "web: building $name for WebAssembly (once)" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" --parallel "$jobs" --target install >>"$work/$name.log" 2>&1 ||
    { echo "web: building $name failed; see $work/$name.log" >&2; exit 1; }
}

if ! step zlib; then
  d=$(unpack zlib)
  echo "web: building zlib for WebAssembly (once)" >&2
  (cd "$d" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >"$work/zlib.log" 2>&1 &&
    emmake make -j"$jobs" install >>"$work/zlib.log" 2>&1) ||
    { echo "web: building zlib failed; see $work/zlib.log" >&2; exit 1; }
  done_step zlib
fi
zlib_args=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
if ! step png; then
  emcmake_lib png "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "${zlib_args[@]}"
  done_step png
fi
if ! step freetype; then
  emcmake_lib freetype "$(unpack freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON "${zlib_args[@]}"
  done_step freetype
fi
if ! step sdl2; then
  emcmake_lib sdl2 "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON \
    -DSDL_PTHREADS=ON
  done_step sdl2
fi
if ! step ttf; then
  emcmake_lib ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  done_step ttf
fi
if ! step image; then
  emcmake_lib image "$(unpack libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF \
    -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include" "${zlib_args[@]}"
  done_step image
fi
if ! step sqlite; then
  d=$(unpack sqlite3)
  echo "web: building SQLite for WebAssembly (once)" >&2
  # The single-file form is generated by SQLite's own build (needs tclsh), then compiled with emcc.
  # The browser's file system has no shared memory for the WAL journal, so it is left out.
  mkdir -p "$work/sqlite-gen"
  (cd "$work/sqlite-gen" && "$d/configure" >"$work/sqlite.log" 2>&1 && make -j"$jobs" sqlite3.c >>"$work/sqlite.log" 2>&1 &&
    emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_WAL -c sqlite3.c -o sqlite3.o &&
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h "$prefix/include/") ||
    { echo "web: building SQLite failed; see $work/sqlite.log" >&2; exit 1; }
  done_step sqlite
fi
if ! step sqlite-small; then
  # The game links SQLite built for size: at -O2 its bytecode interpreter is one function of 60 KB,
  # and the browser's optimising compiler takes over 20 MB of the page's memory to compile it while
  # the game starts (it runs a loop that large). The store runs a few dozen statements at start.
  echo "web: building SQLite for size (once)" >&2
  (cd "$work/sqlite-gen" &&
    emcc -Oz -pthread -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_WAL -c sqlite3.c -o sqlite3-small.o &&
    emar rcs "$prefix/lib/libsqlite3-small.a" sqlite3-small.o) ||
    { echo "web: building SQLite for size failed" >&2; exit 1; }
  done_step sqlite-small
fi
if ! step json; then
  mkdir -p "$prefix/json/include" && cp -r /usr/include/nlohmann "$prefix/json/include/" 2>/dev/null ||
    { dpkg -s nlohmann-json3-dev >/dev/null 2>&1 || $SUDO apt-get install -y -qq nlohmann-json3-dev >/dev/null
      cp -r /usr/include/nlohmann "$prefix/json/include/"; }
  done_step json
fi

# ---- the game ----
out=build-web
if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDECANT_WEB_DEPS="$prefix" >/dev/null
fi
cmake --build "$out" --parallel "$jobs"
node web/icons.mjs "$out" >/dev/null
# The sizes for the page's loading bar, index.html, and gzip and brotli copies of every file.
node web/pack.mjs "$out" >/dev/null
# A new build gets a new offline cache, so an installed page picks up the update.
build_id=$(cat "$out/decant.html" "$out/decant.wasm" "$out/decant.data" "$out/decant.js" | sha1sum | cut -c1-12)
sed "s/@BUILD@/$build_id/" web/sw.js >"$out/sw.js.new"
if cmp -s "$out/sw.js.new" "$out/sw.js"; then rm "$out/sw.js.new"; else mv "$out/sw.js.new" "$out/sw.js"; fi
node web/pack.mjs "$out"
echo "web: built $out/decant.html (build $build_id)" >&2

if [ "$mode" = "serve" ]; then
  exec node web/serve.mjs "$out" "${WEB_PORT:-8080}"
fi
