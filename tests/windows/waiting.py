"""Waiting for what a test judges: a window on the display, a picture
drawn, a process ended. The condition is polled until it holds or a
generous deadline passes, never slept for: on a loaded 2-core machine
what takes a second alone can take twenty.
"""

import time

PATIENCE_S = 60.0  # for what takes a second or two on an idle machine


def wait_until(condition, seconds=PATIENCE_S, step=0.2):
    """Polls condition() every step until it gives a true value or seconds
    pass (it is asked once more at the deadline); returns its last value."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def read_until(read, holds, seconds=PATIENCE_S, step=0.2):
    """Reads read() every step until holds(value) or seconds pass; returns
    the last value read (for the judgement and for a look)."""
    last = [None]

    def condition():
        last[0] = read()
        return holds(last[0])

    wait_until(condition, seconds, step)
    return last[0]
