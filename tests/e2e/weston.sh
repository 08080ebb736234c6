#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on Weston, the reference Wayland compositor, nested in a private Xvfb, started as a
# user starts it, five times: Form2 opens maximized with its figure whole. Weston's window
# manager for XWayland maximizes a window some time after mapping it; the figure must be drawn at
# the final size all the same. Clicks go to the program through XWayland. Weston, its XWayland
# and the program share a session bus of their own, ended with them.
#   weston.sh PROGRAM OUTDIR
set -u
program=$1
out=${2:-.}
mkdir -p "$out"
rt=$(mktemp -d) || exit 2
. "$(dirname "$0")/lib.sh"
pids=()
trap 'end_private "$rt"' EXIT

private_xvfb 1280x1024 "$rt" || fail "Xvfb did not start"
outer=$xvfb_display
export XDG_RUNTIME_DIR=$rt
private_bus "$rt" || fail "the session bus did not start"
wl=wayland-$$
DISPLAY=$outer weston --backend=x11-backend.so --xwayland --socket="$wl" --width=1280 \
    --height=1000 --idle-time=0 >"$rt/weston.log" 2>&1 &
pids+=($!)
xd=""
for _ in $(seq 1 100); do
    xd=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$rt/weston.log" | head -n 1)
    [ -n "$xd" ] && [ -S "$rt/$wl" ] && break
    sleep 0.1
done
[ -n "$xd" ] || fail "weston did not come up: $(tail -n 3 "$rt/weston.log")"
export WAYLAND_DISPLAY=$wl DISPLAY=$xd XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM

# Form2 made maximized by Weston and its figure shot at that size once two shots in a row have as
# many red pixels. Sets X Y WIDTH HEIGHT and red.   maximized_shot WINDOW PNG
maximized_shot() {
    local last=-1 end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
        read -r X Y WIDTH HEIGHT <<<"$(geometry "$1")"
        if maximized "$1"; then
            DISPLAY=$outer import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
            red=$(count_colour "$2" 128 0 0)
            [ "$red" -gt 1000 ] && [ "$red" = "$last" ] && return 0
            last=$red
        fi
        sleep 0.1
    done
    return 1
}

whole=""
for k in 1 2 3 4 5; do
    "$program" >"$out/weston-program-$k.log" 2>&1 &
    app=$!
    f1=$(wait_window Form1) || fail "round $k: no Form1"
    active_is "$f1" || fail "round $k: Form1 did not become the active window"
    click_control Form1 Command1
    f2=$(wait_window Form2) || fail "round $k: no Form2"
    maximized_shot "$f2" "$out/weston-form2-$k.png" ||
        fail "round $k: Form2 is $WIDTH x $HEIGHT, its figure not settled"
    [ -n "$whole" ] || whole=$red
    [ "$red" -gt 1000 ] && [ "$red" = "$whole" ] ||
        fail "round $k: Form2's figure has $red red pixels (first round: $whole)"
    echo "-- round $k: Form2 maximized, its figure whole ($red red pixels)"
    kill "$app"
    wait "$app" 2>/dev/null
done
# RIPRENDI and AVANTI bring their screen forward: Weston's window manager ignores raising and
# activating a mapped window, and the program maps it anew. Form3 shows its red title again once
# it is in front of the maximized plot, and the plot once AVANTI brings Form4 back.
"$program" >"$out/weston-program-forward.log" 2>&1 &
app=$!
f1=$(wait_window Form1) || fail "forward: no Form1"
xdotool mousemove --window "$f1" 336 404 click 1
f2=$(wait_window Form2) || fail "forward: no Form2"
maximized_shot "$f2" "$out/weston-forward-form2.png" || fail "forward: Form2 not settled"
xdotool mousemove --window "$f2" 418 80 click 1 key Home Right
xdotool mousemove --window "$f2" 260 212 click 1
f3=$(wait_window Form3) || fail "forward: no Form3"
shot_red() { # window png -> red pixels of the window's area as the screen shows it
    local X Y WIDTH HEIGHT
    read -r X Y WIDTH HEIGHT <<<"$(geometry "$1")"
    DISPLAY=$outer import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    count_colour "$2" 255 0 0
}
title_shows() { [ "$(shot_red "$f3" "$out/weston-forward-form3.png")" -gt 200 ]; }
eventually title_shows || fail "forward: Form3's title does not show"
xdotool mousemove --window "$f3" 336 424 click 1
f4=$(wait_window Form4) || fail "forward: no Form4"
title_hidden() { [ "$(shot_red "$f3" "$out/weston-forward-form4.png")" -lt 20 ]; }
eventually title_hidden || fail "forward: the plot does not cover Form3"
for k in 1 2 3; do
    xdotool mousemove --window "$f4" 120 68 click 1
    eventually title_shows || fail "forward $k: RIPRENDI leaves Form3 behind the plot"
    xdotool mousemove --window "$f3" 336 424 click 1
    eventually title_hidden || fail "forward $k: AVANTI leaves Form4 behind Form3"
    echo "-- forward $k: RIPRENDI brings Form3 forward, AVANTI the plot"
done
kill "$app"
wait "$app" 2>/dev/null
echo "weston: all rounds passed"
