#!/usr/bin/env bash
# Builds freeglut for 64-bit Windows from Debian's source package, once, into
# a cache folder that the cross build's toolchain file searches:
#   ${XDG_CACHE_HOME:-~/.cache}/dolmira/mingw-w64/{include/GL,lib,lib/cmake/FreeGLUT}
# Debian has no mingw-w64 build of freeglut, but its source package is the one
# the Linux package is built from. It is fetched with apt itself, through a
# private apt configuration holding one deb-src line for the suite and mirror
# the machine already uses, so the machine's own apt sources stay untouched.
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

# The mirror and suite of the machine's own Debian entry (deb822 or one-line form).
# (A missing file is no error here: the check below says what is missing.)
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
if [ -z "$mirror" ]; then
    mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*\/debian\)\/\? .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1 || true)
fi
if [ -z "$mirror" ]; then
    echo "freeglut for mingw-w64: the machine's apt sources (/etc/apt/sources.list.d/*.sources," >&2
    echo "/etc/apt/sources.list) name no Debian mirror to fetch freeglut's source package from;" >&2
    echo "add the machine's Debian entry there, then run this again." >&2
    exit 1
fi
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

work=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-freeglut.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # apt downloads as its own unprivileged user
mkdir -p "$work/apt/lists/partial" "$work/apt/sources.list.d" "$work/src"
chown _apt "$work/src" 2>/dev/null || true
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" >"$work/apt/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
             -o "Dir::State::Lists=$work/apt/lists")

echo "== freeglut for mingw-w64: fetching Debian's source package from $mirror $suite"
apt-get -qq "${apt_private[@]}" update
# apt checks the files against the signed index; dpkg-source against the .dsc.
# (The .dsc's own signature cannot be checked without debian-keyring; the
# signed index already vouches for it.)
(cd "$work/src" && apt-get -qq "${apt_private[@]}" source --download-only freeglut)
dsc=$(ls "$work"/src/freeglut_*.dsc)
dpkg-source -x "$dsc" "$work/freeglut" >"$work/unpack.log" 2>&1 || { cat "$work/unpack.log"; exit 1; }

# Static only, named glut with GL/glut.h beside GL/freeglut.h, as on Linux.
echo "== freeglut for mingw-w64: building $(basename "$dsc" .dsc)"
cmake -S "$work/freeglut" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" -DDOLMIRA_MINGW_PREFIX="$work/none" \
      -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
      -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_C_FLAGS="-w" >/dev/null
cmake --build "$work/build" -j"${DOLMIRA_JOBS:-2}" >/dev/null
cmake --install "$work/build" >/dev/null
basename "$dsc" .dsc >"$work/install/freeglut.stamp"

# Put in place in one step, so that a run cut short leaves no half-built cache
# and two runs at once do not mix their files.
mkdir -p "$cache"
[ -f "$stamp" ] || rm -rf "$prefix"  # left by a run that was cut short
if ! mv -T "$work/install" "$prefix" 2>/dev/null; then
    [ -f "$stamp" ] || { echo "could not put freeglut into $prefix"; exit 1; }
fi
echo "== freeglut for mingw-w64: installed into $prefix"
