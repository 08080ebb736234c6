#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the screens with the keyboard under Orca and asserts what Orca says. Each utterance is a
line "SPEECH OUTPUT: '...'" of Orca's debug output, spoken or not by a speech server. Orca writes
that output to a file in blocks, so the last lines would wait in its buffer: it is given a
terminal instead, which it writes line by line, and the walk reads it as it comes (and keeps it
in FOLDER/orca.out). Every wait is on an utterance. Orca and the program are ended when the walk
ends.   orca-walk.py FOLDER PROGRAM QT_VERSION"""
import os
import re
import subprocess
import sys
import threading
import time
import tty

from walkend import ended_at_exit

folder, program = sys.argv[1], sys.argv[2]
qt = tuple(int(n) for n in (sys.argv[3] if len(sys.argv) > 3 else "0").split(".")[:2])
debug = os.path.join(folder, "orca.out")


def fail(what):
    print("orca-walk: FAILED: " + what, file=sys.stderr)
    for name, lines in (("orca.log", 5), ("orca.out", 8)):
        try:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                tail = f.read().splitlines()[-lines:]
            print("--- the end of %s:\n  %s" % (name, "\n  ".join(tail)), file=sys.stderr)
        except FileNotFoundError:
            pass
    sys.exit(1)


spoken = []   # every utterance so far
heard = 0     # how many of them the walk has looked at


output = []  # Orca's debug output as it came
lock = threading.Lock()
master, slave = os.openpty()
tty.setraw(slave)


def read_output():
    with open(debug, "wb") as keep:
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            keep.write(chunk)
            keep.flush()
            with lock:
                output.append(chunk)


threading.Thread(target=read_output, daemon=True).start()


def utterances():
    with lock:
        text = b"".join(output).decode("utf-8", errors="replace")
    return re.findall(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?(?:\{|$| )", text, re.M)


def hear(what, pattern, timeout=30):
    """Waits until Orca says something that matches, after what was heard before; returns it."""
    global heard, spoken
    deadline = time.monotonic() + timeout
    rx = re.compile(pattern)
    while time.monotonic() < deadline:
        spoken = utterances()
        for k in range(heard, len(spoken)):
            if rx.search(spoken[k]):
                heard = k + 1
                return spoken[k]
        time.sleep(0.05)
    fail("%s: Orca did not say /%s/; it said: %r" % (what, pattern, spoken[heard:]))


def never_said(what, pattern):
    for s in spoken[heard - 1:]:
        if re.search(pattern, s):
            fail("%s: Orca said %r" % (what, s))


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def own_processes():
    """Orca will not start while another Orca of the same user runs anywhere on the machine (it
    looks for processes named orca), though this one has an X display and buses of its own: a
    walk beside another would fail. In a process namespace of its own Orca sees only itself, and
    it is ended with what it started. unshare's own --mount-proc makes all mounts private first,
    which a chroot refuses (its root is no mount point): there the namespace's /proc alone is made
    private before a proc of its own is mounted on it. Where no namespace can be made, Orca runs
    as it is."""
    user = ["--map-current-user"] if os.getuid() != 0 else []
    for command in (["unshare", *user, "--pid", "--mount-proc", "--kill-child=SIGTERM"],
                    ["unshare", *user, "--pid", "--mount", "--propagation", "unchanged",
                     "--kill-child=SIGTERM", "sh", "-c",
                     'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"', "sh"]):
        try:
            if subprocess.run(command + ["true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return command
        except FileNotFoundError:
            return []
    return []


env = dict(os.environ, LANG="it_IT.UTF-8", LANGUAGE="it", LC_ALL="")
os.makedirs(os.path.join(folder, "prefs"), exist_ok=True)
# Orca writes each utterance to its debug file, whether a speech server speaks it or not.
orca = subprocess.Popen(own_processes() + ["orca", "-u", os.path.join(folder, "prefs"),
                         "--debug-file", os.ttyname(slave)],
                        stdin=subprocess.DEVNULL,
                        stdout=open(os.path.join(folder, "orca.log"), "wb"),
                        stderr=subprocess.STDOUT, env=env)
ended_at_exit(orca)
# Orca says it is on once it listens; a loaded machine can take many times an idle one's seconds.
hear("Orca started", r"^Lettore schermo attivo|^Screen reader on", timeout=40)

prog = subprocess.Popen(["env", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", program],
                        stdin=subprocess.DEVNULL,
                        stdout=open(os.path.join(folder, "program.log"), "wb"),
                        stderr=subprocess.STDOUT, env=env)
ended_at_exit(prog)

# Form1: the window by its title, then its focused button.
hear("Form1's title", r"^Form1", timeout=40)
hear("AVANTI focused on Form1", r"^AVANTI ")
keys("Return")

# Form2: the bar a step on from 0,51 is 0,55, and the value box says so whole. The bar's value
# text reaches Orca: from Qt 6.8 as its "valuetext", before as the text of a spin button; Orca's
# own form of the number would be "0.55".
hear("Form2's title", r"^Form2")
hear("the bar focused", r"^Rapporto tra altezza e larghezza della figura di prova ")
keys("Right")
bar = hear("the bar at 0,55", r"^0,55$")
never_said("the bar in Orca's own form", r"0\.55")
keys("Tab")
field = hear("the value box read whole", r"^0,55 ")
never_said("the value box read a character short", r"^0,5 ")
keys("Tab")
hear("OK - continua focused", r"^OK - continua ")
keys("Return")

# Form3: a field by the name that tells its ellipse, its whole value once.
hear("Form3's title", r"^Form3")
hear("AVANTI focused on Form3", r"^AVANTI ")
keys("Tab", "Tab")
hear("Text1 by its name", r"^Asse maggiore dell’ellisse A ")
first = hear("Text1's value", r"^20\b")
if not first.startswith("20 "):
    fail("Text1's value heard as %r" % first)
keys("Tab", "Tab")
hear("Text3 by its name", r"^Asse maggiore dell’ellisse B ")
hear("Text3's value", r"^10 ")
keys("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
hear("AVANTI focused again", r"^AVANTI ")
keys("Return")

# Form4: the plot announced and RIPRENDI focused, in either order, then the drawing reached by
# Tab and walked.
hear("Form4's title", r"^Form4")
opened = heard
plot = hear("the plot announced", r"Grafico tracciato\. Curva di transizione di 91 passi")
after_plot, heard = heard, opened
hear("RIPRENDI focused on Form4", r"^RIPRENDI ")
heard = max(heard, after_plot)
keys("Tab", "Tab", "Tab", "Tab")
hear("the drawing focused", r"^Grafico ")
keys("Right")
p0 = hear("the curve's start", r"Passo 0 di 90: x 20,03, y 0,3991\.")
keys("Right")
p1 = hear("the next point", r"Passo 1 di 90: x [-0-9,]+, y [-0-9,]+\.")
keys("End")
p90 = hear("the curve's end", r"Passo 90 di 90: x 30, y 15\.")
keys("shift+Tab", "shift+Tab", "shift+Tab")
hear("the level-line button", r"^Traccia linee di LIVELLO ")
keys("Return")
levels = hear("the level lines announced", r"Linee di livello tracciate\.")

print("orca-walk: what Orca said:")
for s in (bar, field, first, plot, p0, p1, p90, levels):
    print("  " + s)
print("orca-walk: passed")
