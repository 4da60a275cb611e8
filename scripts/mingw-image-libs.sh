#!/usr/bin/env bash
# Builds the map decoders for 64-bit Windows from Debian's source packages,
# once, as static libraries into a cache folder that the cross build's
# toolchain file searches:
#   ${XDG_CACHE_HOME:-~/.cache}/dolmira/mingw-w64-images/{include,lib}
# libpng (source package libpng1.6) against the zlib of Debian's
# libz-mingw-w64-dev, and libjpeg-turbo (its libjpeg API only, without the
# SIMD code, which would need nasm). Fetched the way freeglut is
# (scripts/debian-source.bash). A second run finds the stamp and does nothing.
# Usage: scripts/mingw-image-libs.sh   (needs g++-mingw-w64-x86-64, libz-mingw-w64-dev, cmake, dpkg-dev)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/dolmira
prefix=$cache/mingw-w64-images
stamp=$prefix/image-libs.stamp

if [ -f "$stamp" ]; then
    exit 0
fi
source "$root/scripts/debian-source.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-image-libs.XXXXXX")
trap 'rm -rf "$work"' EXIT
debian_source_start "$work"
jobs=${DOLMIRA_JOBS:-2}
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
           -DCMAKE_INSTALL_PREFIX="$work/install" -DDOLMIRA_MINGW_PREFIX="$work/none"
           -DDOLMIRA_MINGW_IMAGE_PREFIX="$work/none" -DCMAKE_C_FLAGS="-w")

echo "== map decoders for mingw-w64: fetching Debian's source packages"
debian_source_unpack libpng1.6 "$work/libpng"
versions=$debian_source_version
debian_source_unpack libjpeg-turbo "$work/libjpeg-turbo"
versions="$versions $debian_source_version"

echo "== map decoders for mingw-w64: building $versions"
# zlib: the static library of libz-mingw-w64-dev, not its import library.
cmake -S "$work/libpng" -B "$work/build-png" "${toolchain[@]}" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
      -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
      >"$work/png.log" 2>&1 || { cat "$work/png.log"; exit 1; }
cmake --build "$work/build-png" -j"$jobs" >>"$work/png.log" 2>&1 || { tail -n 40 "$work/png.log"; exit 1; }
cmake --install "$work/build-png" >/dev/null

cmake -S "$work/libjpeg-turbo" -B "$work/build-jpeg" "${toolchain[@]}" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF \
      >"$work/jpeg.log" 2>&1 || { cat "$work/jpeg.log"; exit 1; }
cmake --build "$work/build-jpeg" -j"$jobs" --target jpeg-static >>"$work/jpeg.log" 2>&1 ||
    { tail -n 40 "$work/jpeg.log"; exit 1; }
mkdir -p "$work/install/lib" "$work/install/include"
cp "$work/build-jpeg/libjpeg.a" "$work/install/lib/"
cp "$work/build-jpeg/jconfig.h" "$work/libjpeg-turbo/jerror.h" "$work/libjpeg-turbo/jmorecfg.h" \
   "$work/libjpeg-turbo/jpeglib.h" "$work/install/include/"
echo "$versions" >"$work/install/image-libs.stamp"

debian_source_install "$work/install" "$prefix" "$stamp"
echo "== map decoders for mingw-w64: installed into $prefix"
