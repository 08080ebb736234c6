#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a private X server (Xvfb, 1920 x 1080) with a window manager (openbox) and a
# runtime folder of its own; ends with the command's status.   xserver.sh COMMAND [ARG...]
set -u
n=$((300 + RANDOM % 400))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export DISPLAY=:$n
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=xcb
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids=($!)
cleanup() {
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager has taken the screen once it names itself on the root window.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
