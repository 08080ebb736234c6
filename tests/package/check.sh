#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages that scripts/build-package made in OUTDIR: the release's version is
# project()'s everywhere it is named, make dist gives the same tarball twice and debian/watch finds
# it, lintian --pedantic has nothing to say of the source and binary packages, the menu entry and
# the software centre's entry validate, the package holds the program (stripped and hardened, no
# RUNPATH, its debug symbols in the -dbgsym package), its entry, icon, manual pages, changelogs
# and copyright, the program unpacked from it walks its screens in an X server (the test
# autopkgtest runs on the installed package), and a second build, elsewhere and later, makes the
# same packages byte for byte. Installs nothing.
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

# One version: project()'s, in the upstream changelog's newest entry, the AppStream entry's newest
# release and the Debian changelog's upstream part.
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
news=$(sed -n 's/^## \([0-9][0-9.]*\) .*/\1/p' CHANGELOG.md | head -n 1)
[ "$news" = "$version" ] || fail "CHANGELOG.md's newest entry is $news, the project $version"
release=$(grep -o '<release version="[^"]*"' "resources/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the AppStream entry's newest release is $release, the project $version"
debian=$(dpkg-parsechangelog -S Version)
[ "${debian%-*}" = "$version" ] || fail "debian/changelog is at $debian, the project at $version"

# The release tarball: the same bytes when made again from the same commit, and found by
# debian/watch in a release folder (served here on this machine, the watch file's folder
# replaced by its address).
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
bash scripts/dist "$dist/1" >/dev/null
bash scripts/dist "$dist/2" >/dev/null
cmp "$dist/1/curva-transizione-$version.tar.xz" "$dist/2/curva-transizione-$version.tar.xz" ||
    fail "make dist gave two different tarballs of HEAD"
(cd "$dist/1" && exec python3 -u -c '
import http.server, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
print(server.server_address[1], flush=True)
server.serve_forever()' >"$dist/port" 2>/dev/null) &
server=$!
for _ in $(seq 1 100); do [ -s "$dist/port" ] && break; sleep 0.1; done
port=$(cat "$dist/port")
sed "s|https://curva-transizione.example.org/releases/|http://127.0.0.1:$port/|" debian/watch \
    >"$dist/watch"
watched=$(uscan --watchfile "$dist/watch" --package curva-transizione --upstream-version 0 \
          --no-download --report 2>&1) || true
kill "$server"
wait "$server" 2>/dev/null || true
grep -q "remote site is $version," <<<"$watched" ||
    { echo "$watched"; fail "debian/watch did not find curva-transizione-$version.tar.xz"; }

desktop-file-validate "resources/$id.desktop"
appstreamcli validate --no-net "resources/$id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "resources/$id.metainfo.xml"; fail "metainfo"; }
# Any tag at all fails, pedantic ones too, for the source package as for the binary ones.
report=$(lintian --pedantic --allow-root "$changes" 2>&1) || true
[ -z "$report" ] || { echo "$report"; fail "lintian --pedantic reports on $(basename "$changes")"; }

# Each file once, where Debian keeps it, and nothing else: a file installed by both CMake and
# debhelper, or a manual page left uncompressed, shows here.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(sort <<EOF
./usr/bin/curva-transizione
./usr/share/applications/$id.desktop
./usr/share/doc/curva-transizione/changelog.Debian.gz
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
for d in libqt6widgets6 fonts-liberation; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
# Without Qt's translations only Qt's own dialogs are in English: recommended.
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] ||
    fail "Recommends is not qt6-translations-l10n: $(dpkg-deb -f "$deb" Recommends)"

dir=$dist/unpacked
dpkg-deb -x "$deb" "$dir"
# The manual pages as installed: no warnings, the release's version in their header.
for page in "$dir"/usr/share/man/man1/curva-transizione.1.gz \
            "$dir"/usr/share/man/it/man1/curva-transizione.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    zcat "$page" | grep -q "^\.TH .* \"curva-transizione $version\"" ||
        fail "${page#"$dir"} does not name version $version"
done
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
! grep -q 'RUNPATH\|RPATH' <<<"$dynamic" || fail "the program has a $(grep 'R.*PATH' <<<"$dynamic")"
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
