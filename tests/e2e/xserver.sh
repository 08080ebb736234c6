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
# Openbox runs its start-up command once it manages the screen's windows. It names itself on the
# root window (_NET_SUPPORTING_WM_CHECK) before that: a window mapped in between stays unmapped,
# as openbox's scan of the windows already there passes it by and its map request is lost. So the
# command starts only after openbox's own signal, however long a loaded machine takes for it.
ready=$XDG_RUNTIME_DIR/openbox-ready
openbox --startup "touch $ready" >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
until [ -e "$ready" ]; do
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
