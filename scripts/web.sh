#!/usr/bin/env bash
# Builds Zarnock for the browser (WebAssembly) and serves it on 127.0.0.1.
#
#   scripts/web.sh [--port N] [--build-only] [--build-dir DIR]
#
# Installs what is missing (Debian's emscripten and chromium), builds the
# wasm dependencies (Box2D, SDL2, SDL2_ttf, freetype) from Debian's source
# packages into a cache outside the clone, keyed by their versions (Box2D
# is the project's patched source from scripts/box2d.sh, keyed by its
# patches too), then
# builds the game with emcmake into build-web/ (or --build-dir): the page in
# build-web/app/zarnock.html, and zarnock-node.js for the headless web tests.
#   --build-only  build and stop (CI)
#   --port N      serve on 127.0.0.1:N (default 8080)
# ZARNOCK_WEB_CACHE overrides the cache folder, ZARNOCK_JOBS the parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
port=8080
build_only=0
build_dir=$here/build-web
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) build_only=1; shift ;;
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, got '$port'" >&2; exit 2 ;; esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port must be 1..65535, got $port" >&2; exit 2
fi
jobs=${ZARNOCK_JOBS:-$(nproc)}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
# emcc's JavaScript tools need Debian's node modules (acorn and friends).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- Debian packages --------------------------------------------------------
packages=(emscripten dpkg-dev patch cmake ninja-build make python3
          nlohmann-json3-dev libstb-dev fonts-dejavu-core python3-fonttools
          node-terser)
[ $build_only -eq 0 ] && packages+=(chromium)
# node and npm come with the nodejs package (its own npm, or Debian's).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# --- wasm dependencies from Debian's source packages ------------------------
src_packages=(box2d libsdl2 libsdl2-ttf freetype)
# The candidate version of each source package (its binary -dev package
# carries the same version), so the cache follows Debian's updates.
src_version() {
  case "$1" in
    box2d) bin=libbox2d-dev ;; libsdl2) bin=libsdl2-dev ;;
    libsdl2-ttf) bin=libsdl2-ttf-dev ;; freetype) bin=libfreetype-dev ;;
  esac
  apt-cache policy "$bin" | awk '/Candidate:/ {print $2}'
}
# awk reads all of its input: a reader that stops early (head) could fail the
# pipeline under pipefail when emcc is still writing.
emcc_version=$(emcc --version 2>/dev/null |
  awk 'NR == 1 && match($0, /[0-9]+\.[0-9]+\.[0-9]+/) { print substr($0, RSTART, RLENGTH) }')
[ -n "$emcc_version" ] || { echo "web.sh: emcc does not run (emcc --version)" >&2; exit 1; }
# Bump recipe when the way the dependencies are built changes.
recipe=4
# Prints -<package><version> for each; fails if a version is unknown.
versions() {
  local p v
  for p in "${src_packages[@]}"; do
    v=$(src_version "$p")
    case "$v" in ''|'(none)') return 1 ;; esac
    printf -- '-%s%s' "$p" "$v"
  done
}
# No package lists yet: fetch them once.
src_versions=$(versions) || { $sudo_cmd apt-get update -qq; src_versions=$(versions); } ||
  { echo "web.sh: apt knows no version of ${src_packages[*]}" >&2; exit 1; }
box2d_key=$("$here/scripts/box2d.sh" --key)
key="emcc$emcc_version-r$recipe$src_versions-$box2d_key"
key=$(printf '%s' "$key" | tr ':~+' '___')
cache_root=${ZARNOCK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnock-web}
cache=$cache_root/$key
prefix=$cache/prefix

# Runs a build step with its output in the cache's log; shows the log's end
# and stops if the step fails.
step() {
  if ! "$@" >>"$cache/build.log" 2>&1; then
    echo "web.sh: failed: $*" >&2
    tail -n 40 "$cache/build.log" >&2
    exit 1
  fi
}

build_deps() {
  local src=$cache/src work=$cache/work
  # A build cut short starts over (the unpacked sources are kept).
  rm -rf "$work" "$prefix" "$cache/build.log"
  mkdir -p "$src" "$work"
  "$here/scripts/deb-src.sh"
  ( cd "$src"
    for p in "${src_packages[@]}"; do
      [ "$p" = box2d ] && continue
      ls -d "$src/$p"-[0-9]*/ >/dev/null 2>&1 || step apt-get source -qq "$p"
    done )
  # The same patched Box2D source as the native build's.
  local box2d_src
  box2d_src=$("$here/scripts/box2d.sh" --source)
  local dir
  dir() { ls -d "$src/$1"-[0-9]*/ | awk 'NR == 1'; }
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
                -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
                -DBUILD_SHARED_LIBS=OFF
                # The game's exception mode (web/Web.cmake): C++ frames of
                # a dependency unwind as the game's do.
                -DCMAKE_CXX_FLAGS=-fwasm-exceptions)
  echo "Building Box2D for wasm"
  step emcmake cmake -S "$box2d_src" -B "$work/box2d" "${common[@]}" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  step cmake --build "$work/box2d" --parallel "$jobs"
  step cmake --install "$work/box2d"
  # The libraries that draw nothing per frame are built for size (SDL2
  # without its software blitters, YUV and RLE code; FreeType with only the
  # modules a TrueType font needs); Box2D, which runs every step, for speed.
  local small=(-DCMAKE_BUILD_TYPE=MinSizeRel)
  cp "$here/web/ftmodule.h" "$(dir freetype)/include/freetype/config/ftmodule.h"
  # Nor the options such a font does not use: the bytecode interpreter
  # (light hinting, the game's, is the autohinter's), variations, embedded
  # and colour bitmaps, SVG glyphs, compressed and Mac font files.
  sed -i -E 's@^#define +(TT_CONFIG_OPTION_(BYTECODE_INTERPRETER|GX_VAR_SUPPORT|BDF|EMBEDDED_BITMAPS|COLOR_LAYERS)|FT_CONFIG_OPTION_(SVG|USE_LZW|USE_ZLIB|MAC_FONTS|GUESSING_EMBEDDED_RFORK|INCREMENTAL))\b.*@/* & */@' \
    "$(dir freetype)/include/freetype/config/ftoption.h"
  echo "Building freetype for wasm"
  step emcmake cmake -S "$(dir freetype)" -B "$work/freetype" "${common[@]}" "${small[@]}" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  step cmake --build "$work/freetype" --parallel "$jobs"
  step cmake --install "$work/freetype"
  echo "Building SDL2 for wasm (its configure step is slow under emscripten)"
  step emcmake cmake -S "$(dir libsdl2)" -B "$work/sdl2" "${common[@]}" "${small[@]}" -DCMAKE_C_FLAGS=-DSDL_LEAN_AND_MEAN=1 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF
  step cmake --build "$work/sdl2" --parallel "$jobs"
  step cmake --install "$work/sdl2"
  echo "Building SDL2_ttf for wasm"
  step emcmake cmake -S "$(dir libsdl2-ttf)" -B "$work/sdl2_ttf" "${common[@]}" "${small[@]}" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  step cmake --build "$work/sdl2_ttf" --parallel "$jobs"
  step cmake --install "$work/sdl2_ttf"
  # Header-only libraries: the toolchain must not see the native /usr/include.
  mkdir -p "$prefix/include"
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/include/stb" && cp /usr/include/stb/*.h "$prefix/include/stb/"
  mkdir -p "$prefix/share/cmake" && cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  # stb's PNG writer as the static library the game links (libstb).
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n' > "$cache/stb.c"
  emcc -O2 -I"$prefix/include" -c "$cache/stb.c" -o "$cache/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$cache/stb.o"
  rm -f "$cache/stb.c" "$cache/stb.o"
  rm -rf "$work"
  touch "$cache/ready"
}

if [ ! -f "$cache/ready" ]; then
  echo "wasm dependencies: building into the cache ($key)"
  build_deps
else
  echo "wasm dependencies: cached ($key)"
fi

# --- the game ----------------------------------------------------------------
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# Configured every time (-Werror follows CI); dependencies from another
# cache key start the configuration afresh (CMake keeps found paths).
key_stamp=$build_dir/zarnock-web-deps.key
if [ -f "$build_dir/CMakeCache.txt" ] && [ "$(cat "$key_stamp" 2>/dev/null)" != "$key" ]; then
  rm -f "$build_dir/CMakeCache.txt"
fi
mkdir -p "$build_dir"
emcmake cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZARNOCK_WERROR=$werror -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null 2>&1 ||
  emcmake cmake -S "$here" -B "$build_dir"  # again, to show why it failed
echo "$key" > "$key_stamp"

cmake --build "$build_dir" --parallel "$jobs"
site=$build_dir/app
echo "Built the browser game in $site (zarnock.html) and the node build (zarnock-node.js)"
[ $build_only -eq 1 ] && exit 0

# --- serve --------------------------------------------------------------------
echo "Zarnock is at http://127.0.0.1:$port/zarnock.html (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
