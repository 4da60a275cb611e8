#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test. Two builds:
#  - build-sanitize: clang with AddressSanitizer + UndefinedBehaviorSanitizer;
#    the unit and real-GL tests, then the fuzz targets' replays of saved
#    inputs and a short fuzz run of each target;
#  - build: the ordinary optimised build; every test again, plus the
#    end-to-end tests under Xvfb, the Linux package unpacked and run, the
#    resource bounds and a valgrind start-up; and the Windows build
#    (build/win, cross-compiled) with its unit tests, end-to-end tests and
#    zip under Wine.
# Prints the time of each phase as it ends, and all of them before the last
# one, whose time ctest gives; ends with ctest's summary of the second run.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_started=$(date +%s)
phase_times=()
# Ends the phase that began when the last one ended (or at the start).
phase_done() {
    local now
    now=$(date +%s)
    phase_times+=("$1 $((now - phase_started)) s")
    echo "== $1: $((now - phase_started)) s"
    phase_started=$now
}

scripts/setup.sh test
phase_done set-up
# ccache (CMakeLists.txt) keys objects by paths relative to the checkout, so
# a second clone or a removed build folder reuses what was compiled before.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDOLMIRA_SANITIZE=ON -DDOLMIRA_TESTS=ON \
    -DDOLMIRA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
phase_done "sanitizer build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDOLMIRA_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
phase_done "build"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== unit and real-GL tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build-sanitize && ctest --output-on-failure -j"$jobs" -LE 'e2e|slow|fuzz')
phase_done "sanitizer tests"
echo "== fuzz targets: saved inputs, then a short run each"
(cd build-sanitize && ctest --output-on-failure -j"$jobs" -L fuzz)
phase_done "fuzz"
# The Windows build (wine_build) and its tests under Wine run in this phase,
# beside the Linux tests; ctest gives each test's time, and the phase's at
# its end ("Total Test time").
echo "== times of the phases before the last:"
printf '==   %s\n' "${phase_times[@]}"
echo "== all tests"
cd build && ctest --output-on-failure -j"$jobs"
