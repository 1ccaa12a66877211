#!/usr/bin/env python3
"""The settings a Windows save wrote, read back with Wine's `reg query`.

Runs save_settings.exe (which saves below a key of its own under
HKEY_CURRENT_USER), queries that key with reg.exe in the same Wine prefix,
checks every value is REG_BINARY of its width, and removes the key."""
import argparse
import os
import re
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--run", nargs="+", required=True, help="the Wine runner and its state folder")
parser.add_argument("--saver", required=True, help="save_settings.exe")
args = parser.parse_args()

state = args.run[-1]
reg = os.path.join(state, "prefix", "drive_c", "windows", "system32", "reg.exe")
root = "Software\\WavenelTests\\reg-query-%d" % os.getpid()
key = "HKEY_CURRENT_USER\\" + root + "\\Software\\Strevin\\Quorvane\\Wavenel"


def run(*command):
    return subprocess.run(args.run + list(command), capture_output=True, text=True, timeout=120)


failures = []
try:
    saved = run(args.saver, root)
    if saved.returncode != 0:
        sys.exit("save_settings failed (%d): %s" % (saved.returncode, saved.stderr))
    lines = saved.stdout.splitlines()
    widths = dict(line.split(" ") for line in lines if " " in line)
    expected_name, expected_hex = next(line for line in lines if "=" in line).split("=")

    if not os.path.exists(reg):
        sys.exit("no reg.exe in the Wine prefix: " + reg)
    queried = run(reg, "query", key)
    if queried.returncode != 0:
        sys.exit("reg query %s failed (%d): %s" % (key, queried.returncode, queried.stderr))
    values = {}
    for line in queried.stdout.splitlines():
        m = re.match(r"^\s+(\S+)\s+(REG_\w+)\s*(\S*)\s*$", line)
        if m:
            values[m.group(1)] = (m.group(2), m.group(3))
    for name, width in widths.items():
        if name not in values:
            failures.append("%s: missing from reg query" % name)
            continue
        kind, data = values[name]
        if kind != "REG_BINARY":
            failures.append("%s: %s, not REG_BINARY" % (name, kind))
        elif width != "0" and len(data) != 2 * int(width):
            failures.append("%s: %d bytes, not %s" % (name, len(data) // 2, width))
    if values.get(expected_name, ("", ""))[1].upper() != expected_hex:
        failures.append("%s: %s, not %s" % (expected_name, values.get(expected_name), expected_hex))
finally:
    run(reg, "delete", "HKEY_CURRENT_USER\\" + root, "/f")

for f in failures:
    print(f)
if failures:
    print(queried.stdout)
    sys.exit(1)
print("reg query read %d values of %s" % (len(values), key))
