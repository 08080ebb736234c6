#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The table of the controls' places that the end-to-end scripts click by is the one the screens
# make now.   control-places.sh CONTROLPLACES TABLE
set -u
now=$(mktemp)
trap 'rm -f "$now"' EXIT
"$1" >"$now" || { echo "FAIL: controlplaces failed" >&2; exit 1; }
[ -s "$now" ] || { echo "FAIL: controlplaces found no control" >&2; exit 1; }
if ! diff -u "$2" "$now"; then
    echo "FAIL: $2 is not what the screens make; write it anew with" >&2
    echo "  $1 >$2" >&2
    exit 1
fi
echo "control places: $(wc -l <"$now") controls, as in $2"
