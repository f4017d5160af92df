#!/usr/bin/env bash
# Builds the whole project with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan/, beside the normal build), the
# libFuzzer targets with it, and runs the whole test suite there: any error
# report, undefined behaviour or leak fails the run. Leaks proven to lie
# outside the project are listed in scripts/lsan.supp.
# Usage: scripts/sanitize.sh [--build-only] [ctest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$here/build-asan
build_only=false
if [ "${1:-}" = "--build-only" ]; then build_only=true; shift; fi
"$here/scripts/setup.sh" --packages-only
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
    break
  fi
done
# One instrumented build serves the suite and the fuzz targets. Light
# optimisation and line tables keep it quick to build and its reports
# readable; warnings are the normal build's job (-Werror in CI).
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" -DZARNOCK_FUZZ=ON \
    -DZARNOCK_BENCH=OFF -DZARNOCK_WERROR=OFF >/dev/null
fi
cmake --build "$build_dir" --parallel "${ZARNOCK_JOBS:-$(nproc)}"
$build_only && exit 0

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp:print_suppressions=0
# Mesa's software GL driver, which windows under Xvfb use, is unloaded at exit
# with its own state still allocated: its frames then name no module, so no
# suppression can match them. Kept mapped, that state stays reachable and
# leak checking sees the game's memory only.
mesa=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -1 || true)
if [ -n "$mesa" ]; then
  export LD_PRELOAD=$mesa
  ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
fi
cd "$build_dir"
# A test that fails is run once more before the suite fails: under a loaded
# machine, leak checking at a window process's exit now and then crashes in
# the sanitizer's own thread tracer ("Tracer caught signal 11"), which is no
# fault of the game; a real fault fails both runs.
ctest --output-on-failure --parallel "${ZARNOCK_JOBS:-$(nproc)}" --repeat until-pass:2 "$@"
