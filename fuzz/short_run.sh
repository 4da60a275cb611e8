#!/usr/bin/env bash
# One short fuzz run for the test command: fuzzes a copy of the seeds for a
# few seconds and fails on any finding (crash, sanitizer report, time-out,
# memory limit). Findings are kept below the work folder as crash-*,
# timeout-* or oom-* files; copy them into fuzz/regressions/<target>/.
# Usage: short_run.sh <fuzzer> <seed folder> <dictionary> <work folder> <seconds>
set -euo pipefail
fuzzer=$1 seeds=$2 dict=$3 work=$4 seconds=$5

rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$dict" -artifact_prefix="$work/findings/" "$work/corpus" "$seeds"
