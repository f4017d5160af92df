#!/usr/bin/env bash
# Makes the README's pictures again (docs/*.png) with the headless picture
# option at known seeds: the menu, a game in progress with a grown clump, and
# the game-over screen. Builds first, like the other commands.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" Release "$here/build" >/dev/null
game="$here/build/app/zarnock"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --headless --seconds 3 --seed 1 --data-dir "$data/menu" --screenshot "$here/docs/menu.png" >/dev/null
"$game" --headless --seconds 22 --seed 7 --input "$here/docs/weave-input.jsonl" --data-dir "$data/game" \
  --screenshot "$here/docs/clump.png" >/dev/null
"$game" --headless --seconds 60 --seed 3 --input "$here/docs/weave-input.jsonl" --data-dir "$data/over" \
  --screenshot "$here/docs/game-over.png" >/dev/null
echo "Wrote docs/menu.png, docs/clump.png and docs/game-over.png"
