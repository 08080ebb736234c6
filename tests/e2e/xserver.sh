#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a private X server (Xvfb, 1920 x 1080, on a display number it finds free
# itself) with a window manager (openbox) and a runtime folder of its own; Qt chooses its
# platform as it does for a user. Ends with the command's status.   xserver.sh COMMAND [ARG...]
set -u
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$XDG_RUNTIME_DIR/display" \
    >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$XDG_RUNTIME_DIR/display" ] && break; sleep 0.1; done
[ -s "$XDG_RUNTIME_DIR/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$XDG_RUNTIME_DIR/display")
export DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager has taken the screen once it names itself on the root window.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
