#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program within bounds a school machine may set, on a large screen (run by xserver.sh at
# 3840 x 2160): 1 GB of address space (ulimit -v) through a long plot and its level lines, saves
# through Qt's file dialog and the print dialog opened and closed; and nothing written in a home
# folder of its own but the file saved elsewhere. Waits only on what the screen shows.
#   xserver.sh confined.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=${2:-.}
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; import -window root "$out/confined-failed.png" 2>/dev/null; exit 1; }
step() { echo "-- [${SECONDS} s] $*"; }

[ -n "${DISPLAY:-}" ] || fail "no X server: run as xserver.sh confined.sh PROGRAM OUTDIR"
. "$(dirname "$0")/lib.sh"
pids=()
home=$(mktemp -d)
saved=$(mktemp -d)
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$home" "$saved"
}
trap cleanup EXIT
listing() { (cd "$home" && find . -printf '%p %y %s %T@\n' | sort); }
before=$(listing)

limit=1048576 # KiB
(
    ulimit -v "$limit"
    exec env HOME="$home" LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 "$program"
) >"$out/confined.log" 2>&1 &
app=$!
pids+=("$app")

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
alive() { kill -0 "$app" 2>/dev/null || { wait "$app" || rc=$?; fail "$1: the program ended (status ${rc:-0}): $(tail -n 3 "$out/confined.log")"; }; }
memory() { awk '/VmSize|VmRSS/ {printf "%s %s %s  ", $1, $2, $3}' "/proc/$app/status"; }
threads() { ls "/proc/$app/task" | wc -l; }
showing() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
# A long run under way, behind its progress window: what the program holds while it runs (its
# buffers and its threads are there from its start), then Esc, which stops it and keeps what it
# drew.   run_under_way NAME
run_under_way() {
    local pw during
    pw=$(wait_window "Curva di transizione") || { alive "$1"; fail "$1: no progress window"; }
    for _ in 1 2 3 4 5; do
        alive "$1"
        showing "$pw" || break
        during="$(memory)threads $(threads)"
        sleep 0.2
    done
    echo "$1, during the run: $during" | tee -a "$out/figures.txt"
    xdotool key Escape
    wait_gone "Curva di transizione" || { alive "$1"; fail "$1: the progress window stayed"; }
    alive "$1"
}

step "the screens up to Form3 under ulimit -v $limit on a $(xdpyinfo | awk '/dimensions:/ {print $2}') screen"
f1=$(wait_window Form1) || { alive "start"; fail "no window Form1"; }
active_is "$f1" || fail "Form1 did not become the active window"
click "$f1" 336 404
f2=$(wait_window Form2) || { alive "Form2"; fail "no window Form2"; }
active_is "$f2" || fail "Form2 did not become the active window"
click "$f2" 418 80
xdotool key Home Right
click "$f2" 260 212
f3=$(wait_window Form3) || { alive "Form3"; fail "no window Form3"; }
active_is "$f3" || fail "Form3 did not become the active window"
echo "at Form3: $(memory)threads $(threads)" | tee -a "$out/figures.txt"

step "ALFA0 1e9: the run, then its level lines, each stopped with Esc"
click "$f3" 316 124
xdotool key ctrl+a
xdotool type --delay 20 1000000000
click "$f3" 336 424
f4=$(wait_window Form4) || { alive "Form4"; fail "no window Form4"; }
run_under_way "ALFA0 1e9"
active_is "$f4" || fail "Form4 is not the active window after the run"
click "$f4" 246 150
run_under_way "ALFA0 1e9 with level lines"
active_is "$f4" || fail "Form4 is not the active window after the level lines"

# Ctrl+S, the name typed into Qt's file dialog, Enter; a file is only there once it is whole.
#   save NAME
save() {
    xdotool key ctrl+s
    dialog=$(wait_window "Salva immagine") || { alive "save $1"; fail "no file dialog"; }
    active_is "$dialog" || fail "the file dialog did not take the focus"
    xdotool key ctrl+a
    xdotool type --delay 10 "$saved/$1"
    xdotool key Return
    wait_gone "Salva immagine" || fail "the file dialog did not close"
    # A page is drawn anew, behind the progress window, from every step drawn on the screen.
    local end=$((SECONDS + 150))
    until [ -s "$saved/$1" ]; do
        alive "save $1"
        [ "$SECONDS" -lt "$end" ] || fail "$1 not saved"
        sleep 0.2
    done
    active_is "$f4" || { alive "save $1"; fail "Form4 is not the active window after saving $1"; }
}
step "Ctrl+S: the figure saved outside the home folder as PNG, then as a PDF page"
save figura.png
save figura.pdf

step "Ctrl+P: the print dialog, closed with Esc"
xdotool key ctrl+p
printing=$(wait_window "Stampa") || { alive "print"; fail "no print dialog"; }
active_is "$printing" || fail "the print dialog did not take the focus"
xdotool key Escape
wait_gone "Stampa" || fail "the print dialog did not close"
active_is "$f4" || fail "Form4 is not the active window after the print dialog"

step "RIPRENDI, ESCI: status 0, and the home folder as it was"
click "$f4" 120 68
active_is "$f3" || fail "RIPRENDI did not bring Form3 to the front"
click "$f3" 136 424
rc=0
wait "$app" || rc=$?
[ "$rc" = 0 ] || fail "the program ended with status $rc: $(tail -n 3 "$out/confined.log")"
after=$(listing)
[ "$after" = "$before" ] || fail "the home folder changed: $(diff <(echo "$before") <(echo "$after") | grep '^>' | tr '\n' ' ')"
echo "confined: all steps passed"
