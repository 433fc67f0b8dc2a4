#!/usr/bin/env python3
"""End-to-end suite: the signed images on OVMF under QEMU. Each --boot is one
boot of the firmware, and one ctest test:

  commands     idle EC: the three forms, usage, wrong values, silent paths,
               the run without the driver, nothing left behind
  pending-obf  an EC with a stale output byte: drained before the command
  stuck-ibf    an EC that never clears IBF: the tool ends by itself, no
               command byte written
  secure-boot  Secure Boot with the ovmf package's test key: signed starts,
               unsigned and altered are refused
  hang-check   the harness kills a boot that never ends and calls it hung
  shellless-stuck, shellless-absent
               KelmtraxBoot.efi from the shell with an EC that never clears
               IBF, and with none: it says so and ends with EFI_TIMEOUT
  every-boot-1 KelmtraxBoot.efi from the shell with arguments, then its
               set-up mode makes a Driver#### entry (the store is kept)
  every-boot-2 the next boot: the firmware starts the driver entry before
               the shell (its EC traffic shows), then "--every-boot off"
  every-boot-3 the boot after that: no traffic before the shell
  boot-entries Secure Boot, entries written into the variable store: the
               signed driver and application run from Driver#### and
               Boot#### entries with optional data, unsigned ones are
               refused, 8-bit options get the clear error and no traffic,
               and the firmware carries on after each entry
  owner-refusals, owner-confirm, owner-enrol-1..4
               Secure Boot, entries an attacker in the OS could write: the
               driver sends only enrolled commands (an imitated list counts
               for nothing), the application asks before any other command
               and a confirming key typed through QEMU lets it go, and
               enrolment and off change nothing until confirmed
  revoked      Secure Boot with the images' Authenticode hashes in dbx, as
               the docs add earlier releases': the firmware refuses them
  model-commands  the EC model (EcModel.efi, unsigned, loaded from the
               shell before the tool) with its default settings: every
               command form, the ACPI commands and the vendor ones, an
               unread RD_EC answer drained by the next command
  model-busy   the model holding IBF for 200,000 status reads per byte
  model-pending  the model with a stale byte and an event pending at start
               The model boots check the model's own trace: exact traffic
               per case and no rule of the handshake broken in the boot.

The expected texts and port traffic are the tool's; %lasterror% in the shell
shows an exit status without its top bit (EFI_UNSUPPORTED reads 0x3)."""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ec_model  # noqa: E402
import qemu_ovmf  # noqa: E402
import variable_store  # noqa: E402

USAGE = ("   Kelmtrax arg1  arg2                   \n"
         "   arg1:Cxx  Send Hex Byte xx Command to EC \n"
         "   arg2:Dxx  Send Hex Byte xx Data to EC    \n\n"
         "example:   Kelmtrax C9E D01             \n"
         "        Send Comman 0x9e Data 0x01 to EC. \n\n"
         "example:   Kelmtrax CAC I            \n"
         "        Send Comman 0xAC EC & Get a data. \n\n"
         "example:   Kelmtrax CB0             \n"
         "        Send Comman 0xB0 EC & don't get any data. \n").replace("\n", "\r\n")
WRONG = "Input wrong value.\r\n"
LOAD_DRIVER = "load -nc fs0:\\ShellCompat.efi"
TOOL_IMAGES = ("Kelmtrax.efi", "ShellCompat.efi")
FRONT_IMAGES = ("KelmtraxBoot.efi", "KelmtraxDriver.efi")

# What a transaction does on an idle EC (0x66 reads 0: IBF and OBF clear).
IDLE_COMMAND_9E_01 = "R66=00 x2 W66=9E R66=00 W62=01 R66=00"
IDLE_NORET_B0 = "R66=00 x2 W66=B0 R66=00"
# With OBF set at every read (0x66 reads 1, 0x62 reads 0x5A): one stale byte
# drained before the command byte, and the result read at once.
PENDING_EXT_AC = "R66=01 x2 R62=5A R66=01 W66=AC R66=01 x2 R62=5A"
PENDING_COMMAND_9E_01 = "R66=01 x2 R62=5A R66=01 W66=9E R66=01 W62=01 R66=01"

# The shell's dump of our two variables once "C9E D01" is enrolled: the list
# (non-volatile, boot services only) and the copy the OS reads (runtime
# access, volatile) hold the same bytes.
DMPSTORE_ENROLLED_C9E_D01 = "".join(
    "Variable %s 'B62F1C55-D696-4DA7-B814-D715A272D476:%s' DataSize = 0x10\r\n"
    "  00000000: 43 00 39 00 45 00 20 00-44 00 30 00 31 00 00 00  *C.9.E. .D.0.1...*\r\n" % pair
    for pair in (("NV+BS", "KelmtraxEveryBoot"), ("RT+BS", "KelmtraxEveryBootRT")))

# CAC I on the EC model at start, with its default settings.
MODEL_EXT_AC_5A = "R66=00 x2 W66=AC R66=0A x2 R66=08 x2 R66=09 R62=5A"

# (case, command line, console text, port traffic, %lasterror%)
BOOTS = {
    "commands": {
        "readback": (0x00, 0x5A),
        "cases": [
            (1, "Kelmtrax.efi C9E D01", "", "", "0x3"),  # no driver yet: AttachShell ends the image
            (None, LOAD_DRIVER),
            (2, "Kelmtrax.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\n", IDLE_COMMAND_9E_01, "0x0"),
            (3, "Kelmtrax.efi D01 C9E", "SendEcCommand(0x9E,0x1)\r\n", IDLE_COMMAND_9E_01, "0x0"),
            (4, "Kelmtrax.efi CB0", "SendEcCmdNoRet(0xB0)\r\n", IDLE_NORET_B0, "0x0"),
            (5, "Kelmtrax.efi cb0FF", "SendEcCmdNoRet(0xB0)\r\n", IDLE_NORET_B0, "0x0"),
            (6, "Kelmtrax.efi", USAGE, "", "0x0"),
            (7, "Kelmtrax.efi /?", USAGE, "", "0x0"),
            (8, "Kelmtrax.efi CBG", WRONG, "", "0x0"),
            (9, "Kelmtrax.efi C9E X01", WRONG, "", "0x0"),
            (10, "Kelmtrax.efi DB0", "", "", "0x0"),
            (11, "Kelmtrax.efi CB0 D01 X", "", "", "0x0"),
            # Every command image's legacy shell interface went with it.
            (12, "dh -p 47C7B223-C42A-11D2-8E57-00A0C969723B", "Handle dump by protocol 'ShellInterface'\r\n", "",
             "0x0"),
        ],
        "status_bytes": b"\x9e\x9e\xb0\xb0",
        "data_bytes": b"\x01\x01",
    },
    "pending-obf": {
        "readback": (0x01, 0x5A),
        "cases": [
            (None, LOAD_DRIVER),
            (1, "Kelmtrax.efi CAC I", "5A = SendEcCmdExt(0xAC)\r\n", PENDING_EXT_AC, "0x0"),
            (2, "Kelmtrax.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\n", PENDING_COMMAND_9E_01, "0x0"),
        ],
        "status_bytes": b"\xac\x9e",
        "data_bytes": b"\x01",
    },
    "stuck-ibf": {
        "readback": (0x02, 0x5A),
        # Tracing 16 million reads per case would cost close to half a
        # minute each; the chardev files show that nothing was written.
        "trace": False,
        "cases": [
            (None, LOAD_DRIVER),
            (1, "Kelmtrax.efi CB0", "SendEcCmdNoRet(0xB0)\r\n", None, "0x0"),
            (2, "Kelmtrax.efi CAC I", "0 = SendEcCmdExt(0xAC)\r\n", None, "0x0"),
            (3, "Kelmtrax.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\n", None, "0x0"),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    # The shell-less application says when the EC did not answer, and ends
    # with EFI_TIMEOUT (0x12); the tool alone keeps its own status.
    "shellless-stuck": {
        "readback": (0x02, 0x5A),
        "images": FRONT_IMAGES,
        "trace": False,
        "cases": [
            (1, "KelmtraxBoot.efi CB0",
             "SendEcCmdNoRet(0xB0)\r\nKelmtrax: the EC stayed busy (IBF set); the command was not sent\r\n", None,
             "0x12"),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    "shellless-absent": {
        "readback": (None, None),
        "images": FRONT_IMAGES,
        "trace": False,
        "cases": [
            (1, "KelmtraxBoot.efi CAC I",
             "0 = SendEcCmdExt(0xAC)\r\nKelmtrax: the EC stayed busy (IBF set); the command was not sent\r\n", None,
             "0x12"),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    # The EC model's boots. The model answers the EC ports itself, so the
    # boot has no static EC devices and the traffic comes from its trace.
    # Its default settings: IBF for 2 status reads after each byte, OBF 2
    # reads after that; status bit 3 (CMD) follows the last byte written,
    # 0x10 is BURST and 0x20 SCI_EVT.
    "model-commands": {
        "model": ec_model.settings(),
        "cases": [
            (None, ec_model.LOAD),
            (None, LOAD_DRIVER),
            # The vendor setting at RAM 0x9E reads 5A until 9E stores another.
            (1, "Kelmtrax.efi CAC I", "5A = SendEcCmdExt(0xAC)\r\n", MODEL_EXT_AC_5A, "0x0"),
            (2, "Kelmtrax.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\n",
             "R66=08 x2 W66=9E R66=0A x2 R66=08 W62=01 R66=02 x2 R66=00", "0x0"),
            (3, "Kelmtrax.efi D02 C9E", "SendEcCommand(0x9E,0x2)\r\n",
             "R66=00 x2 W66=9E R66=0A x2 R66=08 W62=02 R66=02 x2 R66=00", "0x0"),
            (4, "Kelmtrax.efi CAC I", "2 = SendEcCmdExt(0xAC)\r\n",
             "R66=00 x2 W66=AC R66=0A x2 R66=08 x2 R66=09 R62=02", "0x0"),
            # RD_EC of RAM 0x10 (which holds 0x10): the answer is not read,
            # and the next command drains it once OBF shows.
            (5, "Kelmtrax.efi C80 D10", "SendEcCommand(0x80,0x10)\r\n",
             "R66=08 x2 W66=80 R66=0A x2 R66=08 W62=10 R66=02 x2 R66=00", "0x0"),
            # B0 raises an event (SCI_EVT) whose query value is B0.
            (6, "Kelmtrax.efi CB0", "SendEcCmdNoRet(0xB0)\r\n",
             "R66=00 R66=01 R62=10 R66=00 W66=B0 R66=2A x2 R66=28", "0x0"),
            (7, "Kelmtrax.efi C84 I", "B0 = SendEcCmdExt(0x84)\r\n",
             "R66=28 x2 W66=84 R66=0A x2 R66=08 x2 R66=09 R62=B0", "0x0"),
            (8, "Kelmtrax.efi C84 I", "0 = SendEcCmdExt(0x84)\r\n",
             "R66=08 x2 W66=84 R66=0A x2 R66=08 x2 R66=09 R62=00", "0x0"),
            # BE_EC answers 0x90; in burst mode IBF never shows; BD_EC ends it.
            (9, "Kelmtrax.efi C82 I", "90 = SendEcCmdExt(0x82)\r\n",
             "R66=08 x2 W66=82 R66=1A x2 R66=18 x2 R66=19 R62=90", "0x0"),
            (10, "Kelmtrax.efi C9E D03", "SendEcCommand(0x9E,0x3)\r\n", "R66=18 x2 W66=9E R66=18 W62=03 R66=10",
             "0x0"),
            (11, "Kelmtrax.efi C83", "SendEcCmdNoRet(0x83)\r\n", "R66=10 x2 W66=83 R66=08", "0x0"),
            (None, ec_model.END),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    "model-busy": {
        "model": ec_model.settings(busy_reads=200000),
        "cases": [
            (None, ec_model.LOAD),
            (None, LOAD_DRIVER),
            (1, "Kelmtrax.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\n",
             "R66=00 x2 W66=9E R66=0A x200000 R66=08 W62=01 R66=02 x200000 R66=00", "0x0"),
            (2, "Kelmtrax.efi CAC I", "1 = SendEcCmdExt(0xAC)\r\n",
             "R66=00 x2 W66=AC R66=0A x200000 R66=08 x2 R66=09 R62=01", "0x0"),
            (3, "Kelmtrax.efi CB0", "SendEcCmdNoRet(0xB0)\r\n", "R66=08 x2 W66=B0 R66=2A x200000 R66=28", "0x0"),
            (None, ec_model.END),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    "model-pending": {
        "model": ec_model.settings(stale=0x77, query=0x42),
        "cases": [
            (None, ec_model.LOAD),
            (None, LOAD_DRIVER),
            # The stale byte is drained before the command; QR_EC answers
            # the pending event and clears SCI_EVT.
            (1, "Kelmtrax.efi C84 I", "42 = SendEcCmdExt(0x84)\r\n",
             "R66=21 x2 R62=77 R66=20 W66=84 R66=0A x2 R66=08 x2 R66=09 R62=42", "0x0"),
            (2, "Kelmtrax.efi C84 I", "0 = SendEcCmdExt(0x84)\r\n",
             "R66=08 x2 W66=84 R66=0A x2 R66=08 x2 R66=09 R62=00", "0x0"),
            (None, ec_model.END),
        ],
        "status_bytes": b"",
        "data_bytes": b"",
    },
    # The every-boot boots run in this order on one variable store ("vars":
    # "fresh" starts it, "kept" goes on with it). The application prints the
    # tool's lines and its status line, then waits five seconds for a key.
    "every-boot-1": {
        "readback": (0x00, 0x5A),
        "images": FRONT_IMAGES,
        "vars": "fresh",
        "cases": [
            (1, "KelmtraxBoot.efi C9E D01", "SendEcCommand(0x9E,0x1)\r\nKelmtrax: Success\r\n", IDLE_COMMAND_9E_01,
             "0x0"),
            (2, "KelmtraxBoot.efi --every-boot C9E D01",
             "Every boot: enrol \"C9E D01\" and add Driver0000 \"Kelmtrax C9E D01\" to DriverOrder: "
             "KelmtraxDriver.efi will send it to the EC at every boot\r\nEvery boot: nothing is enrolled yet\r\n"
             "Press Y to go ahead, any other key to cancel (15 s): y\r\n"
             "Every boot: Driver0000 \"Kelmtrax C9E D01\" added to DriverOrder\r\n", "", "0x0"),
        ],
        # Confirmed at the console.
        "keys": [("Press Y to go ahead", "y")],
        "status_bytes": b"\x9e",
        "data_bytes": b"\x01",
    },
    "every-boot-2": {
        "readback": (0x00, 0x5A),
        "images": FRONT_IMAGES,
        "vars": "kept",
        # The firmware starts the driver entry before the shell.
        "before_cases": IDLE_COMMAND_9E_01,
        "cases": [
            # The enrolled list, which the OS cannot see, and its copy, which
            # it can.
            # (The shell's dmpstore ends with 0x6 here, whatever it shows.)
            (1, "dmpstore -guid B62F1C55-D696-4DA7-B814-D715A272D476", DMPSTORE_ENROLLED_C9E_D01, "", "0x6"),
            (2, "KelmtraxBoot.efi --every-boot off",
             "Every boot: off: take Driver0000 out of DriverOrder and delete them\r\n"
             "Every boot: and clear the enrolled list: \"C9E D01\"\r\n"
             "Press Y to go ahead, any other key to cancel (15 s): y\r\n"
             "Every boot: off; removed Driver0000\r\nEvery boot: the enrolled list is cleared\r\n", "", "0x0"),
        ],
        "keys": [("Press Y to go ahead", "y")],
        "status_bytes": b"\x9e",
        "data_bytes": b"\x01",
    },
    "every-boot-3": {
        "readback": (0x00, 0x5A),
        "images": FRONT_IMAGES,
        "vars": "kept",
        "cases": [],
        "status_bytes": b"",
        "data_bytes": b"",
    },
}
EVERY_BOOT_VARS = "every-boot-vars.fd"


class Checker:
    def __init__(self):
        self.failures = []

    def equal(self, what, got, want):
        if got != want:
            self.failures.append("%s:\n    got  %r\n    want %r" % (what, got, want))

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


def run_shell_boot(name, images, work, state, time_limit, unsigned=None):
    boot = BOOTS[name]
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    for image in boot.get("images", TOOL_IMAGES):
        shutil.copyfile(os.path.join(images, image), os.path.join(drive, image))
    modelled = "model" in boot
    if modelled:
        # Not a shipped image: it is never signed, and this boot has no
        # Secure Boot.
        shutil.copyfile(os.path.join(unsigned or images, ec_model.IMAGE), os.path.join(drive, ec_model.IMAGE))
    vars_file = None
    if "vars" in boot:
        vars_file = os.path.join(state, EVERY_BOOT_VARS)
        if boot["vars"] == "fresh" and os.path.exists(vars_file):
            os.remove(vars_file)
        elif boot["vars"] == "kept" and not os.path.exists(vars_file):
            raise qemu_ovmf.BootError("no variable store from the boot before: %s" % vars_file)
    if modelled:
        vars_file = os.path.join(work, "vars.fd")
        shutil.copyfile(qemu_ovmf.OVMF_VARS, vars_file)
        ec_model.write_settings(vars_file, boot["model"])
    steps = [(case[0], case[1]) for case in boot["cases"]]
    with open(os.path.join(drive, "startup.nsh"), "w", newline="") as script:
        script.write(qemu_ovmf.case_script(steps))

    status_readback, data_readback = boot.get("readback", (None, None))
    traced = boot.get("trace", not modelled)
    result = qemu_ovmf.boot(work, [drive], status_readback=status_readback, data_readback=data_readback,
                            trace=traced, time_limit=time_limit, vars_file=vars_file, keys=boot.get("keys", ()),
                            model_trace=modelled)
    model_trace = ec_model.Trace(result.model_trace) if modelled else None
    check = Checker()
    check.true("the boot hung: killed after %d s" % time_limit, not result.hung)
    check.true("the script did not finish", "KT-DONE" in result.serial)
    if (None, LOAD_DRIVER) in boot["cases"]:
        check.true("the driver did not load",
                   re.search(r"Image 'FS0:\\ShellCompat.efi' loaded at \w+ - Success\r\n", result.serial))
    outputs = qemu_ovmf.case_outputs(result.serial)
    for case in boot["cases"]:
        if case[0] is None:
            continue
        number, command, text, traffic, status = case
        label = "case %d (%s)" % (number, command)
        if number not in outputs:
            check.failures.append("%s: no output between its markers" % label)
            continue
        got_text, got_status = outputs[number]
        check.equal(label + " console", got_text, text)
        check.equal(label + " exit status", got_status, status)
        if traced:
            check.equal(label + " port traffic", qemu_ovmf.describe(result.trace.get(number, [])), traffic)
        if modelled:
            check.equal(label + " port traffic (the model's trace)", model_trace.traffic(number), traffic)
    if modelled:
        check.true("the EC model did not load",
                   re.search(r"Image 'FS0:\\EcModel.efi' loaded at \w+ - Success\r\n", result.serial))
        check.equal("the model's settings", model_trace.notes[:1],
                    ["# EC model (settings variable): " + ec_model.describe_settings(boot["model"])])
        check.equal("port traffic before the cases (the model's trace)", model_trace.traffic(0), "")
        check.equal("rules of the handshake broken", model_trace.violations(), [])
    if traced:
        check.equal("port traffic before the cases", qemu_ovmf.describe(result.trace.get(0, [])),
                    boot.get("before_cases", ""))
    check.equal("bytes written to the status/command port", result.status_bytes, boot["status_bytes"])
    check.equal("bytes written to the data port", result.data_bytes, boot["data_bytes"])
    return check, result


def sign(source, target, key, cert):
    subprocess.run(["sbsign", "--key", key, "--cert", cert, "--output", target, source], check=True,
                   stdout=subprocess.DEVNULL)


def alter_one_byte(path):
    """Flips one byte of the first section's contents (not the signature)."""
    data = bytearray(open(path, "rb").read())
    pe = int.from_bytes(data[0x3C:0x40], "little")
    optional_size = int.from_bytes(data[pe + 20:pe + 22], "little")
    section = pe + 24 + optional_size
    raw_offset = int.from_bytes(data[section + 20:section + 24], "little")
    data[raw_offset + 16] ^= 0xFF
    open(path, "wb").write(data)


SECURE_CASES = [
    # (drive, image, BdsDxe's line for it)
    ("signed", "test-key signed", "failed to start Boot0001 \"UEFI QEMU HARDDISK QM00001 \" from "
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0): Unsupported"),
    ("unsigned", "unsigned", "failed to load Boot0002 \"UEFI QEMU HARDDISK QM00003 \" from "
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x1,0xFFFF,0x0): Access Denied"),
    ("altered", "signed, then one byte altered", "failed to load Boot0003 \"UEFI QEMU HARDDISK QM00005 \" from "
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x2,0xFFFF,0x0): Access Denied"),
]


def run_secure_boot(images, work, time_limit):
    """Three removable-media drives, each with \\EFI\\BOOT\\BOOTX64.EFI, tried
    by BdsDxe in order. The signed image starts and, with no shell to attach
    to, ends with the status of AttachShell's failed lookup (Unsupported)."""
    key = snakeoil_key(work)
    unsigned = os.path.join(images, "Kelmtrax.efi")
    drives = []
    for drive_name, _, _ in SECURE_CASES:
        drive = os.path.join(work, drive_name)
        os.makedirs(os.path.join(drive, "EFI", "BOOT"))
        drives.append(drive)
        target = os.path.join(drive, "EFI", "BOOT", "BOOTX64.EFI")
        if drive_name == "unsigned":
            shutil.copyfile(unsigned, target)
        else:
            sign(unsigned, target, key, qemu_ovmf.SNAKEOIL_CERT)
        if drive_name == "altered":
            alter_one_byte(target)

    lines = ["BdsDxe: " + line for _, _, line in SECURE_CASES]
    result = qemu_ovmf.boot(work, drives, secure=True, trace=False, time_limit=time_limit,
                            until=lambda serial: all(line in serial for line in lines))
    check = Checker()
    check.true("the boot hung: killed after %d s" % time_limit, not result.hung)
    for (_, what, _), line in zip(SECURE_CASES, lines):
        check.true("%s image: no line %r" % (what, line), line in result.serial)
    return check, result


def snakeoil_key(work):
    """The ovmf package's test key without its pass phrase (sbsign cannot
    take one), for this boot only."""
    for path in (qemu_ovmf.OVMF_CODE_SECURE, qemu_ovmf.OVMF_VARS_SECURE, qemu_ovmf.SNAKEOIL_KEY,
                 qemu_ovmf.SNAKEOIL_CERT):
        if not os.path.exists(path):
            raise qemu_ovmf.BootError("missing %s (Debian package ovmf)" % path)
    key = os.path.join(work, "snakeoil.key")
    subprocess.run(["openssl", "rsa", "-in", qemu_ovmf.SNAKEOIL_KEY, "-passin",
                    "pass:" + qemu_ovmf.SNAKEOIL_PASSWORD, "-out", key], check=True, stderr=subprocess.DEVNULL)
    return key


def _entry_line(verb, number, description, file, outcome=None):
    line = "BdsDxe: %s Boot%04X \"%s\" from HD(1,MBR,0xBE1AFDFA,0x3F,0xFBFC1)/%s" % (verb, number, description, file)
    return line + (": " + outcome if outcome else "") + "\r\n"


# The boot-entries boot: (variable, description, file, optional data).
# Drivers run first, in DriverOrder; then the boot entries, in BootOrder.
EIGHT_BIT = "Kelmtrax 8-bit options"
UNSIGNED_APP = "Kelmtrax unsigned"
SIGNED_APP = "Kelmtrax CB0"
BOOT_ENTRIES = [
    ("Driver0000", "Kelmtrax C9E D01", "\\KelmtraxDriver.efi", variable_store.ucs2("C9E D01")),
    ("Driver0001", "Kelmtrax CAC I", "\\unsigned\\KelmtraxDriver.efi", variable_store.ucs2("CAC I")),
    # What efibootmgr stores without -u: 8-bit text, 7 bytes.
    ("Boot0101", EIGHT_BIT, "\\KelmtraxBoot.efi", b"C9E D01"),
    ("Boot0102", UNSIGNED_APP, "\\unsigned\\KelmtraxBoot.efi", variable_store.ucs2("C9E D02")),
    ("Boot0100", SIGNED_APP, "\\KelmtraxBoot.efi", variable_store.ucs2("CB0")),
]
# What the serial console shows, in this order.
BOOT_ENTRY_LINES = [
    "Kelmtrax: the load options are not UCS-2 text: 7 bytes, an odd size\r\n"
    + _entry_line("failed to start", 0x101, EIGHT_BIT, "\\KelmtraxBoot.efi", "Invalid Parameter"),
    _entry_line("failed to load", 0x102, UNSIGNED_APP, "\\unsigned\\KelmtraxBoot.efi", "Access Denied"),
    _entry_line("starting", 0x100, SIGNED_APP, "\\KelmtraxBoot.efi") + "SendEcCmdNoRet(0xB0)\r\nKelmtrax: Success\r\n",
    # After an entry that succeeds the firmware opens its setup menu.
    "BdsDxe: starting Boot0000 \"UiApp\"",
]


def run_boot_entries(images, unsigned, work, time_limit):
    """Secure Boot with the ovmf package's test key. The entries go straight
    into the variable store (the built-in shell does not start under Secure
    Boot), with both commands enrolled: the signed driver sends C9E D01
    before any boot entry, the
    unsigned one (CAC I) is refused without a word; the boot entries run in
    BootOrder, each returning to the firmware, which carries on with the next
    one and, after the one that succeeds, opens its setup menu."""
    key = snakeoil_key(work)
    drive = os.path.join(work, "drive")
    os.makedirs(os.path.join(drive, "unsigned"))
    for image in FRONT_IMAGES:
        sign(os.path.join(unsigned, image), os.path.join(drive, image), key, qemu_ovmf.SNAKEOIL_CERT)
        shutil.copyfile(os.path.join(unsigned, image), os.path.join(drive, "unsigned", image))
    vars_file = os.path.join(work, "vars.fd")
    shutil.copyfile(qemu_ovmf.OVMF_VARS_SECURE, vars_file)
    variables = {name: variable_store.load_option(description, variable_store.file_on_drive(file), data)
                 for name, description, file, data in BOOT_ENTRIES}
    variables["DriverOrder"] = variable_store.option_order(0x0000, 0x0001)
    variables["BootOrder"] = variable_store.option_order(0x0101, 0x0102, 0x0100)
    variable_store.set_variables(vars_file, variables)
    # As the owner enrolled them at the console: the signed images run these
    # without asking.
    enrol(vars_file, "C9E D01", "CB0")

    result = qemu_ovmf.boot(work, [drive], secure=True, time_limit=time_limit, vars_file=vars_file,
                            until=lambda serial: BOOT_ENTRY_LINES[-1] in serial)
    check = Checker()
    check.true("the boot hung: killed after %d s" % time_limit, not result.hung)
    position = 0
    for line in BOOT_ENTRY_LINES:
        found = result.serial.find(line, position)
        check.true("no %r after what came before it" % line, found >= 0)
        position = found if found >= 0 else position
    # The driver's command, then the signed application's: nothing from the
    # unsigned images or from the 8-bit options.
    check.equal("port traffic", qemu_ovmf.describe(result.trace.get(0, [])),
                "R66=00 x2 W66=9E R66=00 W62=01 R66=00 x3 W66=B0 R66=00")
    check.equal("bytes written to the status/command port", result.status_bytes, b"\x9e\xb0")
    check.equal("bytes written to the data port", result.data_bytes, b"\x01")
    return check, result


def enrol(vars_file, *commands, attributes=variable_store.NV_BS):
    """Writes the enrolled list into the store as the set-up writes it (with
    other attributes: an imitation made from the OS)."""
    variable_store.set_variables(vars_file, {"KelmtraxEveryBoot": b"".join(variable_store.ucs2(c) for c in commands)},
                                 guid=variable_store.KELMTRAX_VENDOR, attributes=attributes)


def app_entry(description, options):
    return variable_store.load_option(description, variable_store.file_on_drive("\\KelmtraxBoot.efi"),
                                      variable_store.ucs2(options))


def driver_entry(options):
    return variable_store.load_option("Kelmtrax " + options, variable_store.file_on_drive("\\KelmtraxDriver.efi"),
                                      variable_store.ucs2(options))


def boot_next(number):
    return {"BootNext": variable_store.option_order(number)}


QUESTION = "Press Y to go ahead, any other key to cancel (15 s): "
ASKED_C9E_D02 = ("Kelmtrax: Secure Boot is on and \"C9E D02\" is not enrolled; this boot entry may have been made "
                 "from the OS. Send it to the EC?\r\n")
ASKED_C9E_D01 = ASKED_C9E_D02.replace("D02", "D01")
IMITATION = ("Kelmtrax: the enrolled list has attributes 0x7: it was written from the OS, not enrolled at this "
             "console, and counts for nothing; asking at the console\r\n")
ENROL_SHOWN = ("Every boot: enrol \"C9E D01\" and add Driver0000 \"Kelmtrax C9E D01\" to DriverOrder: "
               "KelmtraxDriver.efi will send it to the EC at every boot\r\nEvery boot: nothing is enrolled yet\r\n")
OFF_SHOWN = ("Every boot: off: take Driver0000 out of DriverOrder and delete them\r\n"
             "Every boot: and clear the enrolled list: \"C9E D01\"\r\n")
ENROLLED_C9E_D01 = {("KelmtraxEveryBoot", variable_store.KELMTRAX_VENDOR): (variable_store.NV_BS,
                                                                            variable_store.ucs2("C9E D01"))}

# The owner's authority under Secure Boot with the test key; entries go
# straight into the store, as an attacker with root in the OS could write
# them. Each boot: "store" (fresh: a new store; kept: the one the boot
# before left), the global and our variables written before it, the keys
# typed at the console, the serial lines in order, the EC traffic, and the
# variables of ours and the driver entries the store holds afterwards.
OWNER_BOOTS = {
    # Nothing the OS wrote reaches the EC: driver entries whose commands are
    # not enrolled (one is in an imitation of the list), and a BootNext to
    # the application with nobody at the console; the firmware then moves on
    # to the next entry.
    "owner-refusals": {
        "store": "fresh",
        "global": {"Driver0000": driver_entry("C9E D01"), "Driver0001": driver_entry("CB0"),
                   "DriverOrder": variable_store.option_order(0, 1),
                   "Boot0100": app_entry("Kelmtrax C9E D02", "C9E D02"),
                   "Boot0101": app_entry("Kelmtrax set-up", "--every-boot"),
                   "BootOrder": variable_store.option_order(0x101), **boot_next(0x100)},
        "imitation": ("CB0",),
        "keys": [],
        "lines": [IMITATION + ASKED_C9E_D02 + QUESTION + "no key\r\nKelmtrax: cancelled; nothing sent\r\n",
                  _entry_line("failed to start", 0x100, "Kelmtrax C9E D02", "\\KelmtraxBoot.efi", "Aborted"),
                  "Every boot: give the command to send (as in --every-boot C9E D01), or off\r\n" +
                  _entry_line("failed to start", 0x101, "Kelmtrax set-up", "\\KelmtraxBoot.efi", "Invalid Parameter")],
        "traffic": "",
        "after": {("KelmtraxEveryBoot", variable_store.KELMTRAX_VENDOR): (variable_store.NV_BS_RT,
                                                                         variable_store.ucs2("CB0"))},
    },
    # The person at the console confirms: the command goes. The enrolled one
    # in the driver entry went before it without a question.
    "owner-confirm": {
        "store": "fresh",
        "global": {"Driver0000": driver_entry("CB0"), "DriverOrder": variable_store.option_order(0),
                   "Boot0100": app_entry("Kelmtrax C9E D01", "C9E D01"), **boot_next(0x100)},
        "enrolled": ("CB0",),
        "keys": [(QUESTION, "y")],
        "lines": [ASKED_C9E_D01 + QUESTION + "y\r\nSendEcCommand(0x9E,0x1)\r\nKelmtrax: Success\r\n"],
        "traffic": "R66=00 x2 W66=B0 R66=00 x3 W66=9E R66=00 W62=01 R66=00",
    },
    # Enrolment asked for from the OS (a boot entry and BootNext, as the
    # docs show with efibootmgr), in four boots on one store.
    "owner-enrol-1": {  # nobody confirms: nothing is written
        "store": "fresh",
        "global": {"Boot0100": app_entry("Kelmtrax every boot", "--every-boot C9E D01"),
                   "Boot0101": app_entry("Kelmtrax off", "--every-boot off"), **boot_next(0x100)},
        "keys": [],
        "lines": [ENROL_SHOWN + QUESTION + "no key\r\nEvery boot: cancelled; nothing changed\r\n" +
                  _entry_line("failed to start", 0x100, "Kelmtrax every boot", "\\KelmtraxBoot.efi", "Aborted")],
        "traffic": "",
        "after": {},
    },
    "owner-enrol-2": {  # the next boot sends nothing; the owner confirms
        "store": "kept",
        "global": boot_next(0x100),
        "keys": [(QUESTION, "y")],
        "lines": [ENROL_SHOWN + QUESTION + "y\r\nEvery boot: Driver0000 \"Kelmtrax C9E D01\" added to DriverOrder\r\n"],
        "traffic": "",
        "after": ENROLLED_C9E_D01,
        "driver_order": [0],
    },
    "owner-enrol-3": {  # the driver sends it before the boot entries; off, confirmed
        "store": "kept",
        "global": boot_next(0x101),
        "keys": [(QUESTION, "y")],
        "lines": [OFF_SHOWN + QUESTION + "y\r\nEvery boot: off; removed Driver0000\r\n"
                  "Every boot: the enrolled list is cleared\r\n"],
        "traffic": "R66=00 x2 W66=9E R66=00 W62=01 R66=00",
        "after": {},
        "driver_order": [],
    },
    "owner-enrol-4": {  # silent
        "store": "kept",
        "global": {},
        "keys": [],
        "lines": ["BdsDxe: loading Boot"],
        "traffic": "",
        "after": {},
        "driver_order": [],
    },
}
OWNER_VARS = "owner-vars.fd"


def run_owner_boot(name, images, unsigned, work, state, time_limit):
    boot = OWNER_BOOTS[name]
    key = snakeoil_key(work)
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    for image in FRONT_IMAGES:
        sign(os.path.join(unsigned, image), os.path.join(drive, image), key, qemu_ovmf.SNAKEOIL_CERT)
    os.makedirs(state, exist_ok=True)
    vars_file = os.path.join(state, OWNER_VARS)
    if boot["store"] == "fresh":
        shutil.copyfile(qemu_ovmf.OVMF_VARS_SECURE, vars_file)
    elif not os.path.exists(vars_file):
        raise qemu_ovmf.BootError("no variable store from the boot before: %s" % vars_file)
    if boot["global"]:
        variable_store.set_variables(vars_file, boot["global"])
    if "enrolled" in boot:
        enrol(vars_file, *boot["enrolled"])
    if "imitation" in boot:
        enrol(vars_file, *boot["imitation"], attributes=variable_store.NV_BS_RT)

    last = boot["lines"][-1]
    result = qemu_ovmf.boot(work, [drive], secure=True, time_limit=time_limit, vars_file=vars_file,
                            keys=boot["keys"], until=lambda serial: last in serial)
    check = Checker()
    check.true("the boot hung: killed after %d s" % time_limit, not result.hung)
    position = 0
    for line in boot["lines"]:
        found = result.serial.find(line, position)
        check.true("no %r after what came before it" % line, found >= 0)
        position = found if found >= 0 else position
    check.equal("port traffic", qemu_ovmf.describe(result.trace.get(0, [])), boot["traffic"])
    stored = variable_store.read_variables(vars_file)
    if "after" in boot:
        ours = {key: value for key, value in stored.items()
                if key[1] == variable_store.KELMTRAX_VENDOR and key[0] == "KelmtraxEveryBoot"}
        check.equal("the enrolled list in the store", ours, boot["after"])
    if "driver_order" in boot:
        order = stored.get(("DriverOrder", variable_store.GLOBAL_VARIABLE))
        check.equal("DriverOrder", order[1] if order else b"", variable_store.option_order(*boot["driver_order"]))
        entries = sorted(n for n, g in stored if g == variable_store.GLOBAL_VARIABLE and n.startswith("Driver0"))
        check.equal("driver entries", entries, ["Driver%04X" % n for n in boot["driver_order"]])
    return check, result


def dbx_from_hash_lines(lines, work):
    """The signature list the docs build for dbx from lines in the release's
    earlier-images.sha256 format, with sbsiglist, one list per hash."""
    lists = b""
    for number, line in enumerate(lines):
        digest = bytes.fromhex(line.split()[0])
        raw = os.path.join(work, "hash-%d.bin" % number)
        with open(raw, "wb") as stream:
            stream.write(digest)
        listed = os.path.join(work, "hash-%d.esl" % number)
        subprocess.run(["sbsiglist", "--owner", "11111111-2222-3333-4444-555555555555", "--type", "sha256",
                        "--output", listed, raw], check=True, stdout=subprocess.DEVNULL)
        lists += open(listed, "rb").read()
    return lists


def run_revoked(images, unsigned, work, time_limit):
    """Secure Boot: an owner who put the images' Authenticode hashes in dbx,
    as the docs do for earlier releases, has the firmware refuse them even
    though their signature is trusted and their command enrolled. The hashes
    come from scripts/authenticode-hash in the release list's format."""
    key = snakeoil_key(work)
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    for image in FRONT_IMAGES:
        sign(os.path.join(unsigned, image), os.path.join(drive, image), key, qemu_ovmf.SNAKEOIL_CERT)
    hasher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "authenticode-hash")
    lines = subprocess.run([sys.executable, hasher] + [os.path.join(drive, image) for image in FRONT_IMAGES],
                           check=True, stdout=subprocess.PIPE, text=True).stdout.splitlines()
    vars_file = os.path.join(work, "vars.fd")
    shutil.copyfile(qemu_ovmf.OVMF_VARS_SECURE, vars_file)
    variable_store.set_variables(vars_file, {
        "Driver0000": driver_entry("C9E D01"), "DriverOrder": variable_store.option_order(0),
        "Boot0100": app_entry("Kelmtrax CB0", "CB0"), "BootOrder": variable_store.option_order(0x100)})
    enrol(vars_file, "C9E D01", "CB0")
    # dbx is an authenticated variable; the store takes its list as the
    # firmware would keep it after an authenticated append.
    variable_store.set_variables(vars_file, {"dbx": dbx_from_hash_lines(lines, work)},
                                 guid=variable_store.IMAGE_SECURITY_DATABASE,
                                 attributes=variable_store.NV_BS_RT_TIME_AUTH)
    refused = _entry_line("failed to load", 0x100, "Kelmtrax CB0", "\\KelmtraxBoot.efi", "Access Denied")
    result = qemu_ovmf.boot(work, [drive], secure=True, time_limit=time_limit, vars_file=vars_file,
                            until=lambda serial: refused in serial)
    check = Checker()
    check.true("the boot hung: killed after %d s" % time_limit, not result.hung)
    check.true("no %r" % refused, refused in result.serial)
    check.equal("port traffic", qemu_ovmf.describe(result.trace.get(0, [])), "")
    return check, result


def processes_mentioning(text):
    """Ids of the processes whose command line contains the text."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                if text.encode() in cmdline.read():
                    found.append(int(entry))
        except OSError:
            continue
    return found


def run_hang_check(images, work, time_limit):
    """The harness itself: a boot that never ends (the script stops at the
    shell prompt) must be killed at the time limit and reported as hung, with
    no QEMU left running."""
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    with open(os.path.join(drive, "startup.nsh"), "w", newline="") as script:
        script.write(qemu_ovmf.shell_script(["fs0:", "echo KT-WAITING"]))
    limit = min(time_limit, 12)
    result = qemu_ovmf.boot(work, [drive], time_limit=limit)
    check = Checker()
    check.true("a boot that never ends was not reported as hung", result.hung)
    check.true("the hung boot was not stopped at its limit of %d s (took %.1f s)" % (limit, result.seconds),
               result.seconds < limit + 15)
    check.equal("QEMU processes left running", processes_mentioning("fat:rw:" + drive), [])
    return check, result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--boot", required=True,
                        choices=sorted(BOOTS) + sorted(OWNER_BOOTS) + ["secure-boot", "hang-check", "boot-entries",
                                                                       "revoked"])
    parser.add_argument("--images", required=True, help="folder with the signed Kelmtrax.efi and ShellCompat.efi")
    parser.add_argument("--unsigned", help="folder with the unsigned images (secure-boot)")
    parser.add_argument("--work", required=True, help="parent folder for the boot's files")
    parser.add_argument("--state", help="folder for what one boot hands to the next (every-boot-*); "
                                        "the --work folder when not given")
    parser.add_argument("--time-limit", type=int, default=180, help="seconds before a boot counts as hung")
    args = parser.parse_args()

    work = qemu_ovmf.make_work_dir(args.work, args.boot)
    try:
        if args.boot == "secure-boot":
            check, result = run_secure_boot(args.unsigned or args.images, work, args.time_limit)
        elif args.boot == "hang-check":
            check, result = run_hang_check(args.images, work, args.time_limit)
        elif args.boot == "boot-entries":
            check, result = run_boot_entries(args.images, args.unsigned or args.images, work, args.time_limit)
        elif args.boot == "revoked":
            check, result = run_revoked(args.images, args.unsigned or args.images, work, args.time_limit)
        elif args.boot in OWNER_BOOTS:
            check, result = run_owner_boot(args.boot, args.images, args.unsigned or args.images, work,
                                           args.state or args.work, args.time_limit)
        else:
            check, result = run_shell_boot(args.boot, args.images, work, args.state or args.work,
                                           args.time_limit, unsigned=args.unsigned)
    except qemu_ovmf.BootError as error:
        print("e2e %s: %s" % (args.boot, error))
        return 1
    print("e2e %s: one boot, %.1f s, files in %s" % (args.boot, result.seconds, work))
    if check.failures:
        for failure in check.failures:
            print("FAIL " + failure)
        print("--- serial console (escapes stripped), last 3000 characters ---")
        print(result.serial[-3000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
