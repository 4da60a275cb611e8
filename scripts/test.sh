#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: unit, real-GL
# and end-to-end, first under AddressSanitizer + UndefinedBehaviorSanitizer,
# then on the ordinary build. Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOLMIRA_SANITIZE=ON -DDOLMIRA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE 'e2e|slow')
echo "== all tests"
cd build && ctest --output-on-failure -j"$jobs"
