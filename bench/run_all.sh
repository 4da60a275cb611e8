#!/usr/bin/env bash
# Runs every benchmark in one go and prints one table of figures and ratios:
# load (our loader, the map-and-copy reference, lib3ds, assimp) on a large and
# a scene-sized generated file, peak memory of the large load, start-up to the
# first full frame against an empty data/ folder, frame times, and what a
# scene file costs: reading 10,000 lines at start-up, the idle step's look at
# it in a folder of 3,000 models, and drawing 10,000 placements of them.
#
#   bench/run_all.sh [BUILD_DIR] [RUNS]      (defaults: build-bench, 5)
#
# Needs hyperfine, Xvfb, python3 and /usr/bin/time; lib3ds_load and
# assimp_load are left out when their libraries were not found at build time.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-bench}" && pwd)
runs=${2:-5}
bin=$build/bench
work=$(mktemp -d)
source "$here/tests/support/xvfb.bash"
cleanup() {
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

"$bin/load_bench" --generate "$work/large.3ds" >/dev/null
"$bin/load_bench" --generate "$work/scene.3ds" --objects 2 --vertices 45000 --triangles 60000 >/dev/null

# Each command runs under /usr/bin/time, which appends its processor time
# (user + system) to a log per command; hyperfine measures the wall time.
timed() {  # name command...
    name=$1
    shift
    echo "/usr/bin/time -f '%U %S' -a -o $work/cpu_$name.log $*"
}

for file in large scene; do
    set -- -n ours "$(timed "${file}_ours" "$bin/load_bench" --only real "$work/$file.3ds")" \
        -n reference "$(timed "${file}_reference" "$bin/load_bench" --only reference "$work/$file.3ds")"
    if [ -x "$bin/lib3ds_load" ]; then
        set -- "$@" -n lib3ds "$(timed "${file}_lib3ds" "$bin/lib3ds_load" "$work/$file.3ds")"
    fi
    if [ -x "$bin/assimp_load" ]; then
        set -- "$@" -n assimp "$(timed "${file}_assimp" "$bin/assimp_load" "$work/$file.3ds")"
    fi
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/load_$file.json" "$@" >/dev/null
done
"$bin/load_bench" --only real "$work/large.3ds" | grep memory >"$work/memory.txt"
# In one process, the loader and the reference alternating.
"$bin/load_bench" --repeat "$runs" "$work/large.3ds" "$work/scene.3ds" | grep -v '^\[' >"$work/in_process.txt"

# Scene files. layout_with: the demo scene with a 10,000-line scene.txt placing
# its models; layout_without: the demo scene alone; layout_many: 3,000 small
# models with a 10,000-line scene.txt placing them.
for folder in layout_with layout_without; do
    mkdir -p "$work/$folder/data"
    cp "$build"/data/* "$work/$folder/data/"
done
"$bin/layout_bench" --write-scene "$work/layout_with/data/scene.txt" 10000 "$work/layout_with/data"
"$bin/layout_bench" --write-models "$work/layout_many/data" 3000
"$bin/layout_bench" --write-scene "$work/layout_many/data/scene.txt" 10000 "$work/layout_many/data"
"$bin/layout_bench" start --repeat $((4 * runs + 1)) "$work/layout_with" "$work/layout_without" >"$work/layout_start.txt"
(cd "$work/layout_many" && "$bin/layout_bench" look --repeat $((2 * runs + 1))) >"$work/layout_look.txt"
(cd "$work/layout_many" && "$bin/layout_bench" draw --rounds "$runs") >"$work/layout_draw.txt"
(cd "$work/layout_many" && LP_NUM_THREADS=0 "$bin/layout_bench" draw --rounds "$runs") >"$work/layout_draw_1.txt"

# The screenshot key at 1920 x 1080: the frame a press delays and the save beside it.
(cd "$work" && "$bin/screenshot_bench" --repeat $((2 * runs + 1))) >"$work/screenshot.txt"

# The screen for the start-up and frame benchmarks: Mesa's software renderer.
xvfb_start 1920x1080x24  # room for the frame benchmark's full-screen size
export LIBGL_ALWAYS_SOFTWARE=1

# Start-up: the viewer itself, ended by the preloaded library right after its
# second frame (the first that shows every model), with the demo scene and
# with an empty data/ folder.
mkdir -p "$work/empty/data"
shim=$bin/libdolmira_first_frame.so
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/startup.json" \
    -n scene "cd $build && FIRST_FRAME_LOG=$work/cpu_startup_scene.log LD_PRELOAD=$shim ./dolmira" \
    -n empty "cd $work/empty && FIRST_FRAME_LOG=$work/cpu_startup_empty.log LD_PRELOAD=$shim $build/dolmira" \
    >/dev/null

# Opening a model by its path against starting in a folder whose data/
# holds that model alone: the demo's land with its maps, to the second frame.
mkdir -p "$work/open_path" "$work/open_data/data"
cp "$build"/data/land.3ds "$build"/data/*.bmp "$build"/data/*.tga "$work/open_path/"
cp "$build"/data/land.3ds "$build"/data/*.bmp "$build"/data/*.tga "$work/open_data/data/"
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/opening.json" \
    -n path "cd $work/open_path && FIRST_FRAME_LOG=$work/cpu_opening_path.log LD_PRELOAD=$shim $build/dolmira land.3ds" \
    -n data "cd $work/open_data && FIRST_FRAME_LOG=$work/cpu_opening_data.log LD_PRELOAD=$shim $build/dolmira" \
    >/dev/null

# The same with a model shaped like an exported scene (256 objects, 40
# materials, smoothing groups, local axes, a keyframer section; 3.6 MB, no
# maps), named as the demo's land so that the classic start draws it too,
# by its path and in data/, and the empty data/ for the floor.
mkdir -p "$work/open_like_path" "$work/open_like_data/data"
"$bin/load_bench" --generate-scene-like "$work/open_like_path/land.3ds" >/dev/null
cp "$work/open_like_path/land.3ds" "$work/open_like_data/data/"
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/opening_like.json" \
    -n path "cd $work/open_like_path && FIRST_FRAME_LOG=$work/cpu_openlike_path.log LD_PRELOAD=$shim $build/dolmira land.3ds" \
    -n data "cd $work/open_like_data && FIRST_FRAME_LOG=$work/cpu_openlike_data.log LD_PRELOAD=$shim $build/dolmira" \
    -n empty "cd $work/empty && FIRST_FRAME_LOG=$work/cpu_openlike_empty.log LD_PRELOAD=$shim $build/dolmira" \
    >/dev/null

# What the scene file adds to start-up in the viewer itself: ended where it
# enters its main loop, right after reading the file, before any frame.
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/layout_startup.json" \
    -n with "cd $work/layout_with && FIRST_FRAME_STOP=loop FIRST_FRAME_LOG=$work/cpu_layoutstart_with.log LD_PRELOAD=$shim $build/dolmira" \
    -n without "cd $work/layout_without && FIRST_FRAME_STOP=loop FIRST_FRAME_LOG=$work/cpu_layoutstart_without.log LD_PRELOAD=$shim $build/dolmira" \
    >/dev/null

(cd "$build" && "$bin/frame_bench" --rounds "$runs") | grep -v '^\[' >"$work/frame.txt"
# The frame with the help panel (F1) or the status line (F2) shown, against
# without, in a window and at full screen.
(cd "$build" && "$bin/frame_bench" --rounds "$runs" --panels) | grep -v '^\[' >"$work/frame_panels_640.txt"
(cd "$build" && "$bin/frame_bench" --rounds "$runs" --panels --size 1920 1080 --frames 30) | grep -v '^\[' \
    >"$work/frame_panels_1080.txt"
# The demo scene's frame with and without the idle step's look at a scene
# file, in a data/ folder that also holds the 3,000 small models.
mkdir -p "$work/frame_look/data"
cp "$build"/data/* "$work/layout_many/data"/* "$work/frame_look/data/"
(cd "$work/frame_look" && "$bin/frame_bench" --rounds "$runs" --look) | grep -v '^\[' >"$work/frame_look.txt"

python3 "$here/bench/summarise.py" "$work"

# The modern maps: decoding 4096 x 4096 files against djpeg and pngtopnm, and
# the upload apart (its own table; left out when it was not built).
if [ -x "$bin/map_bench" ]; then
    echo
    (cd "$work" && "$bin/map_bench" --repeat "$runs") | grep -v "Texture '"
fi
