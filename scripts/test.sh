#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite with CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
ZARNOCK_WERROR=${ZARNOCK_WERROR:-ON} "$here/scripts/setup.sh" Release "$here/build"
cd "$here/build"
ctest --output-on-failure --parallel "${ZARNOCK_JOBS:-$(nproc)}" "$@"
