#!/usr/bin/env bash
# Start to first picture of a model opened by path, against the classic start
# with the same file alone in data/ and against f3d on the same file, each
# run in turn (one of each, RUNS times) so that the machine's load falls on
# all alike. Wall time, processor time (user + system, all threads) and peak
# resident memory (/usr/bin/time) per run; medians and ranges printed. On a
# shared machine the processor time is the steadier figure.
#
#   window, by path   dolmira FILE, libdolmira_first_frame.so ending it at the
#                     first swap (the modern reading draws every model there)
#   window, data/     dolmira in a folder whose data/ holds FILE alone and a
#                     scene.txt placing it at the origin, ended at the second
#                     swap (the first shows nothing: the lists are recorded)
#   picture, by path  dolmira --output at 640 x 480 (OSMesa, no window)
#   f3d picture       f3d --output at 640 x 480 (it needs the X display)
#
# Two models: the large generated one with smoothing groups (load_bench
# --generate --smoothing: 40 grids, 89 MB, 2.6 M triangles, each face in a
# group, as a modelling tool writes a terrain) and a real-world-shaped one
# (load_bench --generate-scene-like: 256 tubes with smoothing groups and a
# keyframer, 3.6 MB), the latter without f3d.
# Needs an X display (tests/support/with_xvfb.sh bench/open_bench.sh).
#
#   bench/open_bench.sh [BUILD_DIR] [RUNS]      (defaults: build, 7)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shim=$build/bench/libdolmira_first_frame.so
[ -f "$shim" ] || shim=$build/libdolmira_first_frame.so

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/load_bench" --generate "$work/large.3ds" --smoothing >/dev/null
"$build/bench/load_bench" --generate-scene-like "$work/scene.3ds" >/dev/null

# One run: label, then the command; appends "label wall_ms peak_kb cpu_ms".
run() {
    local label=$1
    shift
    local began ended
    began=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/mem" "$@" >/dev/null 2>&1 || echo "$label: exit $?" >&2
    ended=$(date +%s%N)
    echo "$label $(( (ended - began) / 1000000 )) $(tail -1 "$work/mem" | awk '{ printf "%d %d", $1, ($2 + $3) * 1000 }')" \
        >>"$work/runs"
}

bench_model() {  # name file with_f3d
    local name=$1 file=$2 with_f3d=$3
    mkdir -p "$work/$name/data"
    cp "$file" "$work/$name/data/"
    echo "place $(basename "$file" .3ds) 0 0 0" >"$work/$name/data/scene.txt"
    : >"$work/runs"
    for i in $(seq 0 "$runs"); do  # run 0 is the warm-up, dropped
        run "$i:window,by-path" env FIRST_FRAME_SWAPS=1 LD_PRELOAD="$shim" "$build/dolmira" "$file"
        run "$i:window,data/" sh -c "cd '$work/$name' && LD_PRELOAD='$shim' exec '$build/dolmira'"
        run "$i:picture,by-path" env -u DISPLAY "$build/dolmira" --output "$work/out.png" --size 640x480 "$file"
        if [ "$with_f3d" = yes ]; then
            run "$i:f3d-picture" f3d --output "$work/f3d.png" --resolution 640,480 "$file"
        fi
    done
    echo "$name: $(stat -c %s "$file") bytes; load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
    python3 - "$work/runs" <<'PY'
import collections, statistics, sys
walls, mems, cpus = collections.OrderedDict(), collections.OrderedDict(), collections.OrderedDict()
for line in open(sys.argv[1]):
    key, wall, mem, cpu = line.split()
    run, label = key.split(":", 1)
    if run == "0":
        continue
    walls.setdefault(label, []).append(int(wall))
    mems.setdefault(label, []).append(int(mem))
    cpus.setdefault(label, []).append(int(cpu))
for label in walls:
    w = walls[label]
    print("  %-18s wall %6d ms (%d-%d)  processor %6d ms  peak memory %6.0f MB" %
          (label, statistics.median(w), min(w), max(w), statistics.median(cpus[label]),
           statistics.median(mems[label]) / 1024))
for name, table in (("wall", walls), ("processor", cpus)):
    m = {label: statistics.median(v) for label, v in table.items()}
    if "f3d-picture" in m:
        print("  %s: f3d picture / picture by path %.2fx; f3d picture / window by path %.2fx" %
              (name, m["f3d-picture"] / m["picture,by-path"], m["f3d-picture"] / m["window,by-path"]))
    print("  %s: window by path / window with data/ %.2fx" % (name, m["window,by-path"] / m["window,data/"]))
PY
}

bench_model large "$work/large.3ds" yes
bench_model scene-like "$work/scene.3ds" no
