#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private GNOME Wayland desktop: Mutter, GNOME's compositor, nested in a
# private Xvfb, with its XWayland, a session bus and a runtime folder of its own. The command gets
# what a program gets in a GNOME Wayland session (WAYLAND_DISPLAY, DISPLAY on XWayland,
# XDG_SESSION_TYPE=wayland, no QT_QPA_PLATFORM), and INPUT_DISPLAY, the outer Xvfb: xdotool there
# moves the compositor's pointer and types on its keyboard, and import there takes screenshots,
# in the desktop's coordinates. Ends with the command's status.   mutter.sh COMMAND [ARG...]
set -u
rt=$(mktemp -d) || exit 2
wl=wayland-$$
. "$(dirname "$0")/lib.sh"
pids=()
trap 'end_private "$rt"' EXIT
fail() { echo "mutter.sh: $1" >&2; tail -n 5 "$rt/mutter.log" >&2 2>/dev/null; exit 2; }

private_xvfb 1280x1024 "$rt" || fail "Xvfb did not start"
outer=$xvfb_display
export XDG_RUNTIME_DIR=$rt
private_bus "$rt" || fail "the session bus did not start"
env -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$outer" MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1000 \
    mutter --nested --wayland --wayland-display="$wl" >"$rt/mutter.log" 2>&1 &
mutter=$!
pids+=("$mutter")
xd="" auth=""
for _ in $(seq 1 300); do
    kill -0 "$mutter" 2>/dev/null || fail "mutter ended"
    xd=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$rt/mutter.log" | head -n 1)
    auth=$(find "$rt" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
    [ -n "$xd" ] && [ -n "$auth" ] && [ -S "$rt/$wl" ] &&
        DISPLAY=$xd XAUTHORITY=$auth xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$xd XAUTHORITY=$auth xdpyinfo >/dev/null 2>&1 || fail "mutter did not come up"
# Keys go to the compositor's window.
win=$(DISPLAY=$outer xwininfo -root -tree | awk '/"mutter/ {print $1; exit}')
[ -n "$win" ] && DISPLAY=$outer xdotool windowfocus "$win"

export WAYLAND_DISPLAY=$wl WAYLAND_XDISPLAY=$xd DISPLAY=$xd XAUTHORITY=$auth INPUT_DISPLAY=$outer
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
unset QT_QPA_PLATFORM
"$@"
