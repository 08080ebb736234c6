#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages that scripts/build-package made in OUTDIR: lintian --pedantic has
# nothing to say of the source and binary packages, the menu entry and the software centre's entry
# validate, the package holds the program (stripped and hardened, its debug symbols in the -dbgsym
# package), its entry, icon, manual pages, changelog and copyright, the program unpacked from it
# walks its screens in an X server (the test autopkgtest runs on the installed package), and a
# second build, elsewhere and later, makes the same packages byte for byte. Installs nothing.
#   check.sh OUTDIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
id=it.curvaditransizione.CurvaDiTransizione
changes=$(ls "$build"/curva-transizione_*.changes 2>/dev/null | tail -n 1)
deb=$(ls "$build"/curva-transizione_*.deb 2>/dev/null | tail -n 1)
dbgsym=$(ls "$build"/curva-transizione-dbgsym_*.*deb 2>/dev/null | tail -n 1)
[ -f "$changes" ] || fail "no .changes in $build"
[ -f "$deb" ] || fail "no package in $build"
[ -f "$dbgsym" ] || fail "no -dbgsym package in $build"

desktop-file-validate "resources/$id.desktop"
appstreamcli validate --no-net "resources/$id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "resources/$id.metainfo.xml"; fail "metainfo"; }
for page in resources/man/curva-transizione.1 resources/man/curva-transizione.it.1; do
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
# Any tag at all fails, pedantic ones too, for the source package as for the binary ones.
report=$(lintian --pedantic --allow-root "$changes" 2>&1) || true
[ -z "$report" ] || { echo "$report"; fail "lintian --pedantic reports on $(basename "$changes")"; }

# Each file once, where Debian keeps it, and nothing else: a file installed by both CMake and
# debhelper, or a manual page left uncompressed, shows here.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(sort <<EOF
./usr/bin/curva-transizione
./usr/share/applications/$id.desktop
./usr/share/doc/curva-transizione/changelog.gz
./usr/share/doc/curva-transizione/copyright
./usr/share/icons/hicolor/scalable/apps/curva-transizione.svg
./usr/share/man/it/man1/curva-transizione.1.gz
./usr/share/man/man1/curva-transizione.1.gz
./usr/share/metainfo/$id.metainfo.xml
EOF
)
[ "$files" = "$expected" ] ||
    fail "$(basename "$deb") holds other files than expected: $(diff <(echo "$expected") <(echo "$files") | grep '^[<>]')"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 qt6-translations-l10n fonts-liberation; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dpkg-deb -x "$deb" "$dir"
program=$dir/usr/bin/curva-transizione
kind=$(file "$program")
grep -q 'stripped' <<<"$kind" && ! grep -q 'not stripped' <<<"$kind" ||
    fail "the packaged program is not stripped"
# Captured before they are searched: grep -q would stop reading early.
header=$(readelf -h "$program")
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(readelf -sW --dyn-syms "$program")
grep -q 'DYN' <<<"$header" || fail "the program is no position-independent executable"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no read-only relocations"
grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$dynamic" || fail "relocations not bound at start"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protection"
# The debug symbols are those of this very binary: the -dbgsym package holds the file that
# debuggers look up by the binary's build ID.
build_id=$(readelf -nW "$program" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
[ -n "$build_id" ] || fail "the program has no build ID"
debug_list=$(dpkg-deb -c "$dbgsym")
grep -q " ./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug\$" <<<"$debug_list" ||
    fail "$(basename "$dbgsym") has no debug symbols for build ID $build_id"

# Started as a user starts it, in a private X server with a window manager.
bash tests/e2e/xserver.sh bash tests/package/smoke.sh "$program"

# Built again from another folder, 400 days later by the clock (faketime), in another time zone
# and locale and with another umask: the binary packages must not change (the build's time is
# the changelog's, SOURCE_DATE_EPOCH, and the build folder is mapped out of the debug symbols).
again=$build-again
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 faketime -f +400d \
    bash scripts/build-package "$again/elsewhere" >/dev/null)
for f in "$deb" "$dbgsym"; do
    cmp "$f" "$again/elsewhere/$(basename "$f")" ||
        fail "$(basename "$f") differs when built again (diffoscope $f $again/elsewhere/$(basename "$f"))"
done
rm -rf "$again"
echo "package: $(basename "$deb"), Depends: $depends"
echo "package check: 1 passed, 0 failed"
