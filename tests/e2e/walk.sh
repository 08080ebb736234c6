#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What needs the built program as its own process, in a real X server with a window manager:
# the start-up time, a window of another program laid over a figure, the peak memory of a walk
# through the four screens, and the exit status of "ESCI". Clicks and keys with xdotool, checks by
# screenshots read pixel by pixel. The screens themselves are walked in test_screens.
#   xserver.sh walk.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=${2:-.}
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; import -window root "$out/failed-root.png" 2>/dev/null; exit 1; }
step() { echo "-- $*"; }

# Run inside xserver.sh: the X server and the window manager are there.
[ -n "${DISPLAY:-}" ] || fail "no X server: run as xserver.sh walk.sh PROGRAM OUTDIR"
. "$(dirname "$0")/lib.sh"
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT

# Start-up: from process start to Form1 on screen, median of five starts (printed, not judged).
startups=()
for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    p=$!
    for _ in $(seq 1 2000); do
        xdotool search --onlyvisible --name "^Form1\$" >/dev/null 2>&1 && break
    done
    t1=$(date +%s%N)
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null || true
    startups+=($(((t1 - t0) / 1000000)))
    sleep 0.3
done
median=$(printf '%s\n' "${startups[@]}" | sort -n | sed -n 3p)
# The figures are also kept in OUTDIR/figures.txt, for make test to show.
echo "start-up to Form1 shown: ${median} ms (median of five: ${startups[*]})" | tee "$out/figures.txt"

# An Italian user: decimal comma.
LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 "$program" &
app=$!
pids+=("$app")

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.6; }
size_of() { xdotool getwindowgeometry --shell "$1" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}'; }
shot() { import -window "$1" "$out/$2.png"; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:- ; }

step "Form1 comes up alone, not maximized, client area 778 x 571"
f1=$(wait_window Form1) || fail "no window Form1"
sleep 0.5
read -r w h <<<"$(size_of "$f1")"
[ "$w" = 778 ] && [ "$h" = 571 ] || fail "Form1 is $w x $h"
for t in Form2 Form3 Form4; do
    ! xdotool search --onlyvisible --name "^$t\$" >/dev/null 2>&1 || fail "$t open at start"
done
shot "$f1" e2e-form1
[ "$(count_colour "$out/e2e-form1.png" 0 0 0)" -gt 500 ] || fail "the welcome note shows no text"

step "AVANTI opens Form2 maximized"
click "$f1" 336 404
f2=$(wait_window Form2) || fail "no window Form2"
sleep 0.8
read -r w h <<<"$(size_of "$f2")"
[ "$w" -ge 1200 ] && [ "$h" -ge 900 ] || fail "Form2 is not maximized: $w x $h"
shot "$f2" e2e-form2
figure=$(count_colour "$out/e2e-form2.png" 128 0 0)
[ "$figure" -gt 1000 ] || fail "no calibration figure"

# The calibration figure of ratio 0.51 is on screen whole: as many red pixels as the first time,
# and the horizontal axis across the whole width but where the circle crosses it.
#   whole_figure PNG -> status
whole_figure() {
    local red axis
    red=$(count_colour "$1" 128 0 0)
    convert "$1" -crop "${w}x1+0+$((h / 2))" +repage "$out/axis.png"
    axis=$(count_colour "$out/axis.png" 0 0 0)
    [ "$red" = "$figure" ] && [ "$axis" -ge $((w - 4)) ] && return 0
    echo "   $(basename "$1"): $red red pixels (whole: $figure), axis $axis of $w" >&2
    return 1
}
# Whole also where the welcome screen lay over the new window a moment before it came to the front.
whole_figure "$out/e2e-form2.png" || fail "the calibration figure is not whole"
# Runs a check five times and fails with the count of misses.   five NAME COMMAND...
five() {
    local name=$1 missed=0
    shift
    for k in 1 2 3 4 5; do "$@" "$k" || missed=$((missed + 1)); done
    [ "$missed" = 0 ] || fail "$name: missed $missed of 5"
}

# Another application's window over the figure, then gone.   cover WINDOW PNG-BEFORE PNG-AFTER
cover() {
    shot "$1" "$2"
    xmessage -geometry 500x400+300+250 -name cover "cover" &
    local cov=$!
    sleep 1
    kill "$cov"
    wait "$cov" 2>/dev/null || true
    sleep 0.8
    shot "$1" "$3"
}

# Form1 brought in front, then its "AVANTI": Form2's activation draws the whole figure again.
over_again() {
    xdotool windowactivate --sync "$f1"
    active_is "$f1" || return 1
    sleep 0.3
    click "$f1" 336 404
    active_is "$f2" || return 1
    sleep 0.5
    shot "$f2" "e2e-form2-again-$1"
    whole_figure "$out/e2e-form2-again-$1.png"
}

step "covering and uncovering after the activation wipes the figure where it was covered, five times"
covered() {
    over_again "$1" || return 1
    cover "$f2" "e2e-form2-before-$1" "e2e-form2-uncovered-$1"
    local after
    after=$(count_colour "$out/e2e-form2-uncovered-$1.png" 128 0 0)
    [ "$after" -lt "$figure" ] && [ "$after" -gt 0 ] && return 0
    echo "   uncovered: $after red pixels (whole: $figure)" >&2
    return 1
}
five "cover and uncover Form2" covered

step "OK - continua refused at once: a message box, closed with Enter"
click "$f2" 260 212
box=$(wait_window "Curva di transizione") || fail "no message box"
shot "$box" e2e-message
xdotool key Return
wait_gone "Curva di transizione" || fail "the message box did not close"
! xdotool search --onlyvisible --name "^Form3\$" >/dev/null 2>&1 || fail "Form3 opened at ratio 0.51"

# The bar to its start (Home, with the focus that a click gives it), then one step right: 0.55.
ratio_055() {
    click "$f2" 418 80
    xdotool key Home
    sleep 0.3
    click "$f2" 418 80
}
step "one step right on the scroll bar from its start, then OK - continua"
ratio_055
click "$f2" 260 212
f3=$(wait_window Form3) || fail "no window Form3"
sleep 0.8

step "a word in Text3: message box, the field turns red; then corrected"
# Text3 lies in Frame2 (48, 216) at (96, 24), 33 x 25.
click "$f3" 160 252
xdotool key ctrl+a
xdotool type --delay 20 "dieci"
click "$f3" 336 424
box=$(wait_window "Curva di transizione") || fail "no message for Text3"
xdotool key Return
wait_gone "Curva di transizione" || fail "the message box did not close"
sleep 0.5
shot "$f3" e2e-form3-rejected
p=$(pixel "$out/e2e-form3-rejected.png" 173 260)
case "$p" in *"255,0,0"*) ;; *) fail "Text3 is not red after the rejection: $p" ;; esac
click "$f3" 160 252
xdotool type --delay 20 "10"

step "AVANTI: Form4 with the default plot"
click "$f3" 336 424
f4=$(wait_window Form4) || fail "no window Form4"
sleep 1
shot "$f4" e2e-form4
read -r w h <<<"$(size_of "$f4")"
green=$(count_colour "$out/e2e-form4.png" 0 128 0)
[ "$green" -gt 100 ] || fail "no transition curve in palette colour 2 ($green pixels)"
step "covering and uncovering keeps the plot"
cover "$f4" e2e-form4-before e2e-form4-uncovered
before=$(count_colour "$out/e2e-form4-before.png" 0 128 0)
after=$(count_colour "$out/e2e-form4-uncovered.png" 0 128 0)
[ "$after" = "$before" ] || fail "the plot changed when uncovered ($before, then $after)"

step "Traccia linee di LIVELLO: curve in 3, dotted level lines in 4"
click "$f4" 246 150
shot "$f4" e2e-form4-levels
[ "$(count_colour "$out/e2e-form4-levels.png" 0 128 128)" -gt 100 ] || fail "no curve in colour 3"
[ "$(count_colour "$out/e2e-form4-levels.png" 128 0 0)" -gt 100 ] || fail "no level lines in colour 4"

step "RIPRENDI: Form3 in front, fields white again"
click "$f4" 120 68
sleep 0.5
shot "$f3" e2e-form3-again
p=$(pixel "$out/e2e-form3-again.png" 173 260)
case "$p" in *"255,255,255"*) ;; *) fail "Text3 is not white again: $p" ;; esac

peak=$(awk '/VmHWM/ {print $2, $3}' "/proc/$app/status")
echo "peak resident memory after the walk's plots (screen 1920 x 1080): $peak" | tee -a "$out/figures.txt"
[ -n "${WALK_MEMORY_DETAIL:-}" ] && awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) print rss[n], n}' "/proc/$app/smaps" | sort -rn | head -12


# A plot too long to wait for: the progress window comes, the curve grows under it, Esc stops it
# at once and what was drawn stays; RIPRENDI then answers. The figure is compared by its
# background pixels, with the progress window and its frame blacked out.   long_plot ALFA0 NAME
long_plot() {
    click "$f3" 316 124
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    click "$f3" 336 424
    local pw a b c t0 t1 X Y WIDTH HEIGHT fx fy
    pw=$(wait_window "Curva di transizione") || fail "no progress window for ALFA0 $1"
    eval "$(xdotool getwindowgeometry --shell "$pw")"
    local px=$X py=$Y pwidth=$WIDTH pheight=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$f4")"
    fx=$((px - X - 40)) fy=$((py - Y - 60))
    local box="rectangle $fx,$fy $((fx + pwidth + 80)),$((fy + pheight + 100))"
    figure_shot() { shot "$f4" "$1" && convert "$out/$1.png" -alpha off -fill black -draw "$box" -alpha off "$out/$1.png"; }
    figure_shot "e2e-long-$2-a"
    sleep 0.7
    figure_shot "e2e-long-$2-b"
    a=$(count_colour "$out/e2e-long-$2-a.png" 239 239 239)
    b=$(count_colour "$out/e2e-long-$2-b.png" 239 239 239)
    [ "$b" -lt "$a" ] || fail "ALFA0 $1: the curve did not grow under the progress window ($a, then $b background pixels)"
    t0=$(date +%s%N)
    xdotool key Escape
    wait_gone "Curva di transizione" || fail "ALFA0 $1: Esc did not close the progress window"
    t1=$(date +%s%N)
    echo "ALFA0 $1: progress window gone $(((t1 - t0) / 1000000)) ms after Esc" | tee -a "$out/figures.txt"
    figure_shot "e2e-long-$2-c"
    c=$(count_colour "$out/e2e-long-$2-c.png" 239 239 239)
    [ "$c" -le "$b" ] || fail "ALFA0 $1: the curve drawn was lost on cancel ($b, then $c background pixels)"
    click "$f4" 120 68
    active_is "$f3" || fail "ALFA0 $1: RIPRENDI did not bring Form3 back after the cancelled run"
}
step "ALFA0 1e9, then 1e17: the progress window, the curve grows, Esc stops it, RIPRENDI answers"
long_plot 1000000000 1e9
long_plot 100000000000000000 1e17

step "ESCI ends the program with status 0"
click "$f3" 136 424
rc=0
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || rc=$?
[ "$rc" = 0 ] || fail "the program ended with status $rc"
# For the README: the four screens as this walk saw them, at half size.
if [ -n "${WALK_SCREENSHOTS:-}" ]; then
    mkdir -p "$WALK_SCREENSHOTS"
    convert "$out/e2e-form1.png" "$WALK_SCREENSHOTS/form1.png"
    convert "$out/e2e-form2.png" -resize 50% "$WALK_SCREENSHOTS/form2.png"
    convert "$out/e2e-form3-rejected.png" -resize 50% "$WALK_SCREENSHOTS/form3.png"
    convert "$out/e2e-form4-levels.png" -resize 50% "$WALK_SCREENSHOTS/form4.png"
    echo "screenshots in $WALK_SCREENSHOTS"
fi
echo "walk: all steps passed"
