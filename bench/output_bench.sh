#!/usr/bin/env bash
# What `dolmira --output` costs, start to written PNG, with no display: a
# scene-sized generated model (3.5 MB, 131,000 triangles) at 640 x 480, and
# the thumbnail (256 x 192) of a large one (88 MB, 2.9 M triangles), which a
# file manager's thumbnailer must get within 10 s. Runs each RUNS times after
# one warm-up and prints the median and range of the wall time, and the
# median processor time (user + system) from /usr/bin/time.
#
#   bench/output_bench.sh [BUILD_DIR] [RUNS]      (defaults: build, 10)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/load_bench" --generate "$work/scene.3ds" --objects 2 --vertices 54000 --triangles 65535 >/dev/null
"$build/bench/load_bench" --generate "$work/large.3ds" --objects 45 >/dev/null

measure() {  # label size file
    local label=$1 size=$2 file=$3 walls=() cpus=()
    env -u DISPLAY "$build/dolmira" --output "$work/out.png" --size "$size" "$file" >/dev/null  # warm-up
    for _ in $(seq "$runs"); do
        local began ended
        began=$(date +%s%N)
        /usr/bin/time -f '%U %S' -o "$work/cpu" env -u DISPLAY "$build/dolmira" --output "$work/out.png" \
            --size "$size" "$file" >/dev/null
        ended=$(date +%s%N)
        walls+=($(( (ended - began) / 1000000 )))
        cpus+=($(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu"))
    done
    python3 - "$label" "$(stat -c %s "$file")" "${walls[*]}" "${cpus[*]}" <<'PY'
import statistics, sys
label, size, walls, cpus = sys.argv[1], int(sys.argv[2]), list(map(int, sys.argv[3].split())), list(map(int, sys.argv[4].split()))
print("%-28s %6.1f MB  wall %5d ms (%d-%d)  cpu %5d ms" % (label, size / 1e6, statistics.median(walls), min(walls),
                                                         max(walls), statistics.median(cpus)))
PY
}

measure "scene-sized, 640x480" 640x480 "$work/scene.3ds"
measure "large, thumbnail 256" 256 "$work/large.3ds"
