#!/usr/bin/env python3
"""Boots OVMF with the release folder as a USB stick behind an empty first
drive (so the stick is not fs0) and lets the built-in UEFI Shell run the
release's own startup.nsh: it must find the stick, load ShellCompat.efi and
show Kelmtrax's whole usage text, with no error from the shell.

    boot_release.py --release DIR --work DIR [--time-limit SECONDS]"""
import argparse
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import qemu_ovmf  # noqa: E402
from e2e import USAGE  # noqa: E402

LOADED = "FS1:\\ShellCompat.efi' loaded"
SHELL_ERRORS = ("not recognized", "not found", "Invalid", "Error")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--time-limit", type=int, default=180)
    args = parser.parse_args()

    work = qemu_ovmf.make_work_dir(args.work, "release-stick")
    empty, stick = os.path.join(work, "empty"), os.path.join(work, "stick")
    os.makedirs(empty)
    shutil.copytree(args.release, stick)
    boot_dir = os.path.join(work, "boot")
    os.makedirs(boot_dir)
    result = qemu_ovmf.boot(boot_dir, [empty, stick], trace=False, time_limit=args.time_limit,
                            until=lambda serial: USAGE in serial)

    problems = []
    if result.hung:
        problems.append("the usage text did not appear within %d seconds" % args.time_limit)
    if LOADED not in result.serial:
        problems.append("startup.nsh did not load ShellCompat.efi from the stick (FS1:)")
    if USAGE not in result.serial:
        problems.append("no whole usage text")
    shown = result.serial[result.serial.find("startup.nsh"):]
    for error in SHELL_ERRORS:
        if error in shown:
            problems.append("the shell reported %r" % error)
    for problem in problems:
        print("FAIL " + problem)
    if problems:
        print("serial output:\n" + result.serial[-3000:])
        return 1
    shutil.rmtree(work)
    print("the release's startup.nsh loaded the driver from FS1: and showed the usage text (%.0f s)" % result.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
