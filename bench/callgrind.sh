#!/bin/sh
# Instruction counts of the load programs under callgrind: steady on a busy
# machine where times are not. Loads the scene-sized file with all four
# programs and the large file with ours, the reference and lib3ds (assimp
# on the large file takes many minutes under callgrind; add it with --all).
# Then the scene file: ActiveLayout::start on 10,000 place lines over the demo
# scene's models, and a frame of 10,000 placements over 3,000 small models
# drawn each way layout_bench draws it, with Mesa rasterising in the calling
# thread (LP_NUM_THREADS=0) so that its work is counted too.
#
#   bench/callgrind.sh [BUILD_DIR] [--all]
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-bench}" && pwd)
all=${2:-}
bin=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$bin/load_bench" --generate "$work/large.3ds" >/dev/null
"$bin/load_bench" --generate "$work/scene.3ds" --objects 2 --vertices 45000 --triangles 60000 >/dev/null

count() {  # name file command...
    name=$1
    file=$2
    shift 2
    if [ ! -x "$1" ]; then return; fi
    valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" "$@" "$work/$file.3ds" >/dev/null 2>&1
    instructions=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/$name.out" | head -1)
    printf '  %-10s %-6s %15s instructions\n' "$name" "$file" "$instructions"
}

echo "callgrind, whole process (our load_bench includes its OSMesa context set-up):"
for file in scene large; do
    count ours $file "$bin/load_bench" --only real
    count reference $file "$bin/load_bench" --only reference
    count lib3ds $file "$bin/lib3ds_load"
    if [ $file = scene ] || [ "$all" = --all ]; then count assimp $file "$bin/assimp_load"; fi
done

# The scene file. Collection is on only inside the function named, so the
# loading of the models and the recording of their display lists are left out.
mkdir -p "$work/with/data" "$work/without/data"
cp "$build"/data/* "$work/with/data/"
cp "$build"/data/* "$work/without/data/"
"$bin/layout_bench" --write-scene "$work/with/data/scene.txt" 10000 "$work/with/data"
valgrind --tool=callgrind --collect-atstart=no --toggle-collect='ActiveLayout::start*' \
    --callgrind-out-file="$work/start.out" "$bin/layout_bench" start --repeat 1 "$work/with" "$work/without" >/dev/null 2>&1
instructions=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/start.out" | head -1)
echo "callgrind, ActiveLayout::start on 10,000 place lines, with the file and without it, together:"
printf '  %15s instructions\n' "$instructions"

"$bin/layout_bench" --write-models "$work/many/data" 3000
"$bin/layout_bench" --write-scene "$work/many/data/scene.txt" 10000 "$work/many/data"
frames=2
echo "callgrind, a frame of 10,000 placements over 3,000 models, per frame:"
for path in 0 1 2 3 4 5 6 7 8; do
    name=$(cd "$work/many" && LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no \
        --toggle-collect='*countedFrames*' --callgrind-out-file="$work/draw_$path.out" \
        "$bin/layout_bench" draw --only $path --frames $frames 2>/dev/null | sed -n 's/^layout draw: [0-9]* frames of //p')
    instructions=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/draw_$path.out" | head -1)
    printf '  %-24s %15s instructions\n' "$name" "$((instructions / frames))"
done
