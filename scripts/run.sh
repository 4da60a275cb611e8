#!/usr/bin/env bash
# Builds Dolmira in Release and starts it in build/, beside its generated
# data/ folder. Without a display it runs under Xvfb for a few seconds and
# saves a screenshot of the window instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDOLMIRA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec ./dolmira "$@"
fi

echo "No display found: running the viewer under Xvfb for a few seconds."
source ../tests/support/xvfb.bash
trap xvfb_stop EXIT
xvfb_start 1280x1024x24
./dolmira "$@" &
viewer=$!
window=$(timeout 20 xdotool search --sync --name '^Dolmira$' | head -n 1)
sleep 4
shot=$PWD/dolmira-screenshot.png
import -window "$window" "$shot"
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true
echo "Screenshot of the window: $shot"
