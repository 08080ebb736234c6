# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end scripts share: a private X server, a session bus and the programs started
# beside them, waiting for windows by title, and for one to be the active window, on $DISPLAY;
# clicks, on a control named as in the screens' tables or at a point of a window, and shots of a
# window; counting a colour's pixels on a screenshot; the failure that ends a script. Sourced.
# Where the screen a user looks at is not the program's X display (a Wayland compositor nested in
# Xvfb, whose XWayland the program is on: desktop.sh sets INPUT_DISPLAY), clicks and shots go
# through the compositor, on INPUT_DISPLAY; elsewhere straight to the window.
# Shots are written into $out; a failure's shot of the whole screen into $fail_shot, if set.

step() { echo "-- $*"; }
# Ends the script with status 1: the reason, and what the screen showed.   fail REASON...
fail() {
    echo "FAIL: $*" >&2
    local display=${INPUT_DISPLAY:-${DISPLAY:-}}
    [ -n "${fail_shot:-}" ] && [ -n "$display" ] &&
        import -display "$display" -window root "$fail_shot" 2>/dev/null
    exit 1
}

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
# The shown windows whose title is TITLE, one id a line; status 1 where there is none. Debian 12's
# xdotool ends a search with an X error (BadWindow) where any window goes while it looks, as the
# progress window does when its run ends: that search found nothing either way, so it is made
# again.   visible_windows TITLE
visible_windows() {
    local found
    for _ in $(seq 1 20); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>&1)
        grep -q '^X Error' <<<"$found" && continue
        grep -E '^[0-9]+$' <<<"$found"
        return
    done
    echo "xdotool met X errors in 20 searches in a row for $1" >&2
    return 2
}
wait_window() { # title -> window id
    local w=""
    for _ in $(seq 1 150); do
        w=$(visible_windows "$1" | tail -n 1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() {
    local rc
    for _ in $(seq 1 50); do
        rc=0
        visible_windows "$1" >/dev/null || rc=$?
        [ "$rc" = 1 ] && return 0
        [ "$rc" = 2 ] && return 1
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

# Where a window's client area lies on its X display: X Y WIDTH HEIGHT. (xdotool's own geometry
# counts the frame's offset twice under Mutter.)   geometry WINDOW
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# The window manager has made the window (nearly) as large as the screen: nearly as wide (Weston
# leaves a border of a few pixels), and at least four fifths as high, what its title bar and any
# panel leave.   maximized WINDOW -> status
maximized() {
    local X Y WIDTH HEIGHT sw sh
    read -r X Y WIDTH HEIGHT <<<"$(geometry "$1")"
    read -r sw sh <<<"$(xwininfo -root | awk '/^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
        END {print w, h}')"
    [ "$WIDTH" -ge $((sw * 19 / 20)) ] && [ "$HEIGHT" -ge $((sh * 4 / 5)) ]
}
nested() { [ -n "${INPUT_DISPLAY:-}" ] && [ "$INPUT_DISPLAY" != "${DISPLAY:-}" ]; }
# A click at a point of a window's client area. Nested, through the compositor's pointer, which
# first leaves the desktop, as Mutter needs to follow it again; the pause between the two moves
# paces the pointer as a hand moves it (Mutter takes two moves at once for one). A click's events
# and the keys typed after it reach the program in the order they were sent, so a click needs no
# wait of its own: what it brings about is waited for where it matters.   click WINDOW X Y
click() {
    if nested; then
        local X Y WIDTH HEIGHT
        read -r X Y WIDTH HEIGHT <<<"$(geometry "$1")"
        DISPLAY=$INPUT_DISPLAY xdotool mousemove 640 1010
        sleep 0.1
        DISPLAY=$INPUT_DISPLAY xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    else
        xdotool mousemove --window "$1" "$2" "$3" click 1
    fi
}
# The window's client area as the screen shows it, into $out/NAME.png. Nested, from the desktop
# with the pointer on the window's title bar, off the client area, where Mutter would draw it.
#   shot WINDOW NAME
shot() {
    if nested; then
        local X Y WIDTH HEIGHT
        read -r X Y WIDTH HEIGHT <<<"$(geometry "$1")"
        DISPLAY=$INPUT_DISPLAY xdotool mousemove 640 1010
        sleep 0.1
        DISPLAY=$INPUT_DISPLAY xdotool mousemove $((X + 20)) $((Y - 30))
        sleep 0.2
        import -display "$INPUT_DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" \
            +repage "$out/$2.png"
    else
        import -window "$1" "$out/$2.png"
    fi
}
# Shots of the window until its count of the colour is above MIN and the same in two shots in a
# row. Sets settled to the count.   settled_shot WINDOW NAME MIN R G B
settled_shot() {
    local last=-1 end=$((SECONDS + 30))
    settled=0
    while [ "$SECONDS" -lt "$end" ]; do
        shot "$1" "$2"
        settled=$(count_colour "$out/$2.png" "$4" "$5" "$6")
        [ "$settled" -gt "$3" ] && [ "$settled" = "$last" ] && return 0
        last=$settled
        sleep 0.1
    done
    return 1
}

# The controls' places, by screen and name, as the screens make them at 100 %: one line a
# control, "SCREEN NAME X Y WIDTH HEIGHT" in the client area's pixels (written by the test tool
# controlplaces; e2e_control_places checks that it is up to date).
controls_table=$(dirname "${BASH_SOURCE[0]}")/controls.txt
# A point of the control, in its window's client area: its centre, or X Y from its left and top
# edges, a negative one from its right or bottom edge (-1 its last pixel).
#   control_point SCREEN NAME [X Y] -> "x y"
control_point() {
    local row x y w h px py
    row=$(awk -v s="$1" -v n="$2" '$1 == s && $2 == n {print $3, $4, $5, $6; found = 1; exit}
        END {exit !found}' "$controls_table") ||
        { echo "no control $2 of $1 in $controls_table" >&2; return 1; }
    read -r x y w h <<<"$row"
    if [ $# -ge 4 ]; then
        px=$3 py=$4
        [ "$px" -lt 0 ] && px=$((w + px))
        [ "$py" -lt 0 ] && py=$((h + py))
        echo "$((x + px)) $((y + py))"
    else
        echo "$((x + (w - 1) / 2)) $((y + (h - 1) / 2))"
    fi
}
# A click on the control of the screen's window, shown now.   click_control SCREEN NAME [X Y]
click_control() {
    local win at
    win=$(visible_windows "$1" | tail -n 1 || true)
    [ -n "$win" ] || fail "no window $1 to click $2 on"
    at=$(control_point "$@") || fail "no control $2 of $1"
    # shellcheck disable=SC2086 # x y
    click "$win" $at
}
