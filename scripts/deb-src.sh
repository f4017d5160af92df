#!/usr/bin/env bash
# Makes Debian's source packages reachable for apt-get source: deb-src lines
# next to the deb ones, once (nothing happens when they are there already).
# Used by the scripts that build dependencies from Debian's sources
# (scripts/box2d.sh, scripts/web.sh). Progress goes to stderr.
set -euo pipefail
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
if apt-get source --print-uris -qq box2d >/dev/null 2>&1; then exit 0; fi
f=/etc/apt/sources.list.d/debian.sources
if [ -f "$f" ] && grep -q '^Types: deb$' "$f"; then
  $sudo_cmd sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
elif [ -f /etc/apt/sources.list ]; then
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo_cmd tee /etc/apt/sources.list.d/zarnock-src.list >/dev/null
fi
$sudo_cmd apt-get update -qq >&2
