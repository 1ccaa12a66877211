#!/usr/bin/env python3
"""Shows each page of the Win32 configuration dialog under Wine and captures it.

The dialog test program shows the pages one after another ("page N
shown" on its output) and waits for a line on its input before the next;
meanwhile this finds the dialog's X window by its title, captures the
screen with xwd (left at CAPTURE_DIR/page-N.xwd, and .png when ImageMagick's
convert is there, for a look) and checks that the window's area holds a
drawn dialog rather than one flat colour, capturing again until it does or
the deadline passes.

With --dpi N the Wine prefix of STATE_DIR (one of the test's own) is set
to N dots per inch first (Wine 8 reads LogPixels from HKCU\Control
Panel\Desktop when a program starts), the program's tests of the frame's
fit run too, and the dialog's X window must lie inside the screen.

  dialog_on_display.py --run WINE_RUN STATE_DIR --program TESTS.exe --capture-dir DIR --title TITLE [--dpi N]
"""

import argparse
import os
import shutil
import subprocess
import sys

from waiting import PATIENCE_S, read_until
from window_on_display import find_window, read_xwd

PAGES = 4
MIN_COLOURS = 6  # a drawn page: face, text, edges, lists, icons


def colours_in(pixel, x, y, width, height):
    seen = set()
    for py in range(y, y + height, 3):
        for px in range(x, x + width, 3):
            seen.add(pixel(px, py))
    return len(seen)


def stop_server(state):
    """Ends the prefix's wineserver (and the desktop it keeps for this display)."""
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
    subprocess.run([wineserver, "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(state, "prefix")),
                   capture_output=True)


def set_dpi(run, program, dpi):
    """LogPixels of the runner's prefix, read by programs that start after."""
    runner, state = run
    reg = os.path.join(state, "prefix", "drive_c", "windows", "system32", "reg.exe")
    if not os.path.exists(reg):  # boots the prefix
        subprocess.run([runner, state, program, "--gtest_list_tests"], capture_output=True)
    stop_server(state)
    subprocess.run([runner, state, reg, "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                    "REG_DWORD", "/d", str(dpi), "/f"], capture_output=True, check=True)
    subprocess.run([runner, state, reg, "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/t",
                    "REG_SZ", "/d", "N", "/f"], capture_output=True, check=True)


def root_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    sizes = dict(line.strip().split(": ", 1) for line in info.splitlines()
                 if line.strip().startswith(("Width", "Height")))
    return int(sizes["Width"]), int(sizes["Height"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--run", nargs=2, required=True, metavar=("WINE_RUN", "STATE_DIR"))
    parser.add_argument("--program", required=True)
    parser.add_argument("--capture-dir", required=True)
    parser.add_argument("--title", required=True, help="the dialog's caption")
    parser.add_argument("--dpi", type=int, help="the dots per inch to run at, in a prefix of the test's own")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("dialog_on_display: no DISPLAY (run under xvfb-run)")
    os.makedirs(args.capture_dir, exist_ok=True)

    environment = dict(os.environ, WAVENEL_DIALOG_HANDSHAKE="1")
    tests = "*EachPageShownForACapture"
    if args.dpi:
        set_dpi(args.run, args.program, args.dpi)
        tests += ":*Fit*"
    screen = root_size()
    program = subprocess.Popen([*args.run, args.program, "--gtest_filter=" + tests],
                               env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    failures, output, shown = [], [], 0
    try:
        for line in program.stdout:
            output.append(line)
            if not line.startswith("page ") or "shown" not in line:
                continue
            page = int(line.split()[1])
            geometry = find_window(args.title)
            if geometry is None:
                failures.append(f'page {page}: no X window "{args.title}"')
            else:
                capture = os.path.join(args.capture_dir, f"page-{page}.xwd")
                x, y, width, height = geometry

                def look():
                    """The colours in the window's area now, and the whole capture."""
                    with open(capture, "wb") as out:
                        subprocess.run(["xwd", "-root", "-silent"], stdout=out, check=True)
                    _, _, pixel = read_xwd(capture)
                    with open(capture, "rb") as taken:
                        return colours_in(pixel, x, y, width, height), taken.read()

                earlier = [None]

                def painted(seen):
                    """Drawn, and done: the same capture twice running (the
                    page before may still show while this one paints)."""
                    colours, picture = seen
                    same, earlier[0] = picture == earlier[0], picture
                    return colours >= MIN_COLOURS and same

                found, _ = read_until(look, painted, step=0.3)
                if shutil.which("convert"):
                    subprocess.run(["convert", f"xwd:{capture}", capture[:-4] + ".png"], check=False)
                if x < 0 or y < 0 or x + width > screen[0] or y + height > screen[1]:
                    failures.append(f"page {page}: the dialog at {width}x{height}+{x}+{y} runs off the "
                                    f"{screen[0]}x{screen[1]} screen")
                if found < MIN_COLOURS:
                    failures.append(f"page {page}: the window shows {found} colours only")
                shown += 1
            program.stdin.write("\n")
            program.stdin.flush()
    finally:
        program.stdin.close()
        program.wait(timeout=2 * PATIENCE_S)
        if args.dpi:
            stop_server(args.run[1])
    print("".join(output))
    if shown != PAGES:
        failures.append(f"{shown} pages shown, not {PAGES}")
    if program.returncode != 0:
        failures.append(f"the program ended with {program.returncode}")
    for failure in failures:
        print("dialog_on_display: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
