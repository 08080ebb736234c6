# SPDX-License-Identifier: GPL-3.0-or-later
"""What the keyboard walks share: the processes they start are ended when the walk ends, the
last started first, each asked to end and killed where it has not within ten seconds."""
import atexit
import subprocess

_started = []


def ended_at_exit(process):
    """Keeps PROCESS to be ended when the walk ends; gives it back."""
    _started.append(process)
    return process


def _end_all():
    for process in reversed(_started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


atexit.register(_end_all)
