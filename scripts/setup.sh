#!/usr/bin/env bash
# Installs what building, running and testing Dolmira needs on Debian 12.
# Usage: scripts/setup.sh [run|test|bench|windows]
#   (default: test; every set includes run, and test includes windows: the
#   mingw-w64 cross compiler, Wine, zlib for mingw-w64, and freeglut, libpng
#   and libjpeg-turbo built for mingw-w64 from Debian's source packages by
#   scripts/mingw-freeglut.sh and scripts/mingw-image-libs.sh)
set -euo pipefail
purpose=${1:-test}

packages=(cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev
          libgl1-mesa-dri xvfb xdotool imagemagick x11-utils libstb-dev ccache libpng-dev libjpeg62-turbo-dev
          libosmesa6-dev)
if [ "$purpose" = test ]; then
    packages+=(libgtest-dev libosmesa6-dev python3 clang libclang-rt-14-dev llvm valgrind assimp-utils
               apitrace g++-mingw-w64-x86-64 wine wine64 dpkg-dev locales-all libz-mingw-w64-dev
               lintian desktop-file-utils gl-117-data)
fi
if [ "$purpose" = windows ]; then
    packages+=(g++-mingw-w64-x86-64 wine wine64 dpkg-dev libgtest-dev python3 libz-mingw-w64-dev)
fi
if [ "$purpose" = bench ]; then
    packages+=(libosmesa6-dev lib3ds-dev libassimp-dev hyperfine valgrind time python3 libjpeg-turbo-progs netpbm f3d gl-117-data stormbaancoureur-data)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "$purpose" = test ] || [ "$purpose" = windows ]; then
    "$(dirname "$0")/mingw-freeglut.sh"
    "$(dirname "$0")/mingw-image-libs.sh"
fi
