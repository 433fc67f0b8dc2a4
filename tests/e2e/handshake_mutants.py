#!/usr/bin/env python3
"""Builds Kelmtrax.efi with one step of its EC handshake left out and runs
the end-to-end boot model-commands with it, once per mutant. The boot must
fail with the rule the mutant breaks in the EC model's trace. A ctest test
(e2e_handshake_mutants); by hand:

  python3 tests/e2e/handshake_mutants.py --efi-build build/host/efi

Mutants: the data byte written without waiting for IBF to clear after the
command byte; the result read without waiting for OBF. The tracked files of
the tree are copied as they are now, and the tool is built from the copy.

Standard library only."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
LAYER = "ectool/EcHostInterface.cpp"

# (name, text in the EC layer, what replaces it, the "!" word the boot must show)
MUTANTS = [
    ("no wait for IBF after the command byte",
     "  if (!WaitInputBufferClear(Ports->StatusCommand)) {\n    return false;\n  }\n  EcLastOutcome = EcCompleted;",
     "  EcLastOutcome = EcCompleted;", "!write-while-IBF"),
    ("no wait for OBF before the result",
     "  if (!EcWaitOutputFull(Ports.StatusCommand)) {\n    EcLastOutcome = EcNoAnswer;\n  }\n", "",
     "!read-while-OBF-clear"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--efi-build", required=True, help="the EFI build folder (ShellCompat.efi, EcModel.efi)")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kelmtrax-mutants-")
    try:
        return run_mutants(args.efi_build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_mutants(efi_build, work):
    tree = os.path.join(work, "tree")
    files = subprocess.run(["git", "ls-files"], cwd=SOURCE, check=True, capture_output=True, text=True).stdout
    for name in files.split():
        os.makedirs(os.path.dirname(os.path.join(tree, name)) or tree, exist_ok=True)
        shutil.copyfile(os.path.join(SOURCE, name), os.path.join(tree, name))
    build = os.path.join(work, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(tree, "cmake",
                    "EfiToolchain.cmake"), "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    original = open(os.path.join(tree, LAYER)).read()
    caught = 0
    for name, text, replacement, rule in MUTANTS:
        if original.count(text) != 1:
            print("%s: the step is no longer in %s as this script knows it" % (name, LAYER))
            return 2
        with open(os.path.join(tree, LAYER), "w") as layer:
            layer.write(original.replace(text, replacement))
        subprocess.run(["cmake", "--build", build, "--target", "Kelmtrax", "-j2"], check=True,
                       stdout=subprocess.DEVNULL)
        images = os.path.join(work, "images-" + str(caught))
        os.makedirs(images)
        shutil.copyfile(os.path.join(build, "Kelmtrax.efi"), os.path.join(images, "Kelmtrax.efi"))
        for image in ("ShellCompat.efi", "EcModel.efi"):
            shutil.copyfile(os.path.join(efi_build, image), os.path.join(images, image))
        boot = subprocess.run([sys.executable, os.path.join(HERE, "e2e.py"), "--boot", "model-commands",
                               "--images", images, "--unsigned", images, "--work", os.path.join(work, "boots")],
                              capture_output=True, text=True)
        found = boot.returncode != 0 and rule in boot.stdout
        caught += found
        print("%s: %s" % (name, "caught (%s)" % rule if found else "NOT caught"))
        if not found:
            print(boot.stdout[-3000:])
    print("%d of %d mutants caught" % (caught, len(MUTANTS)))
    return 0 if caught == len(MUTANTS) else 1


if __name__ == "__main__":
    sys.exit(main())
