#!/usr/bin/env bash
# What `dolmira --output` costs, start to written PNG, with no display, and
# what Debian's f3d takes for the same picture (`f3d --output`) in the same
# run, the two taking turns run by run. Files: a model shaped like an
# exported scene (3.6 MB, 146,000 triangles; load_bench --generate-scene-like),
# a scene-sized grid (3.5 MB, 131,000 triangles), the largest real-world model
# at hand (Debian's stormbaancoureur-data or gl-117-data, when installed), all
# at 640 x 480; then ours alone on the thumbnail (256 x 192) of the large
# grid (88 MB, 2.9 M triangles), which a file manager's thumbnailer must get
# within 10 s. Each command runs RUNS times after one warm-up; printed are
# the median and range of the wall time and the median processor time (user +
# system, /usr/bin/time).
#
# f3d 1.3 (Debian 12) draws through an X window even for --output: without a
# display it crashes. It runs under an Xvfb of this script's own; the X
# server's processor time during f3d's runs is printed beside its own
# (llvmpipe draws in f3d's process, the server only holds the window).
#
#   bench/output_bench.sh [BUILD_DIR] [RUNS]      (defaults: build, 10)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
work=$(mktemp -d)
source "$here/tests/support/xvfb.bash"
cleanup() {
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/load_bench" --generate-scene-like "$work/scene-like.3ds" >/dev/null
"$build/bench/load_bench" --generate "$work/scene.3ds" --objects 2 --vertices 54000 --triangles 65535 >/dev/null
"$build/bench/load_bench" --generate "$work/large.3ds" --objects 45 >/dev/null
real=$(find /usr/share/games/stormbaancoureur /usr/share/games/gl-117 -iname '*.3ds' -printf '%s %p\n' 2>/dev/null |
    sort -n | tail -1 | cut -d' ' -f2-)

peer=
if command -v f3d >/dev/null; then
    xvfb_start 1280x1024x24
    peer=$(f3d --version 2>/dev/null | head -1)
fi

ticks=$(getconf CLK_TCK)
serverTicks() {  # the Xvfb's user + system clock ticks so far
    awk '{ print $14 + $15 }' "/proc/$xvfb_pid/stat"
}

# Runs the command once under /usr/bin/time; appends its wall and processor
# milliseconds to the named lists.
once() {  # walls cpus command...
    local -n walls_=$1 cpus_=$2
    shift 2
    local began ended
    began=$(date +%s%N)
    /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" >/dev/null 2>&1
    ended=$(date +%s%N)
    walls_+=($(((ended - began) / 1000000)))
    cpus_+=($(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu"))
}

report() {  # label file walls cpus [extra]
    python3 - "$1" "$(stat -c %s "$2")" "$3" "$4" "${5:-}" <<'PY'
import statistics, sys
label, size, walls, cpus, extra = sys.argv[1], int(sys.argv[2]), list(map(int, sys.argv[3].split())), list(map(int, sys.argv[4].split())), sys.argv[5]
print("%-36s %6.2f MB  wall %5d ms (%d-%d)  cpu %5d ms%s" % (label, size / 1e6, statistics.median(walls), min(walls),
                                                             max(walls), statistics.median(cpus), extra))
PY
}

ratio() {  # label ours-walls ours-cpus peer-walls peer-cpus
    python3 - "$@" <<'PY'
import statistics, sys
m = [statistics.median(map(int, a.split())) for a in sys.argv[2:]]
print("%-36s wall %.2f x, cpu %.2f x" % (sys.argv[1], m[2] / m[0], m[3] / m[1]))
PY
}

compare() {  # label file
    local label=$1 file=$2 ow=() oc=() pw=() pc=() serverBefore serverAfter
    env -u DISPLAY "$build/dolmira" --output "$work/ours.png" "$file" >/dev/null  # warm-ups
    [ -z "$peer" ] || f3d --dry-run --resolution 640,480 --output "$work/f3d.png" "$file" >/dev/null 2>&1
    serverBefore=$([ -z "$peer" ] || serverTicks)
    for _ in $(seq "$runs"); do
        once ow oc env -u DISPLAY "$build/dolmira" --output "$work/ours.png" --size 640x480 "$file"
        [ -z "$peer" ] || once pw pc f3d --dry-run --resolution 640,480 --output "$work/f3d.png" "$file"
    done
    report "$label: dolmira" "$file" "${ow[*]}" "${oc[*]}"
    [ -n "$peer" ] || return 0
    serverAfter=$(serverTicks)
    report "$label: f3d" "$file" "${pw[*]}" "${pc[*]}" \
        "  (+ X server $(((serverAfter - serverBefore) * 1000 / ticks / runs)) ms a run)"
    ratio "$label: f3d / dolmira" "${ow[*]}" "${oc[*]}" "${pw[*]}" "${pc[*]}"
}

[ -z "$peer" ] && echo "f3d not installed: dolmira alone" || echo "peer: $peer, under Xvfb ($DISPLAY)"
compare "scene-like, 640x480" "$work/scene-like.3ds"
compare "scene-sized grid, 640x480" "$work/scene.3ds"
[ -z "$real" ] || compare "$(basename "$real"), 640x480" "$real"

large_walls=() large_cpus=()
env -u DISPLAY "$build/dolmira" --output "$work/ours.png" --size 256 "$work/large.3ds" >/dev/null
for _ in $(seq "$runs"); do
    once large_walls large_cpus env -u DISPLAY "$build/dolmira" --output "$work/ours.png" --size 256 "$work/large.3ds"
done
report "large grid, thumbnail 256: dolmira" "$work/large.3ds" "${large_walls[*]}" "${large_cpus[*]}"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
