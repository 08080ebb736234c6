#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package: lintian finds nothing to warn of, the menu entry and the software
# centre's entry validate, the package holds the program (stripped and hardened, its symbols in
# the -dbgsym package), its entry, icon, manual pages, changelog and copyright, and the program
# unpacked from it starts in an X server and shows Form1.   check.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
id=it.curvaditransizione.CurvaDiTransizione
deb=$(ls "$build"/curva-transizione_*.deb | tail -n 1)
dbgsym=$(ls "$build"/curva-transizione-dbgsym_*.ddeb 2>/dev/null | tail -n 1)
[ -f "$deb" ] || fail "no package in $build"
[ -f "$dbgsym" ] || fail "no -dbgsym package in $build"

desktop-file-validate "resources/$id.desktop"
appstreamcli validate --no-net "resources/$id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "resources/$id.metainfo.xml"; fail "metainfo"; }
for page in resources/man/curva-transizione.1 resources/man/curva-transizione.it.1; do
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
# Errors and warnings fail; informational and pedantic notes are shown.
report=$(lintian --pedantic --allow-root "$deb" 2>&1 || true)
[ -n "$report" ] && echo "$report"
! grep -q '^[EW]: ' <<<"$report" || fail "lintian has errors or warnings"

list=$(dpkg-deb -c "$deb")
for f in ./usr/bin/curva-transizione ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/curva-transizione.svg \
    ./usr/share/man/man1/curva-transizione.1.gz ./usr/share/man/it/man1/curva-transizione.1.gz \
    ./usr/share/doc/curva-transizione/changelog.gz ./usr/share/doc/curva-transizione/copyright; do
    grep -q " $f\$" <<<"$list" || fail "$f is not in $deb"
done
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

# Started as a user starts it, in a private X server with a window manager.
bash tests/e2e/xserver.sh bash tests/package/start-and-close.sh "$program"
echo "package: $(basename "$deb"), Depends: $depends"
echo "package check: 1 passed, 0 failed"
