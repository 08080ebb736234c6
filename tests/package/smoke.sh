#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program as a user does and walks its four screens with the mouse and the keyboard,
# clicking the controls by their names:
# Form1's AVANTI, the calibration bar one step right of its start and "OK - continua", Form3's
# AVANTI on the default parameters, Form4's RIPRENDI, then Form3's ESCI, which must end the
# program with status 0. Each step waits for the window it brings to be the active one. Run
# inside tests/e2e/xserver.sh: by the package check on the unpacked program, and by autopkgtest
# on the installed one.   smoke.sh PROGRAM
set -u
. "$(dirname "$0")/../e2e/lib.sh"
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null' EXIT
# The window TITLE, once it shows and is the active window.   screen TITLE -> window id
screen() {
    local w
    w=$(wait_window "$1") || return 1
    active_is "$w" || return 1
    echo "$w"
}
"$1" &
app=$!
f1=$(screen Form1) || fail "the program showed no Form1"
click_control Form1 Command1
f2=$(screen Form2) || fail "AVANTI on Form1 showed no Form2"
# The bar to its start, then one step right: a ratio of 0.55, which "OK - continua" takes. (The
# click, on the bar's right arrow, gives it the focus.)
click_control Form2 HScroll1 -7 8
xdotool key Home Right
click_control Form2 Command1
f3=$(screen Form3) || fail "OK - continua on Form2 showed no Form3"
click_control Form3 Command2
f4=$(screen Form4) || fail "AVANTI on Form3 showed no Form4"
click_control Form4 Command1
active_is "$f3" || fail "RIPRENDI on Form4 did not bring Form3 back"
click_control Form3 Command1
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app" 2>/dev/null || fail "ESCI did not end the program"
rc=0
wait "$app" || rc=$?
app=""
[ "$rc" = 0 ] || fail "ESCI ended the program with status $rc"
echo "smoke: Form1, Form2, Form3, Form4 and ESCI"
