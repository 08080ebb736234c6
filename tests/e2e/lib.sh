# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end scripts share: a private X server, a session bus and the programs started
# beside them, waiting for windows by title, and for one to be the active window, on $DISPLAY,
# and counting a colour's pixels on a screenshot. Sourced.

# Starts Xvfb at WIDTHxHEIGHT on a display number it finds free itself, its number written into
# FOLDER; sets xvfb_display and adds the server to pids.   private_xvfb WIDTHxHEIGHT FOLDER
private_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$2/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$2/display" ] && break; sleep 0.1; done
    [ -s "$2/display" ] || return 1
    xvfb_display=:$(head -n 1 "$2/display")
}
# Starts a session bus of its own, listening in FOLDER, for the programs started beside the X
# server: without one, a program that looks for the session bus (Qt's accessibility and platform
# theme do) has libdbus start one on demand (dbus-launch), which nothing here would end. Exports
# DBUS_SESSION_BUS_ADDRESS once the bus listens and adds it to pids.   private_bus FOLDER
private_bus() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY dbus-daemon --session --nofork --nopidfile \
        --print-address=3 --address="unix:path=$1/bus" 3>"$1/bus-address" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$1/bus-address" ] && break; sleep 0.1; done
    [ -s "$1/bus-address" ] || return 1
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$1/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}
# Ends what was started (pids) and removes the private folder.   end_private FOLDER
end_private() {
    [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$1"
}

# Tries a check until it holds, for at most 30 s.   eventually COMMAND...
eventually() {
    local end=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}
wait_window() { # title -> window id
    local w=""
    for _ in $(seq 1 150); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() {
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
active_is() { # window -> waits until it is the active window
    for _ in $(seq 1 50); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
count_colour() { # png r g b -> number of pixels of that colour
    convert "$1" -alpha off -format %c histogram:info:- |
        awk -v c="($2,$3,$4)" '{gsub(/ /, "", $2)} $2 == c {sum += $1} END {print sum + 0}'
}
