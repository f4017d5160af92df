#!/usr/bin/env bash
# Makes the README's pictures again (docs/*.png) with the headless picture
# option at known seeds: the menu, a game in progress with a grown clump, the
# new-best and the game-over cards, the scores board, and a game on a
# portrait and a landscape phone. Builds first, like the other commands.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" Release "$here/build" >/dev/null
game="$here/build/app/zarnock"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --headless --seconds 3 --seed 1 --data-dir "$data/menu" --screenshot "$here/docs/menu.png" >/dev/null
"$game" --headless --seconds 22 --seed 7 --input "$here/docs/weave-input.jsonl" --data-dir "$data/game" \
  --screenshot "$here/docs/clump.png" >/dev/null
# One player's games in one data folder: the first is a new best, the second
# falls short of it, a few more fill the board, which the menu then shows
# (docs/scores-click-input.jsonl clicks SCORES).
"$game" --headless --seconds 60 --seed 3 --input "$here/docs/weave-input.jsonl" --data-dir "$data/over" \
  --screenshot "$here/docs/new-best.png" >/dev/null
"$game" --headless --seconds 60 --seed 1 --input "$here/docs/weave-input.jsonl" --data-dir "$data/over" \
  --screenshot "$here/docs/game-over.png" >/dev/null
for seed in 7 11 13 17 19 23; do
  "$game" --headless --seconds 60 --seed "$seed" --input "$here/docs/weave-input.jsonl" --data-dir "$data/over" >/dev/null
done
"$game" --headless --seconds 2.5 --input "$here/docs/scores-click-input.jsonl" --data-dir "$data/over" \
  --screenshot "$here/docs/scores.png" >/dev/null
# Phones: the touch form (--touch). Upright, the menu, and a game asking to
# turn the phone (docs/touch-portrait-input.jsonl taps PLAY); on its side,
# a game steered by holding the on-screen buttons (docs/touch-landscape-input.jsonl:
# the weave above as taps and holds at the buttons).
"$game" --headless --touch --size 390x844 --seconds 3 --seed 1 --data-dir "$data/portrait-menu" \
  --screenshot "$here/docs/phone-portrait-menu.png" >/dev/null
"$game" --headless --touch --size 390x844 --seconds 3 --seed 7 --input "$here/docs/touch-portrait-input.jsonl" \
  --data-dir "$data/portrait" --screenshot "$here/docs/phone-portrait.png" >/dev/null
"$game" --headless --touch --size 844x390 --seconds 22 --seed 7 --input "$here/docs/touch-landscape-input.jsonl" \
  --data-dir "$data/landscape" --screenshot "$here/docs/phone-landscape.png" >/dev/null
echo "Wrote docs/menu.png, docs/clump.png, docs/new-best.png, docs/game-over.png, docs/scores.png," \
  "docs/phone-portrait-menu.png, docs/phone-portrait.png and docs/phone-landscape.png"
