#!/usr/bin/env python3
"""Runs the GL window probe under Wine and checks what the X display shows.

Wine turns the Win32 window into an X window: this finds it by its title
on $DISPLAY, captures the screen with xwd and checks the pixels where the
window is: the triangle in the middle, the clear colour near a corner (or
the colours given), capturing again until they show or the deadline
passes. The probe keeps drawing until it is told on its standard input
that the look is over. The last capture is left at --capture for a look.

  window_on_display.py --run WINE_RUN STATE_DIR --probe PROBE.exe --capture out.xwd --title TITLE
      [--filter TESTS] [--middle R,G,B] [--corner R,G,B]
"""

import argparse
import os
import re
import struct
import subprocess
import sys

from waiting import PATIENCE_S, wait_until

TRIANGLE = (255, 128, 0)
CLEAR = (51, 102, 153)
TOLERANCE = 3


def window_geometry(title):
    """The absolute (x, y, width, height) of the window titled TITLE on the display now, or None."""
    pattern = re.compile(r'"' + re.escape(title) + r'".*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        match = pattern.search(line)
        if match:
            width, height, x, y = (int(v) for v in match.groups())
            return x, y, width, height
    return None


def find_window(title, seconds=PATIENCE_S):
    """The window's absolute (x, y, width, height), once it is on the display, or None."""
    return wait_until(lambda: window_geometry(title), seconds)


def read_xwd(path):
    """(width, a function from x, y to (r, g, b)) of a TrueColor xwd capture."""
    with open(path, "rb") as capture:
        data = capture.read()
    # The header is 25 big-endian 32-bit fields, then the window's name.
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"window_on_display: a {bits_per_pixel}-bit capture; the display must be 24-bit")
    pixels = header_size + colours * 12
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    def pixel(x, y):
        start = pixels + y * bytes_per_line + x * size
        value = int.from_bytes(data[start:start + size], order)
        return tuple((value & mask) >> shift(mask) for mask in masks)

    return width, height, pixel


def colour(text):
    values = tuple(int(v) for v in text.split(","))
    if len(values) != 3:
        raise argparse.ArgumentTypeError(f"{text}: not R,G,B")
    return values


def near(actual, expected):
    return all(abs(a - e) <= TOLERANCE for a, e in zip(actual, expected))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--run", nargs=2, required=True, metavar=("WINE_RUN", "STATE_DIR"))
    parser.add_argument("--probe", required=True)
    parser.add_argument("--capture", required=True)
    parser.add_argument("--title", required=True, help="the probe window's title")
    parser.add_argument("--filter", default="GlWindow.*", help="the probe's tests that draw the window")
    parser.add_argument("--middle", type=colour, default=TRIANGLE, help="R,G,B in the window's middle")
    parser.add_argument("--corner", type=colour, default=CLEAR, help="R,G,B near its corner")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("window_on_display: no DISPLAY (run under xvfb-run)")

    # The probe draws until a line comes on its input, for two deadlines at most.
    environment = dict(os.environ, WAVENEL_PROBE_HOLD_MS=str(int(4 * PATIENCE_S * 1000)))
    probe = subprocess.Popen([*args.run, args.probe, "--gtest_filter=" + args.filter], env=environment,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    failures = []
    try:
        if find_window(args.title) is None:
            failures.append(f'no X window "{args.title}" appeared')
        else:
            wrong = []

            def shown():
                """Whether a capture taken now shows every colour checked
                where the window is now (Wine may still move it into place)."""
                geometry = window_geometry(args.title)
                if geometry is None:
                    wrong[:] = [f'the X window "{args.title}" went']
                    return False
                x, y, width, height = geometry
                with open(args.capture, "wb") as capture:
                    subprocess.run(["xwd", "-root", "-silent"], stdout=capture, check=True)
                _, _, pixel = read_xwd(args.capture)
                checks = [("the middle", x + width // 2, y + height // 2, args.middle),
                          ("a corner", x + 3, y + 3, args.corner)]
                wrong[:] = [f"{where} of the window ({px}, {py}) shows {pixel(px, py)}, not {expected}"
                            for where, px, py, expected in checks if not near(pixel(px, py), expected)]
                return not wrong

            # Mapped comes before placed and presented: the first captures
            # may be black.
            wait_until(shown)
            failures += wrong
    finally:
        output, _ = probe.communicate(input="seen\n", timeout=4 * PATIENCE_S)
    print(output)
    if probe.returncode != 0:
        failures.append(f"the probe ended with {probe.returncode}")
    for failure in failures:
        print("window_on_display: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
