#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screens as a blind user hears them: Orca, the screen reader, on the program's X display
# beside an accessibility bus, its speech written to its debug file instead of a sound card, and
# orca-walk.py driving the keyboard and asserting what is spoken. Run inside xserver.sh.
#   orca.sh PROGRAM QT_VERSION
set -u
program=$1
qt=${2:-0}
here=$(dirname "$0")
rt=$(mktemp -d)
cleanup() {
    [ -s "${speechd_pid:-}" ] && kill "$(cat "$speechd_pid")" 2>/dev/null
    [ -n "${launcher:-}" ] && kill "$launcher" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
}
trap cleanup EXIT
command -v orca >/dev/null || { echo "orca.sh: Orca is not installed (scripts/install-deps test)" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "orca.sh: no session bus: run inside xserver.sh" >&2; exit 1; }
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null ||
    { echo "orca.sh: no accessibility bus" >&2; exit 1; }
launcher=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID org.a11y.Bus | tr -dc 0-9)
# Orca starts Speech Dispatcher itself, in the X server's private runtime folder. Without a sound
# card it finds no output and ends at once, and Orca goes on speaking to its debug file alone;
# where it does start, it is ended with the walk, by the process id it wrote there.
speechd_pid=${XDG_RUNTIME_DIR:?}/speech-dispatcher/pid/speech-dispatcher.pid
# Orca's settings are its own (-u), in the run's folder: no user's, none kept.
/usr/bin/python3 "$here/orca-walk.py" "$rt" "$program" "$qt"
status=$?
if [ $status -ne 0 ]; then
    echo "--- what Orca said:" >&2
    grep -o "SPEECH OUTPUT: .*" "$rt/orca.out" 2>/dev/null | tail -n 40 >&2
    tail -n 5 "$rt/orca.log" >&2
    echo "--- the program's log:" >&2
    tail -n 20 "$rt/program.log" >&2
fi
exit $status
