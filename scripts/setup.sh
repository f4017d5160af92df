#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any is missing, then
# configures and builds incrementally. Usage: scripts/setup.sh [Release|Debug] [build-dir] [target]
# (a target builds only what it needs, as play.sh does for the game; none builds everything)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
packages_only=false
if [ "${1:-}" = "--packages-only" ]; then packages_only=true; shift; fi
build_type=${1:-Release}
build_dir=${2:-$here/build}
target=${3:-}

# Box2D is built from Debian's source package (scripts/box2d.sh, run by
# CMake), hence dpkg-dev and patch.
packages=(cmake g++ make ninja-build pkg-config ccache dpkg-dev patch
          libsdl2-dev libsdl2-ttf-dev nlohmann-json3-dev libstb-dev
          fonts-dejavu-core libgtest-dev libgmock-dev googletest libbenchmark-dev
          xvfb xauth strace
          libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev zlib1g-dev postgresql)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

$packages_only && exit 0

# Warnings are errors in CI and for the test command (ZARNOCK_WERROR=ON, set
# by test.sh), so a warning fails where it is written, not only in CI.
werror=${ZARNOCK_WERROR:-OFF}
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DZARNOCK_WERROR=$werror
elif ! grep -qx "ZARNOCK_WERROR:BOOL=$werror" "$build_dir/CMakeCache.txt"; then
  cmake -S "$here" -B "$build_dir" -DZARNOCK_WERROR=$werror >/dev/null
fi
cmake --build "$build_dir" --parallel "${ZARNOCK_JOBS:-$(nproc)}" ${target:+--target "$target"}
