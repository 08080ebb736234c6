#!/bin/bash
# Checks the Debian package: the menu entry validates, the package holds the program, its entry
# and its icon, and the program unpacked from it starts and shows Form1.   check.sh BUILD_DIR
set -euo pipefail
build=$1
desktop-file-validate resources/curva-transizione.desktop
deb=$(ls "$build"/curva-transizione_*.deb | tail -n 1)
[ -f "$deb" ] || { echo "FAIL: no package in $build" >&2; exit 1; }
list=$(dpkg-deb -c "$deb")
for f in ./usr/bin/curva-transizione ./usr/share/applications/curva-transizione.desktop \
    ./usr/share/icons/hicolor/scalable/apps/curva-transizione.svg; do
    grep -q " $f\$" <<<"$list" || { echo "FAIL: $f is not in $deb" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" || { echo "FAIL: Depends lacks Qt: $depends" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dpkg-deb -x "$deb" "$dir"
out=$(CURVA_CHECK_START=1 QT_QPA_PLATFORM=offscreen "$dir/usr/bin/curva-transizione" 2>/dev/null)
[ "$out" = "Form1 shown" ] || { echo "FAIL: the unpacked program said '$out'" >&2; exit 1; }
echo "package: $(basename "$deb"), Depends: $depends"
echo "package check: 1 passed, 0 failed"
