#!/usr/bin/env python3
"""Builds the EFI images a second time from a copy of the source tree in
another folder, signed with the same key as the first build, and fails
unless every unsigned image, every signed image and the release folder's
SHA256SUMS are byte for byte the same as the first build's.

    check_reproducible.py --source DIR --efi-build DIR --work DIR IMAGE...

The key and certificate come from the first build's CMake cache. The copy
holds the files git knows of (tracked or not ignored), or, outside a git
checkout, the tree without build folders."""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = shutil.ignore_patterns(".git", "build*", "out", "__pycache__")


def cached(efi_build, name):
    with open(os.path.join(efi_build, "CMakeCache.txt")) as cache:
        for line in cache:
            match = re.match(r"%s:\w+=(.*)$" % name, line)
            if match:
                return match.group(1)
    raise SystemExit("%s is not in %s/CMakeCache.txt" % (name, efi_build))


def source_files(source):
    try:
        listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [name for name in listed.decode().split("\0") if name and os.path.isfile(os.path.join(source, name))]


def copy_source(source, copy):
    files = source_files(source)
    if files is None:
        shutil.copytree(source, copy, ignore=SKIPPED)
        return
    for name in files:
        os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(copy, name))


def build(copy, key, cert, log):
    build_dir = os.path.join(copy, "build-efi")
    steps = [["cmake", "-S", copy, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
              "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(copy, "cmake", "EfiToolchain.cmake"),
              "-DKELMTRAX_SIGNING_KEY=" + key, "-DKELMTRAX_SIGNING_CERT=" + cert],
             ["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 1)]]
    with open(log, "w") as stream:
        for step in steps:
            if subprocess.run(step, stdout=stream, stderr=subprocess.STDOUT).returncode != 0:
                raise SystemExit("the second build failed; its log: " + log)
    return build_dir


def digest(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--efi-build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("images", nargs="+")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="second-build-", dir=args.work)
    copy = os.path.join(work, "kelmtrax-source-copy")
    copy_source(os.path.abspath(args.source), copy)
    second = build(copy, cached(args.efi_build, "KELMTRAX_KEY"), cached(args.efi_build, "KELMTRAX_CERT"),
                   os.path.join(work, "build.log"))

    compared = []
    for image in args.images:
        compared += [image, os.path.join("signed", image)]
    compared.append(os.path.join("release", "SHA256SUMS"))
    different = []
    for name in compared:
        first, again = digest(os.path.join(args.efi_build, name)), digest(os.path.join(second, name))
        print("%s  %s%s" % (first, name, "" if first == again else "  DIFFERS: second build " + again))
        if first != again:
            different.append(name)
    if different:
        print("FAIL not reproducible: %s (the second build stays in %s)" % (", ".join(different), work))
        return 1
    shutil.rmtree(work)
    print("%d files byte-identical in a second build from %s" % (len(compared), copy))
    return 0


if __name__ == "__main__":
    sys.exit(main())
