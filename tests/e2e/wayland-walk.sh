#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a GNOME Wayland desktop, started as a user starts it, five times: Form2's figure
# drawn whole, still whole after the message box of "OK - continua" (a dialog of Form2, over it)
# and after another window took the focus and went away; Form4's plot drawn; "RIPRENDI" puts
# Form3 in front; "AVANTI" brings a minimized Form4 back and plots; "ESCI" ends with status 0. Windows are found on the desktop's XWayland; clicks, keys and screenshots go through
# the compositor (INPUT_DISPLAY).   desktop.sh mutter wayland-walk.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=${2:-.}
mkdir -p "$out"
[ -n "${INPUT_DISPLAY:-}" ] || { echo "run as desktop.sh mutter wayland-walk.sh PROGRAM OUTDIR" >&2; exit 2; }

. "$(dirname "$0")/lib.sh"
fail_shot=$out/wayland-failed.png
app=""
cleanup() { [ -n "$app" ] && kill "$app" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT

input() { DISPLAY=$INPUT_DISPLAY "$@"; }

# Form2's figure with as many red pixels as in the first round's first look, which must show a
# settled figure.   still_whole ROUND NAME WHEN
still_whole() {
    if [ -z "$whole" ]; then
        settled_shot "$f2" "wayland-form2-$2-$1" 1000 128 0 0 ||
            fail "round $1: no calibration figure ($settled red pixels)"
        whole=$settled
    fi
    eventually whole_now "wayland-form2-$2-$1" || fail "round $1: $3, $count red pixels of $whole"
}
whole_now() {
    shot "$f2" "$1"
    count=$(count_colour "$out/$1.png" 128 0 0)
    [ "$count" = "$whole" ]
}

whole=""
round() {
    local k=$1 rc cover coverwin box bx by bw bh X Y WIDTH HEIGHT
    step "round $k: Form2 drawn whole"
    # Through XWayland, as a user of a build on Qt 6.4 has it; where the program would go native
    # (built on Qt 6.5 or later), native-walk.sh walks that.
    QT_QPA_PLATFORM=xcb "$program" >"$out/wayland-program-$k.log" 2>&1 &
    app=$!
    f1=$(wait_window Form1) || fail "round $k: no Form1"
    active_is "$f1" || fail "round $k: Form1 did not become the active window"
    # Mutter takes the pointer to a window only once it shows it: the welcome note on the desktop.
    settled_shot "$f1" "wayland-form1-$k" 500 0 0 0 || fail "round $k: Form1 is not shown"
    # A click that Mutter gave no window (it can miss one on a window just mapped, on a loaded
    # machine) is given again, as a user would, while no Form2 has come.
    f2=""
    for _ in 1 2 3; do
        click_control Form1 Command1
        for _ in $(seq 1 50); do
            f2=$(visible_windows Form2 | tail -n 1 || true)
            [ -n "$f2" ] && break 2
            sleep 0.1
        done
    done
    [ -n "$f2" ] || fail "round $k: no Form2"
    active_is "$f2" || fail "round $k: Form2 did not become the active window"
    eventually maximized "$f2" || fail "round $k: Form2 is not maximized: $(geometry "$f2")"
    still_whole "$k" shown "when shown"

    step "round $k: the message box of OK - continua is a dialog of Form2, over it, its title whole"
    click_control Form2 Command1
    box=$(wait_window "Curva di transizione") || fail "round $k: no message box"
    xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$f2")\$" ||
        fail "round $k: the message box does not belong to Form2"
    xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' ||
        fail "round $k: the message box is no dialog"
    read -r bx by bw bh <<<"$(geometry "$box")"
    read -r X Y WIDTH HEIGHT <<<"$(geometry "$f2")"
    [ "$bw" -ge 300 ] || fail "round $k: the message box is $bw pixels wide"
    [ $((bx + bw / 2)) -gt "$X" ] && [ $((bx + bw / 2)) -lt $((X + WIDTH)) ] &&
        [ $((by + bh / 2)) -gt "$Y" ] && [ $((by + bh / 2)) -lt $((Y + HEIGHT)) ] ||
        fail "round $k: the message box is not over Form2 ($bx,$by)"

    step "round $k: still whole after the message box of OK - continua"
    input xdotool key Return
    wait_gone "Curva di transizione" || fail "round $k: the message box did not close"
    still_whole "$k" message "after the message box"

    step "round $k: still whole after another window took the focus and went away"
    xmessage -geometry 500x400+300+250 -name cover "cover" &
    cover=$!
    coverwin=$(wait_window cover) || fail "round $k: the other window did not come"
    active_is "$coverwin" || fail "round $k: the other window did not take the focus"
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    active_is "$f2" || fail "round $k: Form2 did not get the focus back"
    still_whole "$k" cover "after another window"

    step "round $k: Form4's plot"
    # The bar to its start, then one step right with the arrow key: 0.55.
    click_control Form2 HScroll1 -7 8
    input xdotool key Home Right
    click_control Form2 Command1
    f3=$(wait_window Form3) || fail "round $k: no Form3"
    active_is "$f3" || fail "round $k: Form3 did not become the active window"
    eventually maximized "$f3" || fail "round $k: Form3 is not maximized: $(geometry "$f3")"
    click_control Form3 Command2
    f4=$(wait_window Form4) || fail "round $k: no Form4"
    active_is "$f4" || fail "round $k: Form4 did not become the active window"
    eventually maximized "$f4" || fail "round $k: Form4 is not maximized: $(geometry "$f4")"
    settled_shot "$f4" "wayland-form4-$k" 100 0 128 0 ||
        fail "round $k: no transition curve ($settled pixels)"

    step "round $k: RIPRENDI puts Form3 in front"
    click_control Form4 Command1
    active_is "$f3" || fail "round $k: Form3 is not in front after RIPRENDI"

    step "round $k: Form4 minimized, then AVANTI brings it back and plots again"
    xdotool windowminimize "$f4"
    for _ in $(seq 1 50); do
        xprop -id "$f4" WM_STATE | grep -q Iconic && break
        sleep 0.1
    done
    xprop -id "$f4" WM_STATE | grep -q Iconic || fail "round $k: Form4 was not minimized"
    click_control Form3 Command2
    active_is "$f4" || fail "round $k: AVANTI did not bring the minimized Form4 back"
    # The first plot drew its curve in palette colour 2; Form3's AVANTI keeps the colour index at
    # 1, so this one draws it in 3.
    settled_shot "$f4" "wayland-form4-restored-$k" 100 0 128 128 ||
        fail "round $k: no new plot on the restored Form4 ($settled pixels)"
    click_control Form4 Command1
    active_is "$f3" || fail "round $k: Form3 is not in front after the second RIPRENDI"

    step "round $k: ESCI ends with status 0"
    click_control Form3 Command1
    rc=0
    for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    wait "$app" || rc=$?
    app=""
    [ "$rc" = 0 ] || fail "round $k: the program ended with status $rc"
}
for k in 1 2 3 4 5; do round "$k"; done
echo "wayland walk: all rounds passed"
