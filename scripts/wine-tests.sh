#!/usr/bin/env bash
# Cross-builds Dolmira for 64-bit Windows with mingw-w64
# (cmake/mingw-w64-x86_64.cmake): dolmira.exe with the demo scene, the tests
# and the package; then runs the tests under Wine, in a fresh Wine prefix and
# with an Xvfb display for the tests that need GL (the end-to-end tests start
# an Xvfb of their own for each run of the viewer).
# Usage: scripts/wine-tests.sh [--build-only|--no-build] [build-folder [ctest options...]]
#        (default folder: build-win; ctest options pick tests, e.g. -R e2e_test_scene)
# Exits 77, the "skipped" status, when mingw-w64, Wine or Xvfb is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_step=yes test_step=yes
case "${1:-}" in
    --build-only) test_step=; shift ;;
    --no-build) build_step=; shift ;;
esac
build=$(realpath -m "${1:-$root/build-win}")
[ $# -gt 0 ] && shift
jobs=${DOLMIRA_JOBS:-2}

for tool in x86_64-w64-mingw32-g++-posix wine wineserver Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/setup.sh test installs it)"
        exit 77
    fi
done

source "$root/tests/support/xvfb.bash"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-wine.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true  # the server of this prefix only
    xvfb_stop
    rm -rf "$prefix"
}
trap cleanup EXIT

# The prefix's desktop process (explorer.exe, started by wineboot below) runs
# on this display, and Wine bounds window sizes and full screen by its size
# even for programs on other displays: as large as the screen the end-to-end
# tests give the viewer (tests/e2e/harness.py). xvfb_start sets DISPLAY.
xvfb_start 1280x1024x24 || exit 1

# The demo scene is written at build time by a Windows program, so Wine is
# needed from the build on. Starting it once first makes the prefix.
started=$(date +%s)
wineboot -i >/dev/null 2>&1 || wine cmd /c exit >/dev/null 2>&1 || true
# No window manager runs on an Xvfb display: Wine then draws each window's
# frame itself, as Windows does, around the client area.
# A prefix just made may not take the setting at once (seen when another
# prefix's programs start at the same time): asked again, and said when not.
for try in 1 2 3 4 5; do
    if wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >"$prefix/reg.log" 2>&1; then
        break
    fi
    if [ "$try" = 5 ]; then
        echo "Wine did not take the window-frame setting:"
        cat "$prefix/reg.log"
        exit 1
    fi
    sleep 1
done
echo "== Wine prefix ready in $(( $(date +%s) - started )) s"

if [ -n "$build_step" ]; then
    # -O2: mingw's GCC 12 at -O3 warns falsely (array-bounds) inside
    # std::vector, and warnings are errors here. No debug information: nothing
    # reads it under Wine, and writing and linking it is a good part of the
    # build's time.
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
          -DDOLMIRA_BENCH=OFF -DDOLMIRA_FUZZ=OFF >/dev/null
    cmake --build "$build" -j"$jobs"
fi
if [ -n "$test_step" ]; then
    echo "== tests under Wine ($DISPLAY)"
    ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" "$@"
fi
