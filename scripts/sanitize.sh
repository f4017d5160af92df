#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-asan/, beside the normal build, sharing its ccache) and runs the
# whole test suite under them: any error report, undefined behaviour or leak
# fails the run. Leaks proven to lie outside the project are listed in
# scripts/lsan.supp.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$here/build-asan
"$here/scripts/setup.sh" --packages-only
# Warnings are the normal build's job (-Werror in CI): the instrumentation
# makes the compiler see uninitialised reads in the standard library that
# are not there.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNOCK_SANITIZE=ON \
    -DZARNOCK_BENCH=OFF -DZARNOCK_WERROR=OFF >/dev/null
fi
cmake --build "$build_dir" --parallel "${ZARNOCK_JOBS:-$(nproc)}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
# Mesa's software GL driver, which windows under Xvfb use, is unloaded at exit
# with its own state still allocated: its frames then name no module, so no
# suppression can match them. Kept mapped, that state stays reachable and
# leak checking sees the game's memory only.
mesa=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -1 || true)
if [ -n "$mesa" ]; then
  export LD_PRELOAD=$mesa
  ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp:print_suppressions=0
cd "$build_dir"
ctest --output-on-failure --parallel "${ZARNOCK_JOBS:-$(nproc)}" "$@"
