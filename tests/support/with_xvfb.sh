#!/usr/bin/env bash
# Runs a command on a private Xvfb display (1280x1024x24), started here and
# ended with it (tests/support/xvfb.bash). Exits with the command's status,
# or 1 when Xvfb does not start.
# Usage: tests/support/with_xvfb.sh command [arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
trap xvfb_stop EXIT
xvfb_start 1280x1024x24 || exit 1
"$@"
