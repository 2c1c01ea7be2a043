#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages of the build with CPack and checks their contents and dependencies:
# ostrel-cli holds the command-line programs and needs no Qt; ostrel holds the window programs
# and depends on ostrel-cli of its own version; lintian finds no error in either.
#
#   check-packages.sh BUILD_DIR VERSION WITH_WINDOWS(0|1)
set -eu
build=$1 version=$2 windows=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
cli=$work/ostrel-cli_${version}_amd64.deb
desktop=$work/ostrel_${version}_amd64.deb
[ -f "$cli" ] || cli=$(ls "$work"/ostrel-cli_"$version"_*.deb)

# The control fields as Debian users expect them.
[ "$(dpkg-deb -f "$cli" Section)" = science ] || fail "ostrel-cli is not in section science"
depends=$(dpkg-deb -f "$cli" Depends)
printf '%s\n' "$depends" | grep -q 'libnetcdf' || fail "ostrel-cli does not depend on NetCDF: $depends"
if printf '%s\n' "$depends" | grep -qi 'qt'; then
    fail "ostrel-cli depends on Qt: $depends"
fi

# Contents: the command-line programs and what they need, and no window program.
dpkg-deb -c "$cli" | awk '{ print $6 }' >"$work/cli.txt"
for file in ./usr/bin/ostrel-cli ./usr/bin/dravik-cli ./usr/bin/ostrel-ensemble \
    ./usr/share/man/man1/ostrel-cli.1.gz ./usr/share/doc/ostrel-cli/copyright \
    ./usr/share/doc/ostrel-cli/changelog.gz ./usr/share/doc/ostrel/examples/forest.par; do
    grep -qxF "$file" "$work/cli.txt" || fail "ostrel-cli lacks $file"
done
if grep -E '^./usr/bin/(ostrel|dravik|ostrel-ensemble-plot)$|/applications/' "$work/cli.txt"; then
    fail "ostrel-cli holds the windows' files above"
fi
if dpkg-deb -c "$cli" | awk '$2 != "root/root"' | grep .; then
    fail "ostrel-cli holds files not owned by root"
fi

packages=$cli
if [ "$windows" = 1 ]; then
    packages="$packages $desktop"
    depends=$(dpkg-deb -f "$desktop" Depends)
    printf '%s\n' "$depends" | grep -qF "ostrel-cli (= $version)" ||
        fail "ostrel does not depend on ostrel-cli $version: $depends"
    printf '%s\n' "$depends" | grep -q 'libqt6widgets6' || fail "ostrel does not depend on Qt Widgets: $depends"
    dpkg-deb -c "$desktop" | awk '{ print $6 }' >"$work/desktop.txt"
    for file in ./usr/bin/ostrel ./usr/bin/dravik ./usr/bin/ostrel-ensemble-plot \
        ./usr/share/applications/org.ostrel.Ostrel.desktop ./usr/share/mime/packages/ostrel.xml \
        ./usr/share/metainfo/org.ostrel.Dravik.metainfo.xml ./usr/share/doc/ostrel/copyright; do
        grep -qxF "$file" "$work/desktop.txt" || fail "ostrel lacks $file"
    done
    if grep -E '^./usr/bin/(ostrel-cli|dravik-cli|ostrel-ensemble)$' "$work/desktop.txt"; then
        fail "ostrel holds the command-line programs above as well"
    fi
fi

if command -v lintian >/dev/null; then
    # shellcheck disable=SC2086 # one argument a package
    lintian --fail-on error $packages >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
fi
echo "packages: all checks passed"
