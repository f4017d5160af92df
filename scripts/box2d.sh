#!/usr/bin/env bash
# The project's own Box2D: Debian's source package of it, with the patches in
# third_party/box2d/ applied, kept in a cache outside the clone keyed by the
# package's version and the patches' hash.
#
#   scripts/box2d.sh            build the native static library (-O3, no
#                               asserts; with g++ also link-time optimisable:
#                               the game's link inlines across its files) if
#                               the cache lacks it and print its install
#                               prefix (CMake runs this when it configures a
#                               native build)
#   scripts/box2d.sh --source   print the patched source folder (the browser
#                               build compiles it with emscripten)
#   scripts/box2d.sh --key      print the key of the patched source
#
# Only the printed path goes to stdout; progress goes to stderr. One run at a
# time fills the cache (a lock in it), so parallel builds wait for each other.
# ZARNOCK_BOX2D_CACHE overrides the cache folder, ZARNOCK_JOBS the jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mode=native
case "${1:-}" in
  '') ;;
  --source) mode=source ;;
  --key) mode=key ;;
  -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "box2d.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
esac
jobs=${ZARNOCK_JOBS:-$(nproc)}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
say() { echo "box2d.sh: $*" >&2; }

# Bump when the way the library is built changes.
recipe=4
patch_dir=$here/third_party/box2d
patches=("$patch_dir"/*.patch)
patch_hash=$(cat "${patches[@]}" | sha256sum | cut -c1-12)
version=$(apt-cache policy libbox2d-dev 2>/dev/null | awk '/Candidate:/ {print $2}')
case "$version" in
  ''|'(none)')
    $sudo_cmd apt-get update -qq >&2
    version=$(apt-cache policy libbox2d-dev | awk '/Candidate:/ {print $2}') ;;
esac
case "$version" in ''|'(none)') say "apt knows no version of box2d"; exit 1 ;; esac
src_key=$(printf 'box2d%s-p%s' "$version" "$patch_hash" | tr ':~+' '___')
if [ "$mode" = key ]; then echo "$src_key"; exit 0; fi

cache_root=${ZARNOCK_BOX2D_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnock-box2d}
mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
flock 9

# Runs a step with its output in `log`; shows the log's end and stops if the
# step fails.
step() {
  if ! "$@" >>"$log" 2>&1; then
    say "failed: $*"
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# --- the patched source -------------------------------------------------------
src_cache=$cache_root/$src_key
src=$src_cache/source
if [ ! -f "$src_cache/ready" ]; then
  say "fetching Debian's box2d $version and applying ${patches[*]##*/}"
  rm -rf "$src_cache"
  mkdir -p "$src_cache/download"
  log=$src_cache/build.log
  "$here/scripts/deb-src.sh"
  (cd "$src_cache/download" && step apt-get source -qq box2d)
  unpacked=$(ls -d "$src_cache"/download/box2d-[0-9]*/ | awk 'NR == 1')
  mv "$unpacked" "$src"
  rm -rf "$src_cache/download"
  for p in "${patches[@]}"; do step patch -d "$src" -p1 --forward --batch -i "$p"; done
  touch "$src_cache/ready"
fi
if [ "$mode" = source ]; then echo "$src"; exit 0; fi

# --- the native library ---------------------------------------------------------
cxx=${ZARNOCK_BOX2D_CXX:-g++}
cxx_version=$("$cxx" -dumpfullversion 2>/dev/null || "$cxx" -dumpversion)
build_key=$(printf '%s-%s%s-r%s' "$src_key" "$(basename "$cxx")" "$cxx_version" "$recipe" | tr ':~+' '___')
build_cache=$cache_root/native-$build_key
prefix=$build_cache/prefix
if [ ! -f "$build_cache/ready" ]; then
  say "building the native library ($build_key)"
  rm -rf "$build_cache"
  mkdir -p "$build_cache"
  log=$build_cache/build.log
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  # With g++ the objects carry GCC's intermediate code beside the machine
  # code ("fat"): a link with -flto (the game's) optimises Box2D as one
  # program, one that links without it (the tests, clang's builds) takes the
  # machine code. Plain IEEE arithmetic either way, no contraction (C++11,
  # not GNU), so the same bits.
  lto=() flags="-O3 -DNDEBUG"
  case "$(basename "$cxx")" in
    g++*)
      if command -v gcc-ar >/dev/null && command -v gcc-ranlib >/dev/null; then
        flags="$flags -flto=auto -ffat-lto-objects"
        lto_ar=$(command -v gcc-ar)
        lto=(-DCMAKE_AR="$lto_ar" -DCMAKE_RANLIB="$(command -v gcc-ranlib)")
      else
        say "gcc-ar not found: Box2D is built without intermediate code"
      fi ;;
  esac
  step cmake -S "$src" -B "$build_cache/work" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" "${lto[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  step cmake --build "$build_cache/work" --parallel "$jobs"
  step cmake --install "$build_cache/work"
  # The engine gives Box2D its own allocator and a timer that reads no
  # clock: the library's definitions of them become weak, so the engine's
  # win in a static link (the references elsewhere stay strong). Their two
  # files are compiled again as machine code only, as a weak mark on the
  # machine code is all a link-time optimising link would not see.
  objs=$build_cache/objs
  mkdir -p "$objs"
  for f in b2_settings b2_timer; do
    step "$cxx" -std=c++11 -O3 -DNDEBUG -fPIC -fvisibility=hidden -fvisibility-inlines-hidden \
      -I"$src/include" -I"$src/src" -c "$src/src/common/$f.cpp" -o "$objs/$f.cpp.o"
  done
  step objcopy --weaken-symbol=_Z15b2Alloc_Defaulti --weaken-symbol=_Z14b2Free_DefaultPv \
    "$objs/b2_settings.cpp.o"
  step objcopy --weaken-symbol=_ZN7b2TimerC1Ev --weaken-symbol=_ZN7b2TimerC2Ev \
    --weaken-symbol=_ZN7b2Timer5ResetEv --weaken-symbol=_ZNK7b2Timer15GetMillisecondsEv \
    "$objs/b2_timer.cpp.o"
  step "${lto_ar:-ar}" r "$prefix/lib/libbox2d.a" "$objs/b2_settings.cpp.o" "$objs/b2_timer.cpp.o"
  rm -rf "$objs"
  rm -rf "$build_cache/work"
  touch "$build_cache/ready"
fi
echo "$prefix"
