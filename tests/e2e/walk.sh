#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What needs the built program as its own process, in a real X server with a window manager:
# the start-up time, a window of another program laid over a figure, the peak memory of a walk
# through the four screens, and the exit status of "ESCI". Clicks on the controls by their names
# and keys with xdotool, checks by screenshots read pixel by pixel. The screens themselves are walked in test_screens. Every wait
# is on what the screen shows or the window manager says, never on time alone: a slow or loaded
# machine takes longer, it does not fail.   xserver.sh walk.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=${2:-.}
mkdir -p "$out"

. "$(dirname "$0")/lib.sh"
fail_shot=$out/failed-root.png

# Run inside xserver.sh: the X server and the window manager are there.
[ -n "${DISPLAY:-}" ] || fail "no X server: run as xserver.sh walk.sh PROGRAM OUTDIR"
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
        visible_windows Form1 >/dev/null && break
    done
    t1=$(date +%s%N)
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null || true
    startups+=($(((t1 - t0) / 1000000)))
    # The next start is timed once this one's Form1 has gone from the server.
    wait_gone Form1 || fail "Form1 stayed on screen after its program ended"
done
median=$(printf '%s\n' "${startups[@]}" | sort -n | sed -n 3p)
# The figures are also kept in OUTDIR/figures.txt, for make test to show.
echo "start-up to Form1 shown: ${median} ms (median of five: ${startups[*]})" | tee "$out/figures.txt"

# An Italian user: decimal comma.
LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 "$program" &
app=$!
pids+=("$app")

size_of() { xdotool getwindowgeometry --shell "$1" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}'; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:- ; }
# The window shows the colour RGB at the point of the control (as control_point has it).
#   shows WINDOW NAME SCREEN CONTROL X Y RGB
shows() {
    local at
    shot "$1" "$2"
    at=$(control_point "$3" "$4" "$5" "$6") || return 1
    # shellcheck disable=SC2086 # x y
    pixel_seen=$(pixel "$out/$2.png" $at)
    case "$pixel_seen" in *"($7)"*) return 0 ;; esac
    return 1
}

step "Form1 comes up alone, not maximized, client area 778 x 571"
f1=$(wait_window Form1) || fail "no window Form1"
active_is "$f1" || fail "Form1 did not become the active window"
read -r w h <<<"$(size_of "$f1")"
[ "$w" = 778 ] && [ "$h" = 571 ] || fail "Form1 is $w x $h"
for t in Form2 Form3 Form4; do
    ! visible_windows "$t" >/dev/null || fail "$t open at start"
done
settled_shot "$f1" e2e-form1 500 0 0 0 || fail "the welcome note shows no text"

step "AVANTI opens Form2 maximized"
click_control Form1 Command1
f2=$(wait_window Form2) || fail "no window Form2"
active_is "$f2" || fail "Form2 did not become the active window"
eventually maximized "$f2" || fail "Form2 is not maximized: $(size_of "$f2")"
read -r w h <<<"$(size_of "$f2")"
settled_shot "$f2" e2e-form2 1000 128 0 0 || fail "no calibration figure"
figure=$settled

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

# Another application's window over the figure, shown and then gone; the window under it has
# answered the uncovering once no white pixel of the other (xmessage's background) is left where
# it lay, which the server leaves there until the program paints, and two shots in a row agree.
#   cover WINDOW PNG-BEFORE PNG-AFTER
cover() {
    local X Y WIDTH HEIGHT cov win area now previous="" end
    shot "$1" "$2"
    xmessage -geometry 500x400+300+250 -name cover "cover" &
    cov=$!
    win=$(wait_window cover) && active_is "$win" ||
        { kill "$cov"; echo "   the covering window did not come" >&2; return 1; }
    kill "$cov"
    wait "$cov" 2>/dev/null || true
    wait_gone cover || { echo "   the covering window did not go" >&2; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$1")"
    area="500x400+$((300 - X))+$((250 - Y))"
    end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
        shot "$1" "$3"
        convert "$out/$3.png" -crop "$area" +repage "$out/cover-area.png"
        now=$(identify -format %# "$out/$3.png")
        [ "$(count_colour "$out/cover-area.png" 255 255 255)" = 0 ] && [ "$now" = "$previous" ] &&
            return 0
        previous=$now
        sleep 0.1
    done
    echo "   $(basename "$3"): the covering window's pixels stayed" >&2
    return 1
}

# Form1 brought in front, then its "AVANTI": Form2's activation draws the whole figure again.
over_again() {
    xdotool windowactivate --sync "$f1"
    active_is "$f1" || return 1
    click_control Form1 Command1
    active_is "$f2" || return 1
    eventually whole_shot "e2e-form2-again-$1" || { whole_figure "$out/e2e-form2-again-$1.png"; return 1; }
}
whole_shot() { shot "$f2" "$1" && whole_figure "$out/$1.png" 2>/dev/null; }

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
click_control Form2 Command1
box=$(wait_window "Curva di transizione") || fail "no message box"
active_is "$box" || fail "the message box did not take the focus"
shot "$box" e2e-message
xdotool key Return
wait_gone "Curva di transizione" || fail "the message box did not close"
! visible_windows Form3 >/dev/null || fail "Form3 opened at ratio 0.51"

# The bar to its start (Home, with the focus that a click gives it), then one step right with the
# arrow key, which steps once however long the program takes to see the key go up: 0.55.
# The click is on the bar's right arrow, 7 pixels in from its right end.
ratio_055() {
    active_is "$f2" || fail "Form2 did not get the focus back from the message box"
    click_control Form2 HScroll1 -7 8
    xdotool key Home Right
}
step "one step right on the scroll bar from its start, then OK - continua"
ratio_055
click_control Form2 Command1
f3=$(wait_window Form3) || fail "no window Form3"
active_is "$f3" || fail "Form3 did not become the active window"

step "a word in Text3: message box, the field turns red; then corrected"
click_control Form3 Text3
xdotool key ctrl+a
xdotool type --delay 20 "dieci"
click_control Form3 Command2
box=$(wait_window "Curva di transizione") || fail "no message for Text3"
active_is "$box" || fail "the message for Text3 did not take the focus"
xdotool key Return
wait_gone "Curva di transizione" || fail "the message box did not close"
active_is "$f3" || fail "Form3 did not get the focus back from the message box"
# Text3's background, near its lower right corner, clear of its text and its frame.
eventually shows "$f3" e2e-form3-rejected Form3 Text3 -4 -5 255,0,0 ||
    fail "Text3 is not red after the rejection: $pixel_seen"
click_control Form3 Text3
xdotool type --delay 20 "10"

step "AVANTI: Form4 with the default plot"
click_control Form3 Command2
f4=$(wait_window Form4) || fail "no window Form4"
active_is "$f4" || fail "Form4 did not become the active window"
eventually maximized "$f4" || fail "Form4 is not maximized: $(size_of "$f4")"
settled_shot "$f4" e2e-form4 100 0 128 0 || fail "no transition curve in palette colour 2"
step "covering and uncovering keeps the plot"
cover "$f4" e2e-form4-before e2e-form4-uncovered
before=$(count_colour "$out/e2e-form4-before.png" 0 128 0)
after=$(count_colour "$out/e2e-form4-uncovered.png" 0 128 0)
[ "$after" = "$before" ] || fail "the plot changed when uncovered ($before, then $after)"

step "Traccia linee di LIVELLO: curve in 3, dotted level lines in 4"
click_control Form4 Command4
settled_shot "$f4" e2e-form4-levels 100 0 128 128 || fail "no curve in colour 3"
[ "$(count_colour "$out/e2e-form4-levels.png" 128 0 0)" -gt 100 ] || fail "no level lines in colour 4"

step "RIPRENDI: Form3 in front, fields white again"
click_control Form4 Command1
active_is "$f3" || fail "RIPRENDI did not bring Form3 to the front"
eventually shows "$f3" e2e-form3-again Form3 Text3 -4 -5 255,255,255 ||
    fail "Text3 is not white again: $pixel_seen"

peak=$(awk '/VmHWM/ {print $2, $3}' "/proc/$app/status")
echo "peak resident memory after the walk's plots (screen 1920 x 1080): $peak" | tee -a "$out/figures.txt"
[ -n "${WALK_MEMORY_DETAIL:-}" ] && awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) print rss[n], n}' "/proc/$app/smaps" | sort -rn | head -12


# The rows of dark pixels in a shot of the progress window, "top bottom" a line: what is being
# done, the bar's percentage, "Passi: N di M", the time left and the button.   dark_rows PNG
dark_rows() {
    convert "$1" -colorspace gray -threshold 40% -depth 8 txt:- |
        awk -F'[,:]' 'NR > 1 && /#000000/ {dark[$2 + 0] = 1}
            END {top = -1
                 for (y = 0; y <= 4096; y++)
                     if (y in dark) { if (top < 0) top = y }
                     else if (top >= 0) { print top, y - 1; top = -1 } }'
}
# Progress window and Form4 geometry for figure_shot: the progress window with its frame and
# shadow room blacked out of the figure.   progress_box PROGRESS-WINDOW
progress_box() {
    local X Y WIDTH HEIGHT px py pwidth pheight fx fy
    eval "$(xdotool getwindowgeometry --shell "$1")"
    px=$X py=$Y pwidth=$WIDTH pheight=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$f4")"
    fx=$((px - X - 40)) fy=$((py - Y - 60))
    box="rectangle $fx,$fy $((fx + pwidth + 80)),$((fy + pheight + 100))"
}
figure_shot() {
    shot "$f4" "$1" &&
        convert "$out/$1.png" -alpha off -fill black -draw "$box" -alpha off "$out/$1.png"
}
showing() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# A plot too long to wait for: the progress window comes and shows the run going on, Esc stops it
# at once and what was drawn stays; RIPRENDI then answers. How the run shows that it goes on
# depends on ALFA0. At 1e9 the blend angle grows by 9e-8 degrees a step and the curve's points
# leave ellipse A for B all through the run, so the figure gains pixels as long as it runs: shots
# are taken until one has fewer background pixels than the first, each taken while the progress
# window still shows. At 1e17 the angle grows by 9e-16 degrees a step, the points stay on A's
# pixels, all of which are drawn within the first second: what changes for the user is the count
# of steps done in the progress window's third row, shot until it differs from the first.
#   long_plot ALFA0 NAME pixels|steps
long_plot() {
    click_control Form3 Text6
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    click_control Form3 Command2
    local pw a b c t0 t1 rows band end seen=""
    pw=$(wait_window "Curva di transizione") || fail "no progress window for ALFA0 $1"
    progress_box "$pw"
    end=$((SECONDS + 30))
    if [ "$3" = pixels ]; then
        figure_shot "e2e-long-$2-a"
        a=$(count_colour "$out/e2e-long-$2-a.png" 239 239 239)
        while [ -z "$seen" ] && [ "$SECONDS" -lt "$end" ]; do
            figure_shot "e2e-long-$2-b"
            showing "$pw" || fail "ALFA0 $1: the run ended before the curve was seen to grow"
            b=$(count_colour "$out/e2e-long-$2-b.png" 239 239 239)
            [ "$b" -lt "$a" ] && seen=1
        done
        [ -n "$seen" ] || fail "ALFA0 $1: the curve did not grow under the progress window ($a, then $b background pixels)"
    else
        shot "$pw" "e2e-long-$2-steps-a"
        rows=$(dark_rows "$out/e2e-long-$2-steps-a.png")
        [ "$(wc -l <<<"$rows")" -ge 5 ] || fail "ALFA0 $1: the progress window shows no rows of text: $rows"
        read -r t0 t1 <<<"$(sed -n 3p <<<"$rows")"
        band="$(identify -format %w "$out/e2e-long-$2-steps-a.png")x$((t1 - t0 + 1))+0+$t0"
        a=$(convert "$out/e2e-long-$2-steps-a.png" -crop "$band" +repage -format %# info:-)
        while [ -z "$seen" ] && [ "$SECONDS" -lt "$end" ]; do
            shot "$pw" "e2e-long-$2-steps-b"
            b=$(convert "$out/e2e-long-$2-steps-b.png" -crop "$band" +repage -format %# info:-)
            [ "$b" != "$a" ] && seen=1
        done
        [ -n "$seen" ] || fail "ALFA0 $1: the count of steps done did not change"
    fi
    figure_shot "e2e-long-$2-b"
    b=$(count_colour "$out/e2e-long-$2-b.png" 239 239 239)
    t0=$(date +%s%N)
    xdotool key Escape
    wait_gone "Curva di transizione" || fail "ALFA0 $1: Esc did not close the progress window"
    t1=$(date +%s%N)
    echo "ALFA0 $1: progress window gone $(((t1 - t0) / 1000000)) ms after Esc" | tee -a "$out/figures.txt"
    figure_shot "e2e-long-$2-c"
    c=$(count_colour "$out/e2e-long-$2-c.png" 239 239 239)
    [ "$c" -le "$b" ] || fail "ALFA0 $1: the curve drawn was lost on cancel ($b, then $c background pixels)"
    click_control Form4 Command1
    active_is "$f3" || fail "ALFA0 $1: RIPRENDI did not bring Form3 back after the cancelled run"
}
step "ALFA0 1e9, then 1e17: the progress window, the run goes on under it, Esc stops it, RIPRENDI answers"
long_plot 1000000000 1e9 pixels
long_plot 100000000000000000 1e17 steps

# "Cancella e riprendi" at ALFA0 1e9, waited for to its end.   full_run NAME [during COMMAND...]
full_run() {
    local name=$1 pw end
    shift
    click_control Form4 Command2
    pw=$(wait_window "Curva di transizione") || fail "$name: no progress window"
    [ $# -gt 0 ] && { "$@" "$pw" || fail "$name: $*"; }
    end=$((SECONDS + 150))
    while showing "$pw"; do
        [ "$SECONDS" -lt "$end" ] || fail "$name: the run did not end"
        sleep 0.1
    done
}
# Form4 un-maximized by the window manager while the progress window still shows.
unmaximize() {
    wmctrl -i -r "$f4" -b remove,maximized_vert,maximized_horz || return 1
    eventually not_maximized "$f4" || return 1
    showing "$1" || { echo "   the run ended before Form4 was un-maximized" >&2; return 1; }
}
not_maximized() { ! maximized "$1"; }
# A shot of the window once three shots in a row agree: it has painted where the progress window
# lay.   still_shot WINDOW NAME
still_shot() {
    local same=0 last="" now end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
        shot "$1" "$2"
        now=$(identify -format %# "$out/$2.png")
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        [ "$same" -ge 2 ] && return 0
        last=$now
        sleep 0.1
    done
    return 1
}
step "Form4 un-maximized during a long run: every step drawn at the scale the run began with"
click_control Form3 Text6
xdotool key ctrl+a
xdotool type --delay 20 1000000000
click_control Form3 Command2
wait_window "Curva di transizione" >/dev/null || fail "no progress window for ALFA0 1e9"
xdotool key Escape
wait_gone "Curva di transizione" || fail "Esc did not close the progress window"
active_is "$f4" || fail "Form4 is not the active window after the cancelled run"
# The same run twice from a clear picture: Form4 maximized throughout, then un-maximized under
# the progress window. Below the controls, the smaller window shows what the larger one showed
# there: the curve at the new size would lie in it, drawn smaller about the middle of the window.
full_run "maximized throughout"
still_shot "$f4" e2e-scale-maximized || fail "Form4 did not settle after the run"
full_run "un-maximized" unmaximize
still_shot "$f4" e2e-scale-unmaximized || fail "Form4 did not settle after the run"
read -r w h <<<"$(size_of "$f4")"
common="${w}x$((h - 170))+0+170"
for k in maximized unmaximized; do
    convert "$out/e2e-scale-$k.png" -crop "$common" +repage -alpha off -fill black +opaque \
        'rgb(239,239,239)' "$out/e2e-scale-$k-crop.png"
done
differ=$(compare -metric AE "$out/e2e-scale-maximized-crop.png" "$out/e2e-scale-unmaximized-crop.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the run un-maximized drew at another scale: $differ pixels differ below the controls"
click_control Form4 Command1
active_is "$f3" || fail "RIPRENDI did not bring Form3 back"
# What the long runs leave: a run's buffers are given back when it ends.
memory=$(awk '/VmHWM|VmRSS/ {printf "%s %s %s  ", $1, $2, $3}' "/proc/$app/status")
echo "memory after the long runs (three cancelled, two finished): $memory" | tee -a "$out/figures.txt"

step "ESCI ends the program with status 0"
click_control Form3 Command1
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
