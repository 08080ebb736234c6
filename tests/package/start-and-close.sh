#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program as a user does, waits for Form1, closes it through the window manager as its
# title bar's button does, and checks that the program then ended with status 0. Run inside
# xserver.sh.   start-and-close.sh PROGRAM
set -u
fail() { echo "FAIL: $*" >&2; kill "$app" 2>/dev/null; exit 1; }
"$1" &
app=$!
shown=""
for _ in $(seq 1 100); do
    shown=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | tail -n 1 || true)
    [ -n "$shown" ] && break
    sleep 0.1
done
[ -n "$shown" ] || fail "the program showed no Form1"
wmctrl -i -c "$shown"
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app" 2>/dev/null || fail "closing its last window did not end the program"
rc=0
wait "$app" || rc=$?
[ "$rc" = 0 ] || fail "closing its last window ended the program with status $rc"
