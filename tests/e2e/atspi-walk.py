#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the screens with the keyboard as a screen-reader user does and reads, through AT-SPI,
what a screen reader is told: names, values, descriptions, states and the events that announce
their changes. Every wait is on a condition. The program is started here, once the events are
listened for, so that none it sends at its start is missed; it is ended when the walk ends.
  atspi-walk.py LOG COMMAND..."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from walkend import ended_at_exit  # noqa: E402

events = []


# The events kept with their source; its name is asked when it is looked for, and asked again
# while it cannot be had (a call to a busy program can time out), so that no event is lost.
def on_event(event):
    events.append((event.type, event.source))


listener = Atspi.EventListener.new(on_event)
for kind in ("object:property-change:accessible-value",
             "object:property-change:accessible-description"):
    listener.register(kind)
GLib.timeout_add(50, lambda: True)  # the loop below wakes at least this often

with open(sys.argv[1], "wb") as log:
    program = subprocess.Popen(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
PID = ended_at_exit(program).pid


def fail(what):
    print("atspi-walk: FAILED: " + what, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        GLib.MainContext.default().iteration(True)
        try:
            result = condition()
        except GLib.Error:
            result = None
        if result:
            return result
    fail(what)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def application():
    desktop = Atspi.get_desktop(0)
    for k in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(k)
        if app is not None and app.get_process_id() == PID:
            app.clear_cache()
            return app
    return None


def descendants(node):
    for k in range(node.get_child_count()):
        child = node.get_child_at_index(k)
        if child is not None:
            yield child
            yield from descendants(child)


def window(title):
    app = application()
    if app is None:
        return None
    for k in range(app.get_child_count()):
        w = app.get_child_at_index(k)
        if w is not None and w.get_name() == title:
            return w
    return None


def control(title, name):
    w = window(title)
    if w is None:
        return None
    for node in descendants(w):
        if node.get_name() == name:
            return node
    return None


def has(node, state):
    return node is not None and node.get_state_set().contains(state)


def focused(title, name):
    node = control(title, name)
    return node if has(node, Atspi.StateType.FOCUSED) else None


def text_of(node):
    # Through the interfaces by name: newer libatspi gives Accessible methods of its own that
    # hide the Text interface's.
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def value_of(title, name):
    node = control(title, name)
    return Atspi.Value.get_current_value(node) if node is not None else None


def name_of(node):
    try:
        return node.get_name()
    except GLib.Error:
        return None


def announced(kind, name):
    return any(t == kind and name_of(source) == name for t, source in events)


BAR = "Rapporto tra altezza e larghezza della figura di prova"
TEXT1 = "Asse maggiore dell’ellisse A"
VALUE = "object:property-change:accessible-value"
DESCRIPTION = "object:property-change:accessible-description"



def form1_state():
    if application() is None:
        return "the program not on the accessibility bus"
    if window("Form1") is None:
        return "no Form1 in the program's tree"
    node = control("Form1", "AVANTI")
    if node is None:
        return "no AVANTI on Form1"
    return "AVANTI not focused" if not has(node, Atspi.StateType.FOCUSED) else "AVANTI focused"


# Form1: Enter on the keypad presses the focused "AVANTI". The program's start, its joining the
# accessibility bus and the first reading of its tree are bounded by START; a loaded machine (the
# build of another test beside this one) can take many times an idle one's second for them.
START = 120
try:
    wait_for("Form1 with AVANTI focused", lambda: focused("Form1", "AVANTI"), timeout=START)
except SystemExit:
    print("atspi-walk: at the end of the wait: " + form1_state(), file=sys.stderr)
    raise
keys("KP_Enter")
wait_for("Form2 with the bar focused", lambda: focused("Form2", BAR))

# Form2: the bar's value is the ratio, 0,51 when the screen opens, 0,55 a step later, and each
# change is announced; the value box says the same in the Italian way.
wait_for("the bar at 0.51", lambda: abs(value_of("Form2", BAR) - 0.51) < 1e-9)
bar = control("Form2", BAR)
if abs(Atspi.Value.get_minimum_increment(bar) - 0.02) > 1e-9:
    fail("the bar's step is %r" % Atspi.Value.get_minimum_increment(bar))
if abs(Atspi.Value.get_maximum_value(bar) - 1.11) > 1e-9:
    fail("the bar's maximum is %r" % Atspi.Value.get_maximum_value(bar))
events.clear()
keys("Right")
wait_for("the bar at 0.55", lambda: abs(value_of("Form2", BAR) - 0.55) < 1e-9)
wait_for("the value box at 0,55", lambda: text_of(control("Form2", "Rapporto scelto")) == "0,55")
wait_for("the bar's new value announced", lambda: announced(VALUE, BAR))


def bar_text():
    """The bar's value as the screen writes it: a scroll bar's "valuetext" where the bridge
    exports attributes, else a spin button's text."""
    node = control("Form2", BAR)
    if node.get_role() == Atspi.Role.SPIN_BUTTON:
        return text_of(node)
    return (node.get_attributes() or {}).get("valuetext")


wait_for("the bar's value text 0,55", lambda: bar_text() == "0,55")

# Enter on the bar presses no button: the key after it is handled and no Form3 has come.
keys("Return", "Right")
wait_for("the bar at 0.57", lambda: abs(value_of("Form2", BAR) - 0.57) < 1e-9)
if window("Form3") is not None:
    fail("Enter on the bar pressed a button")
keys("Tab", "Tab")
wait_for("OK - continua focused", lambda: focused("Form2", "OK - continua"))
keys("Return")
wait_for("Form3 with AVANTI focused", lambda: focused("Form3", "AVANTI"))

# Form3: a field that holds no number is refused, marked, and says so to a screen reader.
field = control("Form3", TEXT1)
tooltip = field.get_description()
if not tooltip or tooltip.startswith("Valore non valido"):
    fail("the field's description is %r" % tooltip)
keys("Tab", "Tab")
wait_for("Text1 focused", lambda: focused("Form3", TEXT1))
keys("ctrl+a")
typed("abc")
keys("shift+Tab", "shift+Tab")
wait_for("AVANTI focused again", lambda: focused("Form3", "AVANTI"))
events.clear()
keys("Return")


def message_shown():
    app = application()
    return app is not None and any(
        n.get_name() == "Asse Magg.di A non è un numero" for n in descendants(app))


wait_for("the message for Text1", message_shown)
keys("Return")
wait_for("Text1 described as refused",
         lambda: control("Form3", TEXT1).get_description().startswith("Valore non valido"))
wait_for("the refusal announced", lambda: announced(DESCRIPTION, TEXT1))
if text_of(control("Form3", TEXT1)) != "":
    fail("the refused field is not empty")

keys("Tab", "Tab")
wait_for("Text1 focused again", lambda: focused("Form3", TEXT1))
typed("20")
keys("shift+Tab", "shift+Tab")
wait_for("AVANTI focused once more", lambda: focused("Form3", "AVANTI"))
keys("Return")

# Form4: the drawing is "Grafico", described with the plot's values, kept current.
def drawing(*parts):
    node = control("Form4", "Grafico")
    if node is None:
        return False
    text = node.get_description()
    return all(p in text for p in parts)


wait_for("the drawing described after the first plot",
         lambda: drawing("Ellisse A di semiassi 20 e 10", "O′ (30; 20)", "ALFA0 90",
                         "ALFA1 145", "ALFAn 270", "Una curva di transizione",
                         "senza linee di livello"))
wait_for("RIPRENDI focused on Form4", lambda: focused("Form4", "RIPRENDI"))
events.clear()
keys("Tab")
wait_for("level-line button focused", lambda: focused("Form4", "Traccia linee di LIVELLO"))
keys("Return")
wait_for("the drawing described with two curves and level lines",
         lambda: drawing("2 curve di transizione sovrapposte", "con le linee di livello"))
wait_for("the new description announced", lambda: announced(DESCRIPTION, "Grafico"))
keys("shift+Tab", "shift+Tab")
wait_for("Cancella e riprendi focused", lambda: focused("Form4", "Cancella e riprendi"))
keys("KP_Enter")
wait_for("the drawing described after the clear",
         lambda: drawing("Una curva di transizione", "senza linee di livello"))

# RIPRENDI: Form3 paints its fields white again, and the refusal is no longer heard.
keys("Tab")
wait_for("RIPRENDI focused", lambda: focused("Form4", "RIPRENDI"))
keys("Return")
wait_for("Text1 no longer described as refused",
         lambda: control("Form3", TEXT1).get_description() == tooltip)
print("atspi-walk: passed")
