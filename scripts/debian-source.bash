# Sourced by the scripts that build a library for mingw-w64 from Debian's
# source package (mingw-freeglut.sh, mingw-image-libs.sh). Fetches with apt
# itself, through a private apt configuration holding one deb-src line for the
# suite and mirror the machine already uses, so the machine's own apt sources
# stay untouched.
#
#   debian_source_start <work folder>   once: finds the mirror, reads the index
#   debian_source_unpack <package> <folder>
#                                       fetches <package>'s source, unpacks it
#                                       (Debian's patches applied) into <folder>,
#                                       and sets debian_source_version

# The mirror and suite of the machine's own Debian entry (deb822 or one-line form).
# (A missing file is no error here: the check below says what is missing.)
debian_source_start() {
    debian_source_work=$1
    local mirror suite
    mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
    if [ -z "$mirror" ]; then
        mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*\/debian\)\/\? .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1 || true)
    fi
    if [ -z "$mirror" ]; then
        echo "Debian source packages: the machine's apt sources (/etc/apt/sources.list.d/*.sources," >&2
        echo "/etc/apt/sources.list) name no Debian mirror to fetch them from;" >&2
        echo "add the machine's Debian entry there, then run this again." >&2
        return 1
    fi
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

    chmod 755 "$debian_source_work"  # apt downloads as its own unprivileged user
    mkdir -p "$debian_source_work/apt/lists/partial" "$debian_source_work/apt/sources.list.d" \
             "$debian_source_work/src"
    chown _apt "$debian_source_work/src" 2>/dev/null || true
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
        >"$debian_source_work/apt/sources.list"
    debian_source_apt=(-o "Dir::Etc::SourceList=$debian_source_work/apt/sources.list"
                       -o "Dir::Etc::SourceParts=$debian_source_work/apt/sources.list.d"
                       -o "Dir::State::Lists=$debian_source_work/apt/lists")
    echo "== Debian source packages from $mirror $suite"
    apt-get -qq "${debian_source_apt[@]}" update
}

debian_source_unpack() {
    local package=$1 folder=$2 dsc
    # apt checks the files against the signed index; dpkg-source against the .dsc.
    # (The .dsc's own signature cannot be checked without debian-keyring; the
    # signed index already vouches for it.)
    (cd "$debian_source_work/src" && apt-get -qq "${debian_source_apt[@]}" source --download-only "$package")
    dsc=$(ls "$debian_source_work"/src/"${package}"_*.dsc)
    dpkg-source -x "$dsc" "$folder" >"$debian_source_work/unpack-$package.log" 2>&1 ||
        { cat "$debian_source_work/unpack-$package.log"; return 1; }
    debian_source_version=$(basename "$dsc" .dsc)
}

# Moves a finished install folder into place in one step, so that a run cut
# short leaves no half-built cache and two runs at once do not mix their files.
#   debian_source_install <built folder> <prefix> <stamp file inside prefix>
debian_source_install() {
    local built=$1 prefix=$2 stamp=$3
    mkdir -p "$(dirname "$prefix")"
    [ -f "$stamp" ] || rm -rf "$prefix"  # left by a run that was cut short
    if ! mv -T "$built" "$prefix" 2>/dev/null; then
        [ -f "$stamp" ] || { echo "could not put the build into $prefix" >&2; return 1; }
    fi
}
