# shellcheck shell=bash
# What the scripts that cross-build shotnote share (scripts/build-windows.sh,
# scripts/build-macos.sh), sourced by them: running a step quietly, and fetching the Debian
# source packages of this machine's own release that they build libraries from. The caller
# sets $deps, the folder of its libraries' build.

# The calling script's name, before its messages.
cross_build="$(basename "$0" .sh)"

# quietly LOG COMMAND...: runs the command with its output in LOG, which is shown only when the
# command fails.
quietly() {
    local log="$1"
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$cross_build: failed: $*; the whole output is in $log" >&2
        return 1
    fi
}

# The deb-src entries for this machine's own Debian release, derived from its apt sources:
# every enabled "deb" entry, of either format, whose suite is the release's codename or one of
# its companions (bookworm, bookworm-updates, bookworm-security). Entries of other suites are
# left out: they belong to other vendors' repositories, which rarely publish sources.
derive_source_entries() {
    local codename="$1" format="$2" files=()
    if [[ "$format" == deb822 ]]; then
        files=(/etc/apt/sources.list.d/*.sources)
    else
        files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    fi
    for file in "${files[@]}"; do
        [[ -f "$file" ]] || continue
        if [[ "$format" == deb822 ]]; then
            # Paragraph mode: one stanza per record. A field's continuation lines (an embedded
            # Signed-By key) start with a blank and stay with it.
            awk -v codename="$codename" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    n = 0; types = ""; suites = ""; enabled = "yes"
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^#/) continue
                        if ($i ~ /^[ \t]/ && n > 0) { text[n] = text[n] "\n" $i; continue }
                        n++; text[n] = $i
                        name[n] = tolower(substr($i, 1, index($i, ":") - 1))
                        value = substr($i, index($i, ":") + 1)
                        if (name[n] == "types") types = value
                        if (name[n] == "suites") suites = value
                        if (name[n] == "enabled") enabled = tolower(value)
                    }
                    if (enabled ~ /no/ || (" " types " ") !~ /[ \t]deb[ \t]/) next
                    kept = ""
                    count = split(suites, list, /[ \t]+/)
                    for (s = 1; s <= count; s++) {
                        if (list[s] == codename || index(list[s], codename "-") == 1) {
                            kept = kept " " list[s]
                        }
                    }
                    if (kept == "") next
                    print "Types: deb-src"
                    print "Suites:" kept
                    for (i = 1; i <= n; i++) {
                        if (name[i] != "types" && name[i] != "suites") print text[i]
                    }
                    print ""
                }' "$file"
        else
            # deb [options] URI suite components...
            awk -v codename="$codename" '
                $1 == "deb" {
                    line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
                    options = ""
                    if (line ~ /^\[/) {
                        options = substr(line, 1, index(line, "]"))
                        line = substr(line, index(line, "]") + 1)
                    }
                    split(line, field, /[ \t]+/)
                    first = field[1] == "" ? 2 : 1
                    suite = field[first + 1]
                    if (suite == codename || index(suite, codename "-") == 1) {
                        sub(/^[ \t]+/, "", line)
                        print "deb-src " (options == "" ? "" : options " ") line
                    }
                }' "$file"
        fi
    done
}

# Fetches and unpacks the Debian source packages given into the current folder, through an apt
# configuration of its own under $deps/apt: the machine's apt setup is not changed. Its log is
# $deps/fetch.log.
fetch_debian_sources() {
    # shellcheck disable=SC2154 # $deps is the caller's
    local apt="$deps/apt" codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    if [[ -z "$codename" ]]; then
        echo "$cross_build: /etc/os-release names no release codename" >&2
        exit 1
    fi
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    derive_source_entries "$codename" deb822 >"$apt/sources.list.d/derived.sources"
    derive_source_entries "$codename" one-line >"$apt/sources.list"
    if [[ ! -s "$apt/sources.list.d/derived.sources" && ! -s "$apt/sources.list" ]]; then
        echo "$cross_build: no apt source of the release $codename to derive deb-src" \
            "entries from" >&2
        exit 1
    fi
    local options=(-o Dir::Etc::SourceList="$apt/sources.list"
        -o Dir::Etc::SourceParts="$apt/sources.list.d" -o Dir::State::Lists="$apt/lists"
        -o Dir::Cache="$apt/cache" -o APT::Get::Only-Source=true)
    apt-get "${options[@]}" -qq update
    # Newest version first. A mirror may not (yet) hold every file its index lists; an older
    # version of the release then serves.
    local package version
    for package in "$@"; do
        for version in $(apt-cache "${options[@]}" showsrc "$package" |
            awk '/^Version:/ { print $2 }' | sort -rVu); do
            if apt-get "${options[@]}" -qq source "$package=$version" >>"$deps/fetch.log" 2>&1
            then
                continue 2
            fi
            echo "$cross_build: $package $version could not be fetched; trying an older one" >&2
        done
        tail -n 20 "$deps/fetch.log" >&2
        echo "$cross_build: no version of the source package $package could be fetched" >&2
        exit 1
    done
}

# build_expat_and_exiv2 WORK CMAKE_OPTION...: builds expat and Exiv2 from the Debian sources
# unpacked in $deps/src as static libraries, in WORK, with the CMake options given (the toolchain,
# the build type and the install prefix among them), and installs them, with their CMake
# packages, where those options say.
build_expat_and_exiv2() {
    local work=$1
    shift
    local common=("$@")

    # Static, without its programs: Exiv2's XMP support parses with it. Its source package
    # keeps the library in a folder of the upstream repository's layout, or at the top.
    local expat_source
    for expat_source in "$deps"/src/expat-*/expat "$deps"/src/expat-*; do
        [[ -f "$expat_source/CMakeLists.txt" ]] && break
    done
    quietly "$work/expat-configure.log" cmake -S "$expat_source" -B "$work/expat" \
        "${common[@]}" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
        -DEXPAT_BUILD_PKGCONFIG=OFF
    # Debian's security patches test "XML_DTD == 1", as its autotools build defines it; the
    # CMake build defines the macro empty.
    sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/expat/expat_config.h"
    quietly "$work/expat-build.log" cmake --build "$work/expat" -j"$(nproc)" --target install

    # The readers Debian's own build has (XMP, PNG through zlib, BMFF, video), without the
    # network access, translations and programs that shotnote does not use, and with the C
    # runtime linked in where the platform has a choice. Options of one release line, or of one
    # platform, that the other lacks are ignored by it.
    quietly "$work/exiv2-configure.log" cmake -S "$(echo "$deps"/src/exiv2-*/)" \
        -B "$work/exiv2" "${common[@]}" \
        -DZLIB_USE_STATIC_LIBS=ON -DEXIV2_ENABLE_XMP=ON -DEXIV2_ENABLE_PNG=ON \
        -DEXIV2_ENABLE_BMFF=ON -DEXIV2_ENABLE_VIDEO=ON -DEXIV2_ENABLE_NLS=OFF \
        -DEXIV2_ENABLE_WEBREADY=OFF -DEXIV2_ENABLE_BROTLI=OFF -DEXIV2_ENABLE_INIH=OFF \
        -DEXIV2_BUILD_SAMPLES=OFF -DEXIV2_BUILD_EXIV2_COMMAND=OFF -DEXIV2_BUILD_UNIT_TESTS=OFF \
        -DEXIV2_BUILD_DOC=OFF -DEXIV2_ENABLE_DYNAMIC_RUNTIME=OFF
    quietly "$work/exiv2-build.log" cmake --build "$work/exiv2" -j"$(nproc)" --target install
}
