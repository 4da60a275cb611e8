#!/usr/bin/env bash
# Cross-builds the libraries and their tests for 64-bit Windows with mingw-w64
# (cmake/mingw-w64-x86_64.cmake) and runs the tests under Wine, in a fresh
# Wine prefix and with an Xvfb display for the tests that need GL.
# Usage: scripts/wine-tests.sh [build-folder]     (default: build-win)
# Exits 77, the "skipped" status, when mingw-w64, Wine or Xvfb is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-win}")
jobs=${DOLMIRA_JOBS:-2}

for tool in x86_64-w64-mingw32-g++-posix wine wineserver Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/setup.sh test installs it)"
        exit 77
    fi
done

prefix=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-wine.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
display_file=$prefix.display
cleanup() {
    wineserver -k 2>/dev/null || true  # the server of this prefix only
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$prefix" "$display_file"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

# The demo scene is written at build time by a Windows program, so Wine is
# needed from the build on. Starting it once first makes the prefix.
started=$(date +%s)
wineboot -i >/dev/null 2>&1 || wine cmd /c exit >/dev/null 2>&1 || true
echo "== Wine prefix ready in $(( $(date +%s) - started )) s"

# Debug: mingw's GCC 12 at -O3 warns falsely (array-bounds) inside
# std::vector, and warnings are errors here.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Debug -DDOLMIRA_BENCH=OFF -DDOLMIRA_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$jobs"
echo "== tests under Wine ($DISPLAY)"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
