#!/usr/bin/env bash
# Runs a command on a private Xvfb display, started here and ended with it.
# Usage: tests/support/with_xvfb.sh command [arguments...]
set -euo pipefail
folder=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$folder"' EXIT
for _ in $(seq 200); do
    [ -s "$folder/display" ] && break
    sleep 0.1
done
[ -s "$folder/display" ] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=":$(head -n1 "$folder/display")" "$@"
