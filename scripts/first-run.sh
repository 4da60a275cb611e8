#!/usr/bin/env bash
# The test command as on a machine that has never run it. First removes what
# earlier runs left and a new machine lacks: this checkout's build folders,
# freeglut built for mingw-w64 (scripts/mingw-freeglut.sh's cache) and the
# Wine prefixes that the Windows build and its tests make; then runs
# scripts/test.sh, which builds all of that again, with ccache's objects of
# earlier builds left unused (a new machine has none). Installed packages stay.
# Usage: scripts/first-run.sh      (best in a fresh clone: see the README)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/dolmira

echo "== first run: removing $root/build*, $cache and ${TMPDIR:-/tmp}/dolmira-wine.*"
rm -rf "$root"/build "$root"/build-sanitize "$root"/build-win "$cache"
rm -rf "${TMPDIR:-/tmp}"/dolmira-wine.*
export CCACHE_DISABLE=1
exec bash "$root/scripts/test.sh"
