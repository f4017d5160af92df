#!/usr/bin/env bash
# The browser build's tests (after scripts/test.sh and scripts/web.sh --build-only):
#  1. the node build plays headless seeds 1, 3, 7 for 60 s with
#     docs/weave-input.jsonl: the same summary line and kvs.dat as native;
#     the float text of the wasm build gives the native bytes;
#  2. the page in Debian's chromium as a phone (tests/web/browser.mjs), and
#     a phone's game against scripts/serve.sh reaching the online board
#     verified, its recording watched again (tests/web/scores.mjs).
# Usage: tests/web/run.sh [node|browser]   (default: both)
# ZARNOCK_WEB_BUILD is the web build folder (default build-web), ZARNOCK_NATIVE
# the native binary (default build/app/zarnock).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
web=${ZARNOCK_WEB_BUILD:-$here/build-web}
native=${ZARNOCK_NATIVE:-$here/build/app/zarnock}
which=${1:-all}
case "$which" in all|node|browser) ;; *) echo "usage: tests/web/run.sh [node|browser]" >&2; exit 2 ;; esac
for f in "$native" "$web/app/zarnock-node.js" "$web/app/zarnock.html"; do
  [ -e "$f" ] || { echo "web tests: missing $f (run scripts/test.sh and scripts/web.sh --build-only)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

if [ "$which" != browser ]; then
  echo "node: the wasm build against the native one"
  if out=$(node "$web/app/zarnock-float-check.js"); then echo "  ok: $out"; else echo "  FAILED $out"; failed=1; fi
  for seed in 1 3 7; do
    args=(--headless --seed "$seed" --seconds 60 --input "$here/docs/weave-input.jsonl")
    want=$("$native" "${args[@]}" --data-dir "$work/native-$seed")
    got=$(node "$web/app/zarnock-node.js" "${args[@]}" --data-dir "$work/wasm-$seed")
    if [ "$got" != "$want" ]; then
      echo "  FAILED seed $seed: summary differs"; echo "    native: $want"; echo "    wasm:   $got"; failed=1
    elif ! cmp -s "$work/native-$seed/kvs.dat" "$work/wasm-$seed/kvs.dat"; then
      echo "  FAILED seed $seed: kvs.dat differs"; failed=1
    else
      echo "  ok: seed $seed: same summary and kvs.dat ($want)"
    fi
  done
fi

if [ "$which" != node ]; then
  echo "browser: the page in chromium"
  command -v chromium >/dev/null || {
    echo "Installing: chromium"
    sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq chromium >/dev/null
  }
  # npm packages from the lock file, installed again only when it changes.
  deps=$here/tests/web
  if ! cmp -s "$deps/package-lock.json" "$deps/node_modules/.zarnock-lock" 2>/dev/null; then
    (cd "$deps" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    cp "$deps/package-lock.json" "$deps/node_modules/.zarnock-lock"
  fi
  node "$deps/browser.mjs" --site "$web/app" --out "$web" --chromium "$(command -v chromium)" || failed=1
  # The online scores end to end: a phone's game against scripts/serve.sh.
  if [ -x "$here/build/scores/zarnock-scores" ]; then
    node "$deps/scores.mjs" --root "$here" --native "$native" --chromium "$(command -v chromium)" || failed=1
  fi
fi
exit $failed
