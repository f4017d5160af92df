#!/usr/bin/env bash
# The whole test suite with the asserts on: every other build defines NDEBUG
# (release, sanitizers, browser), so this one is where an assert can fail.
# Light optimisation and no debug information keep the build short (about
# five minutes on two cores from nothing, then incremental); it goes into
# build-debug/, beside the normal build, without the benchmarks.
# Usage: scripts/asserts.sh [ctest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$here/build-debug
"$here/scripts/setup.sh" --packages-only
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithAsserts \
    -DCMAKE_CXX_FLAGS_RELWITHASSERTS="-O1" -DCMAKE_C_FLAGS_RELWITHASSERTS="-O1" \
    -DZARNOCK_BENCH=OFF -DZARNOCK_WERROR=$werror >/dev/null
fi
cmake --build "$build_dir" --parallel "${ZARNOCK_JOBS:-$(nproc)}"
cd "$build_dir"
ctest --output-on-failure --parallel "${ZARNOCK_JOBS:-$(nproc)}" "$@"
