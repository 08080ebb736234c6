#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screens as a screen reader meets them: the program on its X display with Qt's AT-SPI
# bridge on, beside the X server's private session bus and an accessibility bus, and
# atspi-walk.py reading the tree through AT-SPI while it drives the keyboard. Run inside
# xserver.sh.   atspi.sh PROGRAM
set -u
program=$1
here=$(dirname "$0")
rt=$(mktemp -d)
cleanup() {
    # The accessibility bus launcher was started by the session bus; it ends its own bus.
    [ -n "${launcher:-}" ] && kill "$launcher" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
}
trap cleanup EXIT
# The session bus is xserver.sh's, which ends it.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "atspi.sh: no session bus: run inside xserver.sh" >&2; exit 1; }
# Starting the accessibility bus now, so that its launcher is known to end it.
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null ||
    { echo "atspi.sh: no accessibility bus" >&2; exit 1; }
launcher=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID org.a11y.Bus | tr -dc 0-9)
/usr/bin/python3 "$here/atspi-walk.py" "$rt/program.log" env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    LANG=it_IT.UTF-8 LC_ALL= LANGUAGE=it "$program"
status=$?
[ $status -ne 0 ] && tail -n 20 "$rt/program.log" >&2
exit $status
