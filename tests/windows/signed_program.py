#!/usr/bin/env python3
"""Wavenel.scr signed with a throw-away certificate keeps its flags.

  signed_program.py --scr Wavenel.scr --flagpack FLAGPACK --archive flags.arc --out DIR

Signing puts a certificate table after the appended archive; the archive
reader (run here through the Linux flagpack, which shares it) finds the
archive before that table. "flagpack append" on the signed file removes
the signature, says so, and leaves a program whose archive still reads.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys


def certificate_entry(path):
    """(offset, size) of the certificate table named in the PE header."""
    with open(path, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    return struct.unpack_from("<II", data, directories + 4 * 8)


def flags_of(flagpack, path):
    listing = subprocess.run([flagpack, "list", path], capture_output=True, text=True, check=True).stdout
    return [line for line in listing.splitlines() if line.startswith("flag ")]


def main():
    parser = argparse.ArgumentParser()
    for name in ("--scr", "--flagpack", "--archive", "--out"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    key, cert = os.path.join(args.out, "key.pem"), os.path.join(args.out, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=Wavenel test signer"], check=True, capture_output=True)
    signed = os.path.join(args.out, "Wavenel-signed.scr")
    subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Wavenel", "-in", args.scr,
                    "-out", signed], check=True, capture_output=True)
    failures = []
    offset, size = certificate_entry(signed)
    if not (size and offset + size == os.path.getsize(signed)):
        failures.append(f"the signed file has no certificate table at its end ({offset}, {size})")

    expected = flags_of(args.flagpack, args.scr)
    found = flags_of(args.flagpack, signed)
    print(f"signed: {len(found)} flags read, {len(expected)} in the unsigned program")
    if not expected or found != expected:
        failures.append("the signed program does not carry the flags of the unsigned one")

    # A new archive on the signed program: the signature goes, with a notice.
    again = os.path.join(args.out, "Wavenel-appended.scr")
    shutil.copyfile(signed, again)
    run = subprocess.run([args.flagpack, "append", again, args.archive], capture_output=True, text=True)
    print(run.stderr.strip())
    if run.returncode != 0 or "signature" not in run.stderr:
        failures.append(f"append to the signed program: exit {run.returncode}, said {run.stderr!r}")
    if certificate_entry(again) != (0, 0):
        failures.append("append left a certificate table named in the header")
    if flags_of(args.flagpack, again) != expected:
        failures.append("the program appended to after signing does not carry the flags")
    run = subprocess.run([args.flagpack, "detach", again], capture_output=True, text=True)
    if run.returncode != 0 or flags_of_quiet(args.flagpack, again):
        failures.append("detach did not take the archive off the unsigned program")

    for failure in failures:
        print(f"signed_program: {failure}")
    return 1 if failures else 0


def flags_of_quiet(flagpack, path):
    run = subprocess.run([flagpack, "list", path], capture_output=True, text=True)
    return [line for line in run.stdout.splitlines() if line.startswith("flag ")]


if __name__ == "__main__":
    sys.exit(main())
