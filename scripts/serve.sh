#!/usr/bin/env bash
# The whole thing on one machine: builds the game, the scores service and the
# browser game, then starts the service on SQLite and serves the browser game
# from it, on 127.0.0.1 only.
#
#   scripts/serve.sh [--port N] [--db FILE] [--no-web]
#
#   --port N   answer on 127.0.0.1:N (default 8080; 0 picks a free one): the game
#              at /, the API at /v1/...
#   --db FILE  the SQLite file (default zarnock-scores.db in the data folder,
#              $XDG_DATA_HOME/zarnock or ~/.local/share/zarnock)
#   --no-web   the API alone, without building the browser game
# Any other option after -- goes to zarnock-scores (see zarnock-scores --help).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
port=8080
db=""
web=1
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --db) db=${2:?--db needs a file}; shift 2 ;;
    --no-web) web=0; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "serve.sh: --port needs a number, got '$port'" >&2; exit 2 ;; esac
if [ -z "$db" ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/zarnock
  mkdir -p "$data"
  db=$data/zarnock-scores.db
fi

# The native build holds the service and the game that replays each game.
"$here/scripts/setup.sh" Release "$here/build"
scores=$here/build/scores/zarnock-scores
if [ ! -x "$scores" ]; then
  echo "serve.sh: zarnock-scores was not built (its packages are missing?)" >&2
  exit 1
fi
args=(--db "$db" --listen "127.0.0.1:$port")
if [ $web -eq 1 ]; then
  "$here/scripts/web.sh" --build-only
  args+=(--static "$here/build-web/app")
  [ "$port" != 0 ] && echo "serve.sh: the game is at http://127.0.0.1:$port/zarnock.html"
fi
exec "$scores" "${args[@]}" "${extra[@]}"
