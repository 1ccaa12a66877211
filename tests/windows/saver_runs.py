#!/usr/bin/env python3
"""Wavenel.scr as a user meets it: run under Wine on the X display and
judged from what the screen shows.

  saver_runs.py CASE --wine-run WINE_RUN --state DIR --scr Wavenel.scr --out DIR [...]

CASE is one of
  full-screen   "/s" (and "/t") covers the screen with a lit scene that
                waves, and a key ends it with exit code 1;
  second-start  a second "/s" while one runs brings the first up and ends
                with 0; the first keeps drawing until its key;
  preview       "/p N" makes the preview window (class ScrClass) as a
                child of another program's preview box (--host,
                tests/windows/saver/preview_host), filling it, and ends with
                0 once that window goes; the box is captured beside the
                picture (--picture);
  dialog-in-run Space in a full-screen run opens the dialog over it, Escape
                cancels it, the run goes on and a key ends it;
  config        "/c" shows the dialog; OK saves every setting in the
                registry (read back with reg query), Cancel saves none;
  two-displays  on an X server of its own whose screen is two monitors
                (run it with a Wine prefix of its own: it turns off
                Wine's use of RandR), "/s" puts the scene on the first and
                covers the second in black, where the desktop showed
                before; a key on the second's cover, or a click there,
                ends the run with exit code 1;
  zip           the zip (--zip) holds the program, ending with the flag
                archive (--archive), and its read-me; the program from it
                starts full screen.

The runs use a Wine prefix of their own (--state), booted on first use, so
the saver's settings key is one these tests made. Each judgement reads the
screen again until it holds or a generous deadline passes: a loaded
machine draws late, not wrong. Captures are left in --out as PNG files for
a look.
"""

import argparse
import contextlib
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from waiting import PATIENCE_S, read_until, wait_until  # noqa: E402
from window_on_display import find_window, window_geometry  # noqa: E402

TITLE = "Wavenel"
COVER_TITLE = "Wavenel preview host"
SETTINGS_KEY = "HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel"
# As the Linux runs are judged: once the flag has faded in (within 4 s of
# the start) the picture is lit, and a second later it has moved.
MOVE_AFTER_S = 1.0
LIT_MEAN = 60.0            # mean of the colour bytes, 0 to 255
CHANGED_SHARE = 0.01       # share of pixels that moved by more than CHANGED_LEVELS
CHANGED_LEVELS = 24
MIN_COLOURS = 6            # a drawn dialog: face, text, edges, lists, icons
# A held window (the preview host's) stays at most this long; the test
# tells it to go as soon as it has judged it.
HOLD_MS = int(4 * PATIENCE_S * 1000)


class Picture:
    """An RGB picture: width, height and rows of r, g, b bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def mean(self):
        return sum(self.rgb) / len(self.rgb) if self.rgb else 0.0

    def changed_share(self, other):
        if (other.width, other.height) != (self.width, self.height):
            return 1.0
        a, b = self.rgb, other.rgb
        changed = 0
        for i in range(0, len(a), 3):
            if (abs(a[i] - b[i]) > CHANGED_LEVELS or abs(a[i + 1] - b[i + 1]) > CHANGED_LEVELS
                    or abs(a[i + 2] - b[i + 2]) > CHANGED_LEVELS):
                changed += 1
        return changed / (len(a) // 3)

    def crop(self, x, y, width, height):
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3] for r in range(height)]
        return Picture(width, height, b"".join(rows))

    def write_png(self, path):
        raw = b"".join(b"\0" + self.rgb[r * self.width * 3:(r + 1) * self.width * 3] for r in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def capture(path_stem, window=None):
    """The whole X screen (or one X window's own picture), kept as PATH_STEM.png."""
    picture = grab(window)
    picture.write_png(path_stem + ".png")
    return picture


def grab(window=None):
    """The whole X screen, or one X window's own picture (None once it is gone)."""
    target = ["-id", window] if window else ["-root"]
    xwd = subprocess.run(["xwd", *target, "-silent"], capture_output=True)
    if window and xwd.returncode != 0:
        return None
    xwd.check_returncode()
    data = xwd.stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask = fields[14]
    colours = fields[19]
    # xwd writes 32 or 24 bits a pixel (the latter while some Wine windows
    # are up), blue first.
    if bits_per_pixel not in (24, 32) or byte_order != 0 or red_mask != 0xFF0000:
        sys.exit(f"saver_runs: a capture of {bits_per_pixel} bits per pixel, byte order {byte_order}, "
                 f"red mask {red_mask:#x}; the display must be 24-bit TrueColor")
    size = bits_per_pixel // 8
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::size], row[1::size], row[0::size]
        rows.append(bytes(rgb))
    return Picture(width, height, b"".join(rows))


def read_png(path):
    """An 8-bit PNG (grey, RGB, palette or RGBA; not interlaced) as a Picture."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or interlace:
        sys.exit(f"saver_runs: {path}: only 8-bit, non-interlaced PNG files")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    stride = width * channels
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[i] = (row[i] + predictor) & 255
        for x in range(width):
            pixel = row[x * channels:(x + 1) * channels]
            if colour_type == 3:
                out += palette[pixel[0] * 3:pixel[0] * 3 + 3]
            elif colour_type in (0, 4):
                out += bytes([pixel[0]] * 3)
            else:
                out += pixel[:3]
        previous = row
    return Picture(width, height, bytes(out))


class Wine:
    """Windows programs through the Wine runner, in the tests' own prefix."""

    def __init__(self, runner, state, out):
        self.runner, self.state, self.out = runner, state, out
        self.prefix = os.path.join(state, "prefix")
        self.system32 = os.path.join(self.prefix, "drive_c", "windows", "system32")

    def start(self, program, *arguments, log, stdin=subprocess.DEVNULL):
        return subprocess.Popen([self.runner, self.state, program, *arguments], stdin=stdin,
                                stdout=open(os.path.join(self.out, log), "w"), stderr=subprocess.STDOUT)

    def run(self, program, *arguments, log, timeout=2 * PATIENCE_S):
        process = self.start(program, *arguments, log=log)
        return process.wait(timeout=timeout)

    def reg(self, *arguments):
        return self.run(os.path.join(self.system32, "reg.exe"), *arguments, log="reg.log")

    def boot(self, harmless_program):
        """Boots the prefix on first use (through the runner), and has
        Wine's X driver leave windows unmanaged: there is no window manager,
        and a managed window takes 2 s to go."""
        if not os.path.exists(os.path.join(self.system32, "reg.exe")):
            self.run(harmless_program, log="boot.log", timeout=300)
        self.reg("add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N", "/f")

    def default_settings(self):
        """A run with the built-in settings: the settings key is removed."""
        self.reg("delete", SETTINGS_KEY, "/f")

    def stop_server(self):
        # The prefix's wineserver outlives the programs for a while; it is
        # this test's own, ended so that nothing of the run is left over.
        wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        subprocess.run([wineserver, "-k"], env=dict(os.environ, WINEPREFIX=self.prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def windows_path(path):
    """A Unix path as Windows programs under Wine see it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def focused_window():
    result = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
    return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else None


def press_key(window_id, key):
    """Gives the X window the input focus and, once it has it, presses the key."""
    if window_id:
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True, timeout=PATIENCE_S)
        wait_until(lambda: focused_window() == int(window_id, 0), PATIENCE_S / 4)
    subprocess.run(["xdotool", "key", key], check=True, timeout=PATIENCE_S)


def root_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    sizes = dict(line.strip().split(": ", 1) for line in info.splitlines() if line.strip().startswith(("Width", "Height")))
    return int(sizes["Width"]), int(sizes["Height"])


def program_windows():
    """The X window ids of the program's windows titled TITLE, with their sizes."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    windows = []
    for line in tree.splitlines():
        if f'"{TITLE}": ("wavenel.scr"' in line:
            size = line.split(")")[-1].split()[0].split("+")[0]
            windows.append((line.split()[0], tuple(int(v) for v in size.split("x"))))
    return windows


def saver_window_id():
    """The X window id of the saver's window (the largest of the program's), or None."""
    windows = program_windows()
    return max(windows, key=lambda w: w[1][0] * w[1][1])[0] if windows else None


def colours_in(picture):
    return len({picture.rgb[i:i + 3] for i in range(0, len(picture.rgb), 9)}) if picture else 0


def settled(read, holds=lambda picture: True):
    """What read() gives once it holds and gives the same twice running (or
    the last read when the deadline passed): a window done painting, or a
    still one over a moving scene."""
    reads = [None]

    def same_again(picture):
        before, reads[0] = reads[0], picture
        return (picture is not None and holds(picture) and before is not None
                and before.changed_share(picture) == 0.0)

    return read_until(read, same_again, step=0.5)


def drawn_picture(find, path_stem):
    """The own picture of the X window find() names, once it shows a drawn
    dialog done painting (or the last one read when the deadline passed),
    kept as PATH_STEM.png. The window is looked up for each read: Wine may
    make a dialog's X window anew while it comes up."""

    def read():
        window = find()
        return grab(window) if window else None

    picture = settled(read, lambda p: colours_in(p) >= MIN_COLOURS)
    if picture:
        picture.write_png(path_stem + ".png")
    return picture


def lit_screen():
    """The screen once it is lit (or as it is when the deadline passed)."""
    return read_until(grab, lambda p: p.mean() > LIT_MEAN, step=0.5)


class Checks:
    def __init__(self, out):
        self.out, self.failures = out, []

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
        return condition

    def lit_and_waving(self, name):
        """The screen once it is lit, and again a second or more later until
        the flag has moved there."""
        first = lit_screen()
        first.write_png(os.path.join(self.out, name + "-first.png"))
        time.sleep(MOVE_AFTER_S)
        second = read_until(grab, lambda p: first.changed_share(p) > CHANGED_SHARE, PATIENCE_S / 2, MOVE_AFTER_S)
        second.write_png(os.path.join(self.out, name + "-second.png"))
        mean, moved = first.mean(), first.changed_share(second)
        print(f"{name}: mean brightness {mean:.1f}, {moved:.1%} of the pixels moved")
        self.expect(mean > LIT_MEAN, f"{name}: a dark picture (mean brightness {mean:.1f})")
        self.expect(moved > CHANGED_SHARE, f"{name}: the flag does not move ({moved:.2%} of the pixels changed)")
        return first

    def ends(self, process, code, name):
        try:
            rc = process.wait(timeout=PATIENCE_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            self.failures.append(f"{name}: still running {PATIENCE_S:.0f} s after it was told to end")
            return
        self.expect(rc == code, f"{name}: exit code {rc}, not {code}")


def covers_the_screen(checks, name):
    """Whether the run's window came and covers the screen."""
    if not checks.expect(find_window(TITLE) is not None, f'{name}: no window "{TITLE}" appeared'):
        return False
    # The window is made at a small size first, then covers the screen.
    screen = (0, 0, *root_size())
    geometry = read_until(lambda: window_geometry(TITLE), lambda g: g == screen)
    return checks.expect(geometry == screen, f"{name}: the window is at {geometry}, not covering the screen {screen}")


def full_screen_run(wine, scr, checks, name, switch="/s"):
    """Starts a full-screen run, judges the screen and ends it with a key."""
    saver = wine.start(scr, switch, log=name + ".log")
    try:
        if not covers_the_screen(checks, name):
            return
        checks.lit_and_waving(name)
        # Any key that is no command ends a full-screen run.
        press_key(saver_window_id() or "", "x")
        checks.ends(saver, 1, name)
    finally:
        if saver.poll() is None:
            saver.kill()


# The saver run, and the test run (the same, not announced to the system).
FULL_SCREEN_SWITCHES = [("full-screen", "/s"), ("test-run", "/t")]


def case_full_screen(args, wine, checks):
    for name, switch in FULL_SCREEN_SWITCHES:
        wine.default_settings()
        full_screen_run(wine, args.scr, checks, name, switch)


def release(held):
    """Tells a held preview host to let its window go (the end of its input)."""
    if held.stdin and not held.stdin.closed:
        held.stdin.close()


def case_second_start(args, wine, checks):
    wine.default_settings()
    first = wine.start(args.scr, "/s", log="second-start-first.log")
    try:
        if not covers_the_screen(checks, "the first run"):
            return
        lit_screen()
        window = saver_window_id()
        # Another program's window over it (a Windows one: Wine restacks
        # its windows only among its own), which the first run's window
        # must come up over when the second start asks it to.
        cover = wine.start(args.host, "-", str(HOLD_MS), log="second-start-cover.log", stdin=subprocess.PIPE)
        try:
            cover_geometry = find_window(COVER_TITLE)
            if not checks.expect(cover_geometry is not None, "the covering window did not appear"):
                return
            cx, cy, cw, ch = cover_geometry
            covered = settled(lambda: grab().crop(cx, cy, cw, ch))
            covered.write_png(os.path.join(args.out, "second-start-covered.png"))
            started = time.monotonic()
            rc = wine.run(args.scr, "/s", log="second-start-second.log")
            print(f"second-start: the second start ended with {rc} after {time.monotonic() - started:.1f} s")
            checks.expect(rc == 0, f"the second start ended with {rc}, not 0")
            checks.expect(first.poll() is None, "the first run ended when the second started")
            shown = read_until(lambda: grab().crop(cx, cy, cw, ch), lambda p: covered.changed_share(p) > 0.5)
            shown.write_png(os.path.join(args.out, "second-start-raised.png"))
        finally:
            release(cover)
            try:
                cover.wait(timeout=PATIENCE_S)
            except subprocess.TimeoutExpired:
                cover.kill()
                cover.wait()
        raised = covered.changed_share(shown)
        print(f"second-start: {raised:.1%} of the covered place changed when the first came up")
        checks.expect(raised > 0.5, "the first run's window did not come up over the window covering it")
        checks.lit_and_waving("second-start")
        press_key(window or "", "x")
        checks.ends(first, 1, "the first run")
    finally:
        if first.poll() is None:
            first.kill()


def case_preview(args, wine, checks):
    box_x, box_y = 40, 30  # the preview box inside the host's window (preview_host.cpp)
    host_log = os.path.join(args.out, "preview-host.log")
    host = wine.start(args.host, windows_path(args.scr), str(HOLD_MS), log="preview-host.log", stdin=subprocess.PIPE)
    try:
        geometry = find_window(COVER_TITLE)
        if not checks.expect(geometry is not None, "the preview host's window did not appear"):
            return
        x, y, width, height = geometry
        expected = read_png(args.picture)
        expected = expected.crop(0, 0, min(width - box_x, expected.width), min(height - box_y, expected.height))

        def shown_now():
            return grab().crop(x + box_x, y + box_y, expected.width, expected.height)

        # Wine puts a child window of another process on no X window, so
        # the screen cannot show it here (the window tests judge its pixels
        # in one process); kept for a look on a system that does.
        shown = read_until(shown_now, lambda p: p.changed_share(expected) < 0.02, seconds=10, step=0.5)
        shown.write_png(os.path.join(args.out, "preview-box.png"))
        differing = shown.changed_share(expected)
        print(f"preview: {differing:.1%} of the {expected.width}x{expected.height} pixels of the box differ from the"
              " picture (under Wine another process's child window does not reach the screen)")
        release(host)
        rc = host.wait(timeout=2 * PATIENCE_S)
        checks.expect(rc == 0, f"the preview host ended with {rc}: the preview window was not a child filling the box,"
                      " or the saver did not end with 0 once the window went")
    finally:
        release(host)
        if host.poll() is None:
            host.kill()
            host.wait()
        with open(host_log) as log:
            print(log.read())


def case_zip(args, wine, checks):
    expected = {"Wavenel.scr", "Read-me.txt"}
    with zipfile.ZipFile(args.zip) as archive:
        names = {name for name in archive.namelist() if not name.endswith("/")}
        languages = {name for name in names if name.startswith("languages/")}
        checks.expect(names - languages == expected, f"the zip holds {sorted(names)}, not {sorted(expected)}")
        checks.expect(len(languages) >= 10 and all(name.endswith(".dll") for name in languages),
                      f"the zip's language modules are {sorted(languages)}")
        unpacked = os.path.join(args.out, "zip-unpacked")
        shutil.rmtree(unpacked, ignore_errors=True)
        archive.extractall(unpacked)
    with open(os.path.join(unpacked, "Wavenel.scr"), "rb") as unzipped, open(args.archive, "rb") as archive:
        program, flags = unzipped.read(), archive.read()
    # The archive, then its start offset in the last 4 bytes.
    start = struct.unpack("<I", program[-4:])[0]
    checks.expect(program[start:-4] == flags, "the zip's Wavenel.scr does not end with the flag archive")
    with open(os.path.join(unpacked, "Read-me.txt"), encoding="utf-8") as readme:
        text = readme.read()
    for needed in ("Install", "Configure", "/s", "/c"):
        checks.expect(needed in text, f'the read-me does not say "{needed}"')
    wine.default_settings()
    full_screen_run(wine, os.path.join(unpacked, "Wavenel.scr"), checks, "zip")


def case_dialog_in_run(args, wine, checks):
    """Space opens the Flags page over a full-screen run; Escape cancels it,
    the run goes on and a key ends it."""
    wine.default_settings()
    saver = wine.start(args.scr, "/s", log="dialog-in-run.log")
    try:
        if not covers_the_screen(checks, "dialog-in-run"):
            return
        lit_screen()
        window = saver_window_id()
        press_key(window, "space")
        def dialogs():
            return [w for w, _ in program_windows() if w != window]

        if not checks.expect(len(read_until(dialogs, lambda found: len(found) == 1)) == 1,
                             "Space opened no dialog over the run"):
            return
        # The dialog's own X window: under Wine on a display without a
        # compositing manager the screen shows black where a dialog covers
        # a full-screen GL window, though the dialog's window holds it.
        dialog = drawn_picture(lambda: next(iter(dialogs()), None), os.path.join(args.out, "dialog-in-run-dialog"))
        drawn = colours_in(dialog)
        capture(os.path.join(args.out, "dialog-in-run-screen"))
        print(f"dialog-in-run: the dialog's window shows {drawn} colours")
        checks.expect(drawn >= MIN_COLOURS, f"the dialog's window shows {drawn} colours only: no drawn dialog")
        press_key(next(iter(dialogs()), ""), "Escape")
        left = read_until(program_windows, lambda found: len(found) <= 1)
        checks.expect(len(left) == 1, "Escape did not close the dialog")
        checks.expect(saver.poll() is None, "the run ended with its dialog")
        checks.lit_and_waving("dialog-in-run")
        press_key(saver_window_id() or "", "x")
        checks.ends(saver, 1, "dialog-in-run")
    finally:
        if saver.poll() is None:
            saver.kill()


# Every value a save writes, as the settings table names them.
SETTING_NAMES = {"Screen", "ScreenBitMode", "NoCompressedTextures", "Blankspace", "FlagInfoMode", "SwitchDelay",
                 "Windmode", "RandomizeFlags", "Viewmode", "MouseExit", "OnTop", "DisableSleep", "Limit60",
                 "MSecPerFrame", "SelectedFolder", "FlagSet", "Language"}
# Stored before the dialog opens: Hurricane, 42 s between flags.
SEEDED = {"Windmode": "03", "SwitchDelay": "2A000000"}
# How the dialog is left, and what the key holds after: OK saves every
# value, the seeded ones as they were loaded; Cancel writes nothing.
CONFIG_ROWS = [
    ("ok", "Return", dict(SEEDED, MouseExit="01", Limit60="01", MSecPerFrame="10000000"), SETTING_NAMES),
    ("cancel", "Escape", SEEDED, set(SEEDED)),
]


def query_settings(wine):
    """The settings key's values as `reg query` lists them: name -> (type, data)."""
    log = os.path.join(wine.out, "reg-query.log")
    wine.reg("query", SETTINGS_KEY)
    os.replace(os.path.join(wine.out, "reg.log"), log)
    values = {}
    with open(log) as listing:
        for line in listing:
            parts = line.split()
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2].upper())
    return values


def case_config(args, wine, checks):
    for name, key, expected, names in CONFIG_ROWS:
        wine.default_settings()
        for value, data in SEEDED.items():
            wine.reg("add", SETTINGS_KEY, "/v", value, "/t", "REG_BINARY", "/d", data, "/f")
        dialog = wine.start(args.scr, "/c", log=f"config-{name}.log")
        try:
            if not checks.expect(find_window(TITLE) is not None, f"config {name}: no dialog appeared"):
                continue
            drawn = colours_in(drawn_picture(saver_window_id, os.path.join(args.out, f"config-{name}-dialog")))
            checks.expect(drawn >= MIN_COLOURS, f"config {name}: the dialog's window shows {drawn} colours only")
            capture(os.path.join(args.out, f"config-{name}"))
            press_key(saver_window_id() or "", key)
            checks.ends(dialog, 0, f"config {name}")
        finally:
            if dialog.poll() is None:
                dialog.kill()
        values = query_settings(wine)
        print(f"config {name}: the key holds {len(values)} values")
        checks.expect(set(values) == names, f"config {name}: the key holds {sorted(values)}, not {sorted(names)}")
        for value, (kind, _) in values.items():
            checks.expect(kind == "REG_BINARY", f"config {name}: {value} is {kind}, not REG_BINARY")
        for value, data in expected.items():
            got = values.get(value, ("", "missing"))[1]
            checks.expect(got == data, f"config {name}: {value} is {got}, not {data}")


# The two monitors of the two-displays case, side by side on one X screen.
SCENE_DISPLAY = (0, 0, 1280, 720)
OTHER_DISPLAY = (1280, 0, 640, 720)
BLACK_LEVEL = 8  # the highest colour byte of a black area
DESKTOP_COLOUR = "#3a6ea5"


class TwoDisplayServer:
    """An Xvfb of this test's own whose one screen is two RandR monitors,
    which the server's Xinerama reports; DISPLAY names it while it runs."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        width = OTHER_DISPLAY[0] + OTHER_DISPLAY[2]
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x720x24",
                                        "-noreset", "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            self.server.kill()
            sys.exit("saver_runs: the two-monitor X server did not start")
        self.previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number
        # A desktop colour of its own: the server's root is black.
        subprocess.run(["xsetroot", "-solid", DESKTOP_COLOUR], check=True, capture_output=True)
        for name, (x, y, w, h), output in (("scene", SCENE_DISPLAY, "screen"), ("other", OTHER_DISPLAY, "none")):
            # Millimetres at about 96 DPI.
            subprocess.run(["xrandr", "--setmonitor", name, f"{w}/{w * 254 // 960}x{h}/{h * 254 // 960}+{x}+{y}",
                            output], check=True, capture_output=True)
        return self

    def __exit__(self, *_):
        if self.previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.previous
        self.server.terminate()
        self.server.wait()


def brightest(picture):
    return max(picture.rgb) if picture.rgb else 0


def cover_window_id(saver_window):
    """The X window id of the program's window over the other display."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    x, y, w, h = OTHER_DISPLAY
    for line in tree.splitlines():
        if '("wavenel.scr"' in line and line.split()[0] != saver_window and f"{w}x{h}+{x}+{y}" in line:
            return line.split()[0]
    return None


def click_at(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=PATIENCE_S)


def screen_now():
    """The whole X screen, or None when xwd could not read it (it fails now
    and then while Wine makes or removes a window)."""
    try:
        return grab()
    except subprocess.CalledProcessError:
        return None


def two_display_run(wine, scr, checks, name, end):
    x, y, w, h = OTHER_DISPLAY
    desktop = read_until(screen_now, lambda p: p is not None).crop(x, y, w, h)
    checks.expect(brightest(desktop) > BLACK_LEVEL, f"{name}: the other display shows black before the run")
    saver = wine.start(scr, "/s", log=name + ".log")
    try:
        if not checks.expect(find_window(TITLE) is not None, f'{name}: no window "{TITLE}" appeared'):
            return
        geometry = read_until(lambda: window_geometry(TITLE), lambda g: g == SCENE_DISPLAY)
        checks.expect(geometry == SCENE_DISPLAY, f"{name}: the scene is at {geometry}, not on the first display")
        screen = read_until(screen_now, lambda p: p is not None and p.crop(*SCENE_DISPLAY).mean() > LIT_MEAN
                            and brightest(p.crop(x, y, w, h)) <= BLACK_LEVEL, step=0.5)
        if not checks.expect(screen is not None, f"{name}: xwd could not read the screen"):
            return
        screen.write_png(os.path.join(wine.out, name + ".png"))
        scene, other = screen.crop(*SCENE_DISPLAY), screen.crop(x, y, w, h)
        print(f"{name}: the scene's display has mean brightness {scene.mean():.1f}, the other's brightest byte is"
              f" {brightest(other)} (before the run {brightest(desktop)})")
        checks.expect(scene.mean() > LIT_MEAN, f"{name}: a dark scene (mean brightness {scene.mean():.1f})")
        checks.expect(brightest(other) <= BLACK_LEVEL, f"{name}: the other display is not black")
        cover = wait_until(lambda: cover_window_id(saver_window_id()))
        if not checks.expect(cover is not None, f"{name}: no window of the program covers the other display"):
            return
        end(cover)
        checks.ends(saver, 1, name)
    finally:
        if saver.poll() is None:
            saver.kill()


# Input on the other display's cover ends the run: a key with the input
# focus there, a click in its middle.
TWO_DISPLAY_ENDINGS = [
    ("two-displays-key", lambda cover: press_key(cover, "x")),
    ("two-displays-click", lambda cover: click_at(OTHER_DISPLAY[0] + OTHER_DISPLAY[2] // 2, OTHER_DISPLAY[3] // 2)),
]


def case_two_displays(args, wine, checks):
    # Under RandR Wine sees one output; from Xinerama it takes the monitors.
    wine.reg("add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "UseXRandR", "/t", "REG_SZ", "/d", "N", "/f")
    wine.stop_server()
    for name, end in TWO_DISPLAY_ENDINGS:
        wine.default_settings()
        two_display_run(wine, args.scr, checks, name, end)


CASES = {"config": case_config, "dialog-in-run": case_dialog_in_run, "full-screen": case_full_screen, "second-start": case_second_start, "preview": case_preview,
         "two-displays": case_two_displays, "zip": case_zip}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--state", required=True, help="the tests' own Wine state folder")
    parser.add_argument("--scr", required=True)
    parser.add_argument("--out", required=True, help="where logs and captures go")
    parser.add_argument("--host", required=True, help="preview_host.exe (it also boots the prefix: alone it only prints its usage)")
    parser.add_argument("--picture", help="the preview's picture, PROPICONS.PNG")
    parser.add_argument("--zip")
    parser.add_argument("--archive", help="the flag archive the zip's program must end with")
    args = parser.parse_args()
    if args.case != "two-displays" and not os.environ.get("DISPLAY"):
        sys.exit("saver_runs: no DISPLAY (run under xvfb-run)")
    os.makedirs(args.out, exist_ok=True)
    wine = Wine(args.wine_run, args.state, args.out)
    checks = Checks(args.out)
    server = TwoDisplayServer() if args.case == "two-displays" else contextlib.nullcontext()
    with server:
        try:
            wine.boot(args.host)
            CASES[args.case](args, wine, checks)
        finally:
            wine.stop_server()
    for failure in checks.failures:
        print("saver_runs: " + failure, file=sys.stderr)
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
