#!/usr/bin/env bash
# Installs what is missing, builds (release) and starts the game: in a window
# when a display is there, otherwise a headless game that prints its summary
# and writes a picture of its last frame. Extra arguments go to the game.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Only the game and what it links: the tests and benchmarks wait for test.sh.
"$here/scripts/setup.sh" Release "$here/build" zarnock
game="$here/build/app/zarnock"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
echo "No display found: running a headless game instead (picture: zarnock-last-frame.png)."
exec "$game" --headless --scene Gameplay --seconds 20 --screenshot zarnock-last-frame.png "$@"
