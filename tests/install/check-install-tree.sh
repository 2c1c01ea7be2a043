#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks the tree: every file under the prefix,
# the menu entries, AppStream metainfo, manual pages (against each program's --help) and file
# types with their validators, no path of the build machine in any file, and the installed
# programs running a copy of the installed examples with nothing from the build folder.
#
#   check-install-tree.sh BUILD_DIR SOURCE_DIR WITH_WINDOWS(0|1) [MIME_TYPE_PROBE]
set -eu
build=$1 source=$2 windows=$3 probe=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
usr=$work/root/usr

# Relative destinations only: nothing lands outside the prefix.
outside=$(find "$work/root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

cli_programs="ostrel-cli dravik-cli ostrel-ensemble"
window_programs="ostrel dravik ostrel-ensemble-plot"
programs=$cli_programs
expected="share/doc/ostrel/examples/forest.par share/doc/ostrel/examples/calibration/measured.dat
    share/doc/ostrel/examples/ensemble/ranges.txt share/doc/ostrel/NEWS share/doc/ostrel/CITATION.cff
    share/doc/ostrel-cli/copyright share/doc/ostrel-cli/changelog.gz"
if [ "$windows" = 1 ]; then
    programs="$programs $window_programs"
    expected="$expected share/doc/ostrel/copyright share/mime/packages/ostrel.xml"
    for id in org.ostrel.Ostrel org.ostrel.Dravik; do
        expected="$expected share/applications/$id.desktop share/metainfo/$id.metainfo.xml
            share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png
            share/icons/hicolor/256x256/apps/$id.png"
    done
fi
for program in $programs; do
    expected="$expected bin/$program share/man/man1/$program.1.gz"
done
for file in $expected; do
    [ -f "$usr/$file" ] || fail "$file is not installed"
done
for program in "$usr"/bin/*; do
    program=$(basename "$program")
    [ -f "$usr/share/man/man1/$program.1.gz" ] || fail "$program has no manual page"
done

# The icons are pictures of the sizes their folders say.
for png in "$usr"/share/icons/hicolor/*x*/apps/*.png; do
    [ -e "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    read_size=$(od -An -j16 -N8 -tu1 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$read_size" = "$size" ] || fail "$png is $read_size, not $size"
done

# No path of the build machine in any installed file, programs included.
if grep -rlF -e "$source" -e "$build" "$work/root"; then
    fail "the files above hold a path of the build machine"
fi
for program in "$usr"/bin/*; do
    if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
        fail "$program looks for libraries in a fixed folder"
    fi
done

# The manual pages: man reads each without a warning, and each holds every option its
# program's --help lists.
for page in "$usr"/share/man/man1/*.1.gz; do
    program=$(basename "$page" .1.gz)
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page: $warnings"
    text=$(gzip -dc "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,/]//g')
    for option in $(env -u LD_LIBRARY_PATH "$usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        printf '%s\n' "$text" | grep -qF -- "$option" || fail "$page lacks $option of $program --help"
    done
    version=$(env -u LD_LIBRARY_PATH "$usr/bin/$program" --version)
    printf '%s\n' "$version" | grep -q "^$program [0-9]" || fail "$program --version says \"$version\""
done

if [ "$windows" = 1 ]; then
    for entry in "$usr"/share/applications/*.desktop; do
        desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
        grep -q '^Exec=[a-z-]* %F$' "$entry" || fail "$entry does not open files with %F"
        program=$(sed -n 's/^Exec=\([a-z-]*\) .*/\1/p' "$entry")
        [ -x "$usr/bin/$program" ] || fail "$entry starts $program, which is not installed"
    done
    for metainfo in "$usr"/share/metainfo/*.xml; do
        appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.txt" 2>&1 ||
            fail "appstreamcli validate $metainfo: $(cat "$work/appstream.txt")"
    done

    # The file types: shared-mime-info builds its database from the package without a
    # complaint, and a desktop then knows the model's files by their names and contents.
    # The database holds the system's common types and this package's, nothing installed here.
    mkdir -p "$work/share/mime" "$work/home"
    cp -r "$usr/share/mime/packages" "$work/share/mime/"
    cp /usr/share/mime/packages/freedesktop.org.xml "$work/share/mime/packages/"
    export XDG_DATA_DIRS="$work/share" XDG_DATA_HOME="$work/home"
    errors=$(update-mime-database "$work/share/mime" 2>&1)
    [ -z "$errors" ] || fail "update-mime-database: $errors"
fi

# The installed programs on a copy of the installed examples, with nothing from the build.
cp -r "$usr/share/doc/ostrel/examples" "$work/examples"
cd "$work/examples"
env -u LD_LIBRARY_PATH "$usr/bin/ostrel-cli" --params forest.par --drivers forest.drr --output years.out \
    --start 1 --stop 730 --reset-states 365 --output-step 365 --output-offset 365 --quiet ||
    fail "the installed ostrel-cli did not run the installed example"
[ "$(wc -l <years.out)" -eq 4 ] || fail "years.out holds $(wc -l <years.out) lines, not 2 headers and 2 years"
"$build/programs/ostrel-cli" --params forest.par --drivers forest.drr --output built.out \
    --start 1 --stop 730 --reset-states 365 --output-step 365 --output-offset 365 --quiet
cmp -s years.out built.out || fail "the installed ostrel-cli writes other numbers than the built one"

cd calibration
env -u LD_LIBRARY_PATH "$usr/bin/dravik-cli" --batch calibration.bch --measured measured.dat \
    --calset calibration.cst --log calibration.cal --quiet >/dev/null ||
    fail "the installed dravik-cli did not run the installed example calibration"
head -n 1 calibration.cal | grep -q '^Treatment, Time, Parameter' || fail "calibration.cal has no log heading"

cd ..
env -u LD_LIBRARY_PATH "$usr/bin/ostrel-ensemble" create sweep --params forest.par --drivers forest.drr \
    --start 1 --stop 365 --ranges ensemble/ranges.txt --method mc --size 3 --measure NepT@365 >/dev/null
env -u LD_LIBRARY_PATH "$usr/bin/ostrel-ensemble" run sweep --jobs 2 --quiet >/dev/null ||
    fail "the installed ostrel-ensemble did not run the members"
env -u LD_LIBRARY_PATH "$usr/bin/ostrel-ensemble" status sweep | grep -q '3 done' ||
    fail "ostrel-ensemble status: $(env -u LD_LIBRARY_PATH "$usr/bin/ostrel-ensemble" status sweep)"

if [ -n "$probe" ]; then
    # By extension where it is the model's own, by the first line where the extension is
    # everybody's: another program's .out or .dat stays what it is.
    printf 'a log of another program\n' >other.out
    printf 'x y\n1 2\n' >other.dat
    cp forest.par parameters-without-extension
    cp years.out years-without-extension
    types=$("$probe" forest.par parameters-without-extension forest.drr \
        years.out years-without-extension other.out calibration/calibration.bch calibration/measured.dat other.dat \
        calibration/calibration.cst calibration/calibration.cal | tr '\n' ' ')
    want="application/x-kestrin-parameters application/x-kestrin-parameters application/x-kestrin-drivers \
application/x-kestrin-output application/x-kestrin-output text/plain application/x-kestrin-batch \
application/x-kestrin-measured-data text/plain application/x-kestrin-calibration-set \
application/x-kestrin-calibration-log "
    [ "$types" = "$want" ] || fail "file types: $types, not $want"
fi
echo "install tree: all checks passed"
