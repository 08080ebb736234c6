#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a native Wayland client on a nested compositor, walked with the keyboard as a
# user can: Form1's AVANTI, Form2's calibration and "OK - continua", Form3's AVANTI; the plot
# holds only the palette's colours, the window's background and its foreground, and its pens are
# as wide as on X11 at the same ratio, where the screen can be read back at its device pixels
# (not nested Mutter's window at a fractional scale). Then "RIPRENDI" brings Form3 in front of
# the maximized plot and "AVANTI" the plot in front of Form3, twice with the keyboard and three
# times clicked, each read back from the screen (Form3's red title shows or is covered). On GNOME
# Shell, whose windows the walk reads through the shell's Eval, also: Form2 covered by another
# window and uncovered shows its figure whole again; Form4 minimized and restored is active on top
# with its plot on the same pixels, drawn again by its activation; a word in Form3's Text3 brings
# a modal message box on top of Form3, transient for it and focused, whose Enter gives Form3 back
# the focus; a long run's progress window lies over Form4, focused, and Esc ends it with Form4
# active and answering RIPRENDI. "ESCI" ends with status 0.
#   desktop.sh mutter|gnome-shell|kwin-wayland|sway|weston native-walk.sh PROGRAM OUTDIR
set -uo pipefail
program=$1
out=${2:-.}
mkdir -p "$out" && out=$(cd "$out" && pwd)
[ -n "${INPUT_DISPLAY:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ] ||
    { echo "run as desktop.sh COMPOSITOR native-walk.sh PROGRAM OUTDIR" >&2; exit 2; }
. "$(dirname "$0")/lib.sh"
app=""
# The desktop's scale (DESKTOP_SCALE, as desktop.sh was given it): a device pixel a logical pixel
# times it.   scaled BASE LOGICAL -> BASE + LOGICAL x scale, rounded
scale=${DESKTOP_SCALE:-1}
scaled() { awk -v b="$1" -v l="$2" -v s="$scale" 'BEGIN {printf "%d\n", b + l * s + (l < 0 ? -0.5 : 0.5)}'; }
fail() {
    echo "FAIL: $*" >&2
    shot failed 2>/dev/null
    [ -n "$app" ] && kill "$app" 2>/dev/null
    exit 1
}
step() { echo "-- $*"; }
input() { DISPLAY=$INPUT_DISPLAY "$@"; }
shot() { import -display "$INPUT_DISPLAY" -window root "$out/native-$1.png"; }
if [ "${DESKTOP_NAME:-}" = gnome-shell ]; then
    # GNOME Shell's own screenshot, at the output's device pixels (its nested window shows the
    # screen at its logical size, a fractional scale's picture reduced), and its pointer, which a
    # nested compositor does not take from xdotool: JavaScript in the shell, through its Eval.
    shot() {
        gdbus call --session --dest org.gnome.Shell.Screenshot --object-path \
            /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot \
            false false "$out/native-$1.png" | grep -q '^(true,' ||
            { echo "the shell took no screenshot" >&2; return 1; }
    }
    shell() { # JAVASCRIPT -> its value, as JSON
        local answer
        answer=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.gnome.Shell.Eval "$1") && [[ $answer == "(true, '"*"')" ]] ||
            { echo "the shell did not run $1: $answer" >&2; return 1; }
        answer=${answer#"(true, '"}
        echo "${answer%"')"}"
    }
    # The shell's windows as the walk reads them: curvaScreens.find(TITLE), the window titled so,
    # and curvaScreens.state(), the titles of the focused window, of the topmost shown one and of
    # what that is transient for.
    shell_functions() {
        shell 'globalThis.curvaScreens = {
            find(title) {
                return global.get_window_actors().map(a => a.meta_window)
                    .find(w => w.get_title() === title) ?? null;
            },
            state() {
                const shown = global.display.sort_windows_by_stacking(global.get_window_actors()
                    .map(a => a.meta_window)
                    .filter(w => !w.minimized && w.showing_on_its_workspace()));
                const top = shown[shown.length - 1] ?? null, focus = global.display.focus_window;
                const over = top?.get_transient_for();
                return [focus ? focus.get_title() : "none", top ? top.get_title() : "none",
                    over ? over.get_title() : "none"].join(";");
            },
        }, true' >/dev/null
    }
    state() { # -> "FOCUSED;TOPMOST;WHAT THE TOPMOST IS TRANSIENT FOR", by title
        local s
        s=$(shell 'curvaScreens.state()') || return 1
        s=${s#\"}
        echo "${s%\"}"
    }
    is_state() { [ "$(state)" = "$1" ]; }
fi
# Red pixels of Form3's title where it lies on a maximized window, at the top left.
title_red() {
    shot title
    convert "$out/native-title.png" -crop "$(scaled 0 900)x$(scaled 0 200)+0+0" +repage \
        "$out/native-title-crop.png"
    count_colour "$out/native-title-crop.png" 255 0 0
}
title_shows() { [ "$(title_red)" -gt 200 ]; }
title_hidden() { [ "$(title_red)" -lt 20 ]; }
# Where the maximized windows' client areas begin, in the screen's pixels: the title's red text
# begins at the left edge of its label, (120, 24) in Form3, a pixel below its top.
origin() {
    read -r left top <<<"$(convert "$out/native-title-crop.png" -fill black +opaque '#ff0000' \
        -trim -format '%X %Y' info: | tr -d '+')"
    X=$(scaled "$left" -120) Y=$(scaled "$top" -25)
}
# The plot below the controls of Form4, maximized: the desktop from 240 logical pixels below its
# top (the title bar and the controls above) to 30 above its bottom, and 8 within its sides,
# where a window's frame may show, so that at any scale it holds the plot alone. GNOME Shell's
# top bar takes the first 32.
plot_crop() {
    read -r sw sh <<<"$(identify -format '%w %h' "$out/native-title.png")"
    local x0 y0 x1 y1 top=240
    [ "${DESKTOP_NAME:-}" = gnome-shell ] && top=272
    x0=$(scaled 0 8) y0=$(scaled 0 $top) x1=$(scaled "$sw" -8) y1=$(scaled $((sh - 24)) -30)
    echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}
if [ -n "${SWAYSOCK:-}" ]; then
    # sway tiles the windows side by side, so that none covers another: the screen in front is
    # the one sway has focused, read from its tree, and the plot is Form4's tile below its
    # controls.
    tree() { # what of the tree's windows: "focused" -> the focused one's name, or NAME -> its
        # rectangle as "W H X Y", in the screen's pixels
        swaymsg -s "$SWAYSOCK" -t get_tree | python3 -c '
import json, sys
what, scale = sys.argv[1], float(sys.argv[2])
def walk(n):
    if what == "focused" and n.get("focused") and n.get("pid"):
        print(n.get("name")); return True
    if n.get("name") == what and n.get("pid"):
        r, c = n["rect"], n["window_rect"]  # the tile, and the window in it within its borders
        x, y, w, h = r["x"] + c["x"], r["y"] + c["y"], c["width"], c["height"]
        # below the controls, and without its bottom, where sway leaves the pointer it last drew
        print(*[round(v * scale) for v in (w, h - 200, x, y + 170)])
        return True
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
walk(json.load(sys.stdin))' "$1" "$scale"
    }
    title_shows() { [ "$(tree focused)" = Form3 ]; }
    title_hidden() { [ "$(tree focused)" = Form4 ]; }
fi
# The colours of the plot, one "R G B" a line.
plot_colours() {
    shot plot
    convert "$out/native-plot.png" -alpha off -crop "$plot_crop" +repage -format %c \
        histogram:info:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
}
palette="0 0 0|0 0 128|0 128 0|0 128 128|128 0 0|128 0 128|128 128 0|192 192 192|128 128 128|0 0 255|0 255 0|0 255 255|255 0 0|255 0 255|255 255 0|255 255 255"

# sway draws its tiles' borders in logical pixels: at a fractional scale a tile within them can
# end between device pixels, and sway then resamples the window's buffer to fit. Without borders
# the tiles are the halves of the desktop, whole device pixels where DESKTOP_SIZE divides so.
[ -n "${SWAYSOCK:-}" ] && swaymsg -s "$SWAYSOCK" default_border none >/dev/null
# Started as a user starts it: the program chooses the platform itself. Its Wayland messages go
# to its log, where the activations and what the compositor answers can be read.
env -u QT_QPA_PLATFORM WAYLAND_DEBUG=1 "$program" >"$out/native-program.log" 2>&1 &
app=$!
# Each key waits for what the last one brought about, read on the screen.
sleep 4
grep -q -- '-> xdg_wm_base#[0-9]*\.get_xdg_surface' "$out/native-program.log" ||
    fail "the program did not start as a Wayland client"
# The pointer onto the desktop, in steps, so that the compositor follows it from the start, and
# off it again, below, where no screenshot shows it.
for at in "640 1010" "640 995" "1270 995" "640 1010"; do
    input xdotool mousemove $at
    sleep 0.2
done
step "Form1: AVANTI"
input xdotool key Return
sleep 1
step "Form2: the calibration to 0.55, then OK - continua"
input xdotool key Home Right
sleep 0.5
if [ "${DESKTOP_NAME:-}" = gnome-shell ]; then
    shell_functions || fail "the shell did not take the walk's functions"
    step "Form2 covered by another window and uncovered: its figure shows whole again"
    # The desktop below the shell's top bar, once two shots in a row agree.
    below_bar() {
        local w h
        shot "$1" && read -r w h <<<"$(identify -format '%w %h' "$out/native-$1.png")" &&
            convert "$out/native-$1.png" -alpha off -crop "${w}x$((h - $(scaled 0 40)))+0+$(
                scaled 0 40)" +repage "$out/native-$1-crop.png"
    }
    settled_below_bar() {
        local end=$((SECONDS + 30))
        below_bar "$1" && cp "$out/native-$1-crop.png" "$out/native-$1-last.png"
        until below_bar "$1" && [ "$(compare -metric AE "$out/native-$1-crop.png" \
            "$out/native-$1-last.png" null: 2>&1)" = 0 ]; do
            [ "$SECONDS" -lt "$end" ] || return 1
            cp "$out/native-$1-crop.png" "$out/native-$1-last.png"
        done
    }
    eventually is_state "Form2;Form2;none" || fail "Form2 is not the focused window: $(state)"
    settled_below_bar form2-before || fail "Form2's figure does not settle"
    # the calibration circle, in palette colour 4
    circle=$(count_colour "$out/native-form2-before-crop.png" 128 0 0)
    [ "$circle" -gt 100 ] || fail "no calibration figure on Form2 ($circle pixels of colour 4)"
    xmessage -geometry 700x600+200+150 -title cover cover &
    cover=$!
    eventually is_state "cover;cover;none" || fail "the cover does not lie over Form2: $(state)"
    # (the shell shows a window a little after it has given it the focus)
    hidden() {
        below_bar form2-covered &&
            [ "$(count_colour "$out/native-form2-covered-crop.png" 128 0 0)" -lt "$circle" ]
    }
    eventually hidden || fail "the cover hides nothing of Form2's figure"
    kill "$cover" && wait "$cover" 2>/dev/null
    # Gone: the shell gives the focus back to Form2 (as from another program: no activation).
    eventually is_state "Form2;Form2;none" || fail "Form2 uncovered is not focused: $(state)"
    differ() { # pixels that differ from before
        compare -metric AE "$out/native-form2-before-crop.png" "$out/native-form2-after-crop.png" \
            null: 2>&1
    }
    uncovered() { settled_below_bar form2-after && [ "$(differ)" = 0 ]; }
    eventually uncovered || fail "Form2 uncovered differs from before: $(differ) pixels"
    echo "   (Form2's figure, $circle pixels of colour 4, the same uncovered)"
fi
input xdotool key Tab Tab Return
eventually title_shows || fail "Form3 does not show"
step "Form3: AVANTI, the plot"
input xdotool key Return
eventually title_hidden || fail "the plot does not come in front of Form3"
sleep 1
if [ -n "${SWAYSOCK:-}" ]; then
    read -r w h x y <<<"$(tree Form4)"
    plot_crop=${w}x${h}+${x}+${y}
fi
# The window's background is the colour most of the plot's pixels have.
[ -n "${SWAYSOCK:-}" ] || plot_crop=$(plot_crop)
colours=$(plot_colours)
background=$(convert "$out/native-plot.png" -alpha off -crop "$plot_crop" +repage -format %c \
    histogram:info:- | sort -rn | head -n 1 |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p')
# Besides the palette and the background the picture holds one colour, the foreground (the
# theme's button text), where the axes are drawn; a picture enlarged or reduced by the compositor
# has many more, blends of its neighbours.
others=$(echo "$colours" | grep -vxE "$palette|$background" || true)
# the background, the axes' black and the curve's green at least: the plot is there
[ "$(echo "$colours" | grep -c .)" -ge 3 ] || fail "no plot read back in $plot_crop"
echo "   (the plot, $plot_crop: $(echo "$colours" | grep -c .) colours, background $background," \
    "others: $(echo "$others" | head -n 5 | tr '\n' ';'))"
# Nested Mutter at a fractional scale shows its logical screen in its window, each output's
# picture (the mode, the window's size times the scale) reduced to it: there the colours read back
# are the reduction's, and only the screens' coming forward is judged. (GNOME Shell's screenshot
# is the output's own picture.)
if [ "${DESKTOP_NAME:-}" = mutter ] && [[ $scale == *.* ]]; then
    echo "   (colours not judged: nested Mutter shows its screen reduced to 1/$scale)"
else
    [ "$(echo "$others" | grep -c .)" -le 1 ] ||
        fail "the plot has colours not of the palette: $(echo "$others" | head -n 5 | tr '\n' ';')"
    # The pens at the device's pixels: the solid axes 2 logical pixels wide, the dotted ones 1
    # and the curve's points 3, each the nearest whole number of device pixels and at least 1,
    # as on X11 at the same ratio; a picture resampled by the compositor has other widths.
    pens=$(convert "$out/native-plot.png" -crop "$plot_crop" +repage ppm:- |
        python3 "$(dirname "$0")/pens.py" /dev/stdin)
    want=$(for w in 2 1 3; do awk -v w="$w" -v s="$scale" \
        'BEGIN {p = int(w * s + 0.5); print (p < 1 ? 1 : p)}'; done | tr '\n' ' ')
    echo "   (pens: solid axes, dotted axes, curve: $pens; at $scale: $want)"
    [ "$pens " = "$want" ] || fail "the pens are $pens, not $want at $scale"
fi
# Pressed with the keyboard: the key's press is the last input the compositor saw. Form4 opens
# with RIPRENDI focused, and comes back with it focused.
for k in 1 2; do
    input xdotool key Return
    eventually title_shows || fail "keys $k: RIPRENDI leaves Form3 behind the plot"
    if [ -z "${SWAYSOCK:-}" ]; then
        origin
        echo "   (the client areas begin at $X, $Y)"
    fi
    input xdotool key Return
    eventually title_hidden || fail "keys $k: AVANTI leaves the plot behind Form3"
    step "keys $k: RIPRENDI brings Form3 forward, AVANTI the plot"
done
# Clicked with the pointer: the button's release is the last input the compositor saw, and only
# its press counts as the user's. The pointer leaves the desktop first, which Mutter needs to
# follow it again, and comes onto the button in steps, as a hand moves it.
click() { # x y in the maximized windows' client area, in logical pixels
    input xdotool mousemove 600 1010
    sleep 0.2
    input xdotool mousemove 640 1012
    sleep 0.2
    input xdotool mousemove 640 990
    sleep 0.2
    input xdotool mousemove $(($(scaled "$X" "$1") - 6)) $(($(scaled "$Y" "$2") - 6))
    sleep 0.2
    input xdotool mousemove "$(scaled "$X" "$1")" "$(scaled "$Y" "$2")"
    sleep 0.2
    input xdotool mousedown 1
    sleep 0.1
    input xdotool mouseup 1
}
if [ "${DESKTOP_NAME:-}" = gnome-shell ]; then
    # The shell's own pointer, which goes in the stage's pixels: the logical ones where the scale
    # is a fraction, the device's where it is whole (without GNOME's fractional scaling).
    click() {
        local x y stage
        stage=$(shell global.stage.width) || return 1
        read -r x y <<<"$(awk -v d="$(identify -format %w "$out/native-title.png")" \
            -v st="$stage" -v s="$scale" -v X="$X" -v Y="$Y" -v x="$1" -v y="$2" \
            'BEGIN {print (X + x * s) * st / d, (Y + y * s) * st / d}')"
        shell "desktopSh.move($x - 6, $y - 6)" >/dev/null && sleep 0.2 &&
            shell "desktopSh.move($x, $y)" >/dev/null && sleep 0.2 &&
            shell "desktopSh.button(true)" >/dev/null && sleep 0.1 &&
            shell "desktopSh.button(false)" >/dev/null
    }
fi
# The screens' rules as the shell keeps its windows, from Form4 in front to Form4 in front: Form4
# minimized and restored comes back active with its plot whole; a value refused in Form3 brings a
# message box on top of it, transient for it and focused, and its Enter gives Form3 back the
# focus; a long run's progress window lies over Form4, focused, and Esc ends it with Form4 active
# and answering. The shell's view is read through its Eval: the window with the focus, the
# topmost shown one and what it is transient for.
screen_rules() {
    box="Curva di transizione"
    eventually is_state "Form4;Form4;none" ||
        fail "Form4 is not the focused window on top: $(state)"
    step "Form4 minimized and restored: active again, the plot whole"
    # The plot's histogram, counts and colours, once two shots in a row agree: drawn to its end.
    histogram() {
        shot plot && convert "$out/native-plot.png" -alpha off -crop "$plot_crop" +repage \
            -format %c histogram:info:- | sed 's/ *#.*//'
    }
    settled() {
        local last now end=$((SECONDS + 30))
        last=$(histogram) || return 1
        until now=$(histogram) && [ "$now" = "$last" ]; do
            [ "$SECONDS" -lt "$end" ] || return 1
            last=$now
        done
        echo "$now"
    }
    # Where the plot is drawn: the shot's pixels of another colour than the background, white.
    drawn() { # PNG -> a mask of it, into PNG-mask.png
        local bg
        bg="rgb($(tr ' ' , <<<"$background"))"
        convert "$1" -alpha off -crop "$plot_crop" +repage -fill white +opaque "$bg" \
            -fill black -opaque "$bg" "${1%.png}-mask.png"
    }
    counts() { awk -F: '{print $1 + 0}' | sort -n | tr '\n' ' '; }
    local before after moved
    before=$(settled) || fail "the plot does not settle"
    cp "$out/native-plot.png" "$out/native-before-minimize.png"
    shell 'curvaScreens.find("Form4").minimize(), true' >/dev/null || fail "Form4 not minimized"
    # the shell gives the focus to the window below, Form3, whose activation runs
    eventually is_state "Form3;Form3;none" || fail "Form4 minimized, Form3 is not active: $(state)"
    [ "$(shell 'curvaScreens.find("Form4").minimized')" = true ] || fail "Form4 not minimized"
    shell 'curvaScreens.find("Form4").unminimize(), curvaScreens.find("Form4").activate(
        global.get_current_time()), true' >/dev/null || fail "Form4 not restored"
    eventually is_state "Form4;Form4;none" || fail "Form4 restored is not active on top: $(state)"
    # Form4 active after Form3 runs its activation: the same plot drawn again over the retained
    # one in the colours the colour index has moved on to, on the same pixels in the same numbers.
    after=$(settled) || fail "the plot restored does not settle"
    drawn "$out/native-before-minimize.png" && drawn "$out/native-plot.png" || fail "no masks"
    moved=$(compare -metric AE "$out/native-before-minimize-mask.png" "$out/native-plot-mask.png" \
        null: 2>&1)
    line() { tr -s ' ' <<<"$1" | tr '\n' ';'; }
    [ "$moved" = 0 ] && [ "$(counts <<<"$after")" = "$(counts <<<"$before")" ] ||
        fail "the plot restored is not the one minimized ($moved pixels differ):" \
            "$(line "$before") then $(line "$after")"
    [ "$after" != "$before" ] || fail "restored, Form4 did not draw its plot again"
    echo "   (the plot before and after: $(line "$before") then $(line "$after"))"

    step "a word in Form3's Text3, AVANTI: a message box on top, transient for Form3 and focused"
    click 120 68
    eventually title_shows || fail "RIPRENDI leaves Form3 behind the plot"
    eventually is_state "Form3;Form3;none" || fail "Form3 is not the focused window: $(state)"
    click 160 252
    input xdotool key ctrl+a
    input xdotool type --delay 20 dieci
    click 336 424
    eventually is_state "$box;$box;Form3" ||
        fail "no focused message box on top of Form3: $(state)"
    shot message-box
    # modal: a click on Form3's Text1, beside the box, leaves the box the focus that its Enter
    # needs to close it
    click 168 100
    input xdotool key Return
    eventually is_state "Form3;Form3;none" ||
        fail "Enter on the message box did not give Form3 back the focus: $(state)"
    [ -z "$(shell "curvaScreens.find(\"$box\")?.get_title() ?? \"\"" | tr -d '"')" ] ||
        fail "the message box stays"
    click 160 252
    input xdotool key ctrl+a
    input xdotool type --delay 20 10

    step "a long run: the progress window over Form4, focused; Esc ends it, Form4 answers"
    click 316 124
    input xdotool key ctrl+a
    input xdotool type --delay 20 1000000000
    click 336 424
    eventually is_state "$box;$box;Form4" ||
        fail "no focused progress window on top of Form4: $(state)"
    shot progress
    input xdotool key Escape
    eventually is_state "Form4;Form4;none" ||
        fail "Esc did not give Form4 back the focus: $(state)"
    click 120 68
    eventually title_shows || fail "after the long run RIPRENDI leaves Form3 behind the plot"
    eventually is_state "Form3;Form3;none" || fail "Form3 is not the focused window: $(state)"
    click 316 124
    input xdotool key ctrl+a
    input xdotool type --delay 20 90
    click 336 424
    eventually title_hidden || fail "AVANTI leaves the plot behind Form3"
    eventually is_state "Form4;Form4;none" || fail "Form4 is not the focused window: $(state)"
}
if [ "${DESKTOP_NAME:-}" = mutter ] || [ -n "${SWAYSOCK:-}" ]; then
    # Nested Mutter (43 and 48) sends this walk's windows no pointer motion once they are mapped
    # (the pointer stays where it entered them), so a click lands nowhere; and the clicks' places
    # are those of maximized windows, which sway's tiles are not: the keys end the walk.
    step "clicks skipped: nested Mutter does not follow the pointer here, sway tiles"
    input xdotool key shift+Tab shift+Tab Return
else
for k in 1 2 3; do
    click 120 68
    eventually title_shows || fail "clicks $k: RIPRENDI leaves Form3 behind the plot"
    click 336 424
    eventually title_hidden || fail "clicks $k: AVANTI leaves the plot behind Form3"
    step "clicks $k: RIPRENDI brings Form3 forward, AVANTI the plot"
done
[ "${DESKTOP_NAME:-}" = gnome-shell ] && screen_rules
click 120 140 # ESCI
fi
ended() { ! kill -0 "$app" 2>/dev/null; }
eventually ended || fail "ESCI did not end the program"
wait "$app"
status=$?
app=""
[ "$status" = 0 ] || fail "ESCI ended the program with status $status"
echo "native walk: all steps passed"
