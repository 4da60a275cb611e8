#!/usr/bin/env bash
# Builds freeglut for 64-bit Windows from Debian's source package, once, into
# a cache folder that the cross build's toolchain file searches:
#   ${XDG_CACHE_HOME:-~/.cache}/dolmira/mingw-w64/{include/GL,lib,lib/cmake/FreeGLUT}
# Debian has no mingw-w64 build of freeglut, but its source package is the one
# the Linux package is built from; scripts/debian-source.bash fetches it.
# A second run finds the stamp and does nothing.
# Usage: scripts/mingw-freeglut.sh      (needs g++-mingw-w64-x86-64, cmake, dpkg-dev)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/dolmira
prefix=$cache/mingw-w64
stamp=$prefix/freeglut.stamp

if [ -f "$stamp" ]; then
    exit 0
fi
source "$root/scripts/debian-source.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-freeglut.XXXXXX")
trap 'rm -rf "$work"' EXIT
debian_source_start "$work"
echo "== freeglut for mingw-w64: fetching Debian's source package"
debian_source_unpack freeglut "$work/freeglut"

# Static only, named glut with GL/glut.h beside GL/freeglut.h, as on Linux.
echo "== freeglut for mingw-w64: building $debian_source_version"
cmake -S "$work/freeglut" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" -DDOLMIRA_MINGW_PREFIX="$work/none" \
      -DDOLMIRA_MINGW_IMAGE_PREFIX="$work/none" \
      -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
      -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_C_FLAGS="-w" >/dev/null
cmake --build "$work/build" -j"${DOLMIRA_JOBS:-2}" >/dev/null
cmake --install "$work/build" >/dev/null
echo "$debian_source_version" >"$work/install/freeglut.stamp"

debian_source_install "$work/install" "$prefix" "$stamp"
echo "== freeglut for mingw-w64: installed into $prefix"
