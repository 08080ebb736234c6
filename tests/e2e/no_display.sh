#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Started where no display can be opened, the program says so in one line and ends with
# status 1, without an abort.   no_display.sh PROGRAM
set -u
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for display in "" ":987"; do
    rc=0
    if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>"$err" >/dev/null || rc=$?
    else
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$1" 2>"$err" >/dev/null ||
            rc=$?
    fi
    lines=$(wc -l <"$err")
    if [ "$rc" != 1 ] || [ "$lines" != 1 ] || ! grep -q "no display" "$err"; then
        echo "FAIL (DISPLAY='$display'): status $rc, $lines lines on stderr:" >&2
        cat "$err" >&2
        exit 1
    fi
done
echo "no display: status 1 and one line, as expected"
