#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a private X server (Xvfb, 1920 x 1080, on a display number it finds free
# itself) with a window manager (openbox), a session bus and a runtime folder of its own, all
# ended with it; Qt chooses its platform as it does for a user. Ends with the command's status.
#   xserver.sh COMMAND [ARG...]
set -u
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
. "$(dirname "$0")/lib.sh"
pids=()
trap 'end_private "$XDG_RUNTIME_DIR"' EXIT
private_xvfb "${XVFB_SCREEN:-1920x1080}" "$XDG_RUNTIME_DIR" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$xvfb_display
private_bus "$XDG_RUNTIME_DIR" || { echo "the session bus did not start" >&2; exit 1; }
openbox >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
# The window manager has taken the screen once it names itself on the root window; the command
# does not start without it, however long a loaded machine takes to start it.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm" 2>/dev/null ||
        { echo "the window manager ended: $(tail -n 3 "$XDG_RUNTIME_DIR/openbox.log")" >&2; exit 1; }
    [ "$SECONDS" -lt 60 ] || { echo "the window manager did not start in 60 s" >&2; exit 1; }
    sleep 0.1
done
rc=0
"$@" || rc=$?
# A window manager that ended under the command explains whatever failed after it.
kill -0 "$wm" 2>/dev/null || {
    echo "the window manager ended during the command: $(tail -n 5 "$XDG_RUNTIME_DIR/openbox.log")" >&2
    exit 1
}
exit "$rc"
