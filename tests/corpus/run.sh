#!/usr/bin/env bash
# The same game on every build: a corpus of game recordings, made by the
# native build (gcc, Release) and by the browser build in chromium (a phone
# and a desktop game, tests/corpus/browser.mjs, where chromium and the web
# tests' packages are installed: tests/web/run.sh installs them), replays to
# the recorded summaries on every build at hand: the
# native one, the clang build of scripts/sanitize.sh (build-asan/) and the
# node build of the browser game (build-web/). A build that is missing is
# named and skipped; ZARNOCK_CORPUS_BUILDS=all makes a missing build fail.
#
# Usage: tests/corpus/run.sh [extra recordings...]
#   ZARNOCK_NATIVE, ZARNOCK_CLANG, ZARNOCK_NODE: the builds' programs
#   ZARNOCK_CORPUS_OUT: keep the corpus in this folder (default: a temporary one)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
native=${ZARNOCK_NATIVE:-$here/build/app/zarnock}
clang=${ZARNOCK_CLANG:-$here/build-asan/app/zarnock}
node_build=${ZARNOCK_NODE:-$here/build-web/app/zarnock-node.js}
[ -x "$native" ] || { echo "corpus: no native build at $native (run scripts/test.sh)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${ZARNOCK_CORPUS_OUT:-$work/corpus}
mkdir -p "$corpus"
docs=$here/docs

failed=0
missing() {
  echo "  skipped $1: $2"
  if [ "${ZARNOCK_CORPUS_BUILDS:-}" = all ]; then failed=1; fi
}

# Splits a run's recording file into one file per game: NAME-1.jsonl, ...
split_games() {
  awk -v base="$2" '/^\{"recording":/ { n++; file = sprintf("%s-%d.jsonl", base, n) } n { print > file }' "$1"
}

# The native games: seeds, frame rates, screens and the touch form, games
# begun from the menu and after earlier games.
echo "corpus: native games"
i=0
while read -r name args; do
  [ -n "$name" ] || continue
  i=$((i + 1))
  # shellcheck disable=SC2086
  "$native" --headless $args --data-dir "$work/data-$name" --record "$work/$name.jsonl" >/dev/null
  split_games "$work/$name.jsonl" "$corpus/native-$name"
done <<LIST
weave-s1 --seed 1 --seconds 60 --input $docs/weave-input.jsonl
weave-s3-144fps --seed 3 --fps 144 --seconds 45 --input $docs/weave-input.jsonl
weave-s7-30fps-tall --seed 7 --fps 30 --size 720x1280 --seconds 50 --input $docs/weave-input.jsonl
touch-s11 --seed 11 --touch --size 390x844 --seconds 40 --input $docs/touch-portrait-input.jsonl
steered-s5 --seed 5 --seconds 150 --input $here/tests/fixtures/reference/steered-input.jsonl
LIST
for extra in "$@"; do cp "$extra" "$corpus/"; done
browser_games=""
if [ -f "$here/build-web/app/zarnock.html" ] && command -v chromium >/dev/null && [ -d "$here/tests/web/node_modules/playwright-core" ]; then
  echo "corpus: browser games (chromium)"
  if node "$here/tests/corpus/browser.mjs" --site "$here/build-web/app" --out "$corpus" --chromium "$(command -v chromium)"; then
    browser_games=yes
  else
    echo "  FAILED: the browser build's games"; browser_failed=1
  fi
fi
games=("$corpus"/*.jsonl)
echo "  ${#games[@]} games"

replay_all() {  # NAME PROGRAM...
  local name=$1; shift
  local bad=0
  for g in "${games[@]}"; do
    local want got
    want=$(tail -n 1 "$g" | sed -e 's/^{"end":[0-9]*,"summary"://' -e 's/}$//')
    if ! got=$("$@" --headless --replay "$g" 2>"$work/err"); then
      echo "  FAILED $name: $(basename "$g") does not replay: $(head -c 300 "$work/err")"; bad=1; continue
    fi
    if [ "$got" != "$want" ]; then
      echo "  FAILED $name: $(basename "$g")"; echo "    recorded: $want"; echo "    replayed: $got"; bad=1
    fi
  done
  if [ $bad = 0 ]; then echo "  ok: $name: every game ends with its recorded summary"; else failed=1; fi
}


[ -n "$browser_games" ] || [ -n "${browser_failed:-}" ] || missing "browser games" "no browser build, chromium or web test packages (scripts/web.sh --build-only, tests/web/run.sh)"
[ -z "${browser_failed:-}" ] || failed=1
echo "corpus: replays"
replay_all "native (gcc)" "$native"
if [ -x "$clang" ]; then
  # The sanitizer build is clang: leaks are its suite's business, not this one's.
  ASAN_OPTIONS=detect_leaks=0 replay_all "clang ($(basename "$(dirname "$(dirname "$clang")")"))" "$clang"
else
  missing clang "no clang build at $clang (scripts/sanitize.sh --build-only)"
fi
if [ -f "$node_build" ] && command -v node >/dev/null; then
  replay_all "node (wasm)" node "$node_build"
else
  missing node "no node build at $node_build (scripts/web.sh --build-only)"
fi
exit $failed
