#!/bin/sh
# Instruction counts of the load programs under callgrind: steady on a busy
# machine where times are not. Loads the scene-sized file with all four
# programs and the large file with ours, the reference and lib3ds (assimp
# on the large file takes many minutes under callgrind; add it with --all).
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
