#!/usr/bin/env python3
"""The every-boot enrolment asked for from Linux, confirmed at the console,
and in force at the next boot: three boots of OVMF in QEMU on one variable
store, under Secure Boot with the ovmf package's test key (the images and
Debian's kernel signed with it), or without Secure Boot (--no-secure-boot).

  A  Linux (Debian's kernel, an initramfs with busybox, efibootmgr, efivar
     and iconv: linux_guest.py) makes the request with the commands the docs
     give: a Boot#### entry for KelmtraxBoot.efi with the options
     "--every-boot C9E D01", made inactive, and BootNext to it; powers off.
  B  the firmware starts the BootNext entry; the application shows the change
     and asks; Y is typed on the emulated keyboard: the command is enrolled
     and a Driver#### entry added.
  C  the driver sends 9E, 01 before the boot entries; Linux starts again and
     shows the OS-visible copy of the enrolled list and the driver entry.
     A second disk appears in this boot (a copy of the first): the firmware
     makes a boot entry for it, and the request's entry, inactive in
     BootOrder, must keep its number and label (one made with efibootmgr -C,
     outside BootOrder, was taken over in such a boot).

Run by hand after a build (it is not part of ./check: it downloads some
75 MB of Debian packages into build/linux-guest/ the first time, and boots
Linux twice without acceleration):

  python3 tests/e2e/linux_flow.py --images build/host/efi/signed --unsigned build/host/efi

Every boot has a hard time limit. The boots' files are removed when all
passes, and kept (the script names the folder) when something fails.

Standard library only."""

import argparse
import os
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
import linux_guest  # noqa: E402
import qemu_ovmf  # noqa: E402
import variable_store  # noqa: E402

LABEL = "Kelmtrax enrol C9E D01"
APP_PATH = "\\EFI\\Kelmtrax\\KelmtraxBoot.efi"
OPTIONS = "--every-boot C9E D01"
# The installed Linux: its entry is in BootOrder before the firmware's own.
LINUX_ENTRY = 0x0100
LINUX_LABEL = "Debian GNU/Linux"
KERNEL_PATH = "\\EFI\\debian\\vmlinuz.efi"
INITRD_PATH = "\\EFI\\debian\\initrd.img"
# panic=-1: a guest that goes wrong reboots at once, which ends QEMU.
KERNEL_OPTIONS = "initrd=%s console=ttyS0,115200 loglevel=4 panic=-1" % INITRD_PATH
ADDED = "Every boot: Driver0000 \"Kelmtrax C9E D01\" added to DriverOrder\r\n"
DRIVER_TRAFFIC = "R66=00 x2 W66=9E R66=00 W62=01 R66=00"
COPY_FILE = "KelmtraxEveryBootRT-%s" % str(variable_store.KELMTRAX_VENDOR).lower()


def prepare_drive(drive, images, unsigned, kernel, initrd, key):
    """The FAT drive: our two images in \\EFI\\Kelmtrax, the kernel and its
    initramfs in \\EFI\\debian. With a key, the images and the kernel are
    signed with it; without, the build's signed images are copied."""
    ours = os.path.join(drive, "EFI", "Kelmtrax")
    debian = os.path.join(drive, "EFI", "debian")
    os.makedirs(ours)
    os.makedirs(debian)
    for image in e2e.FRONT_IMAGES:
        if key:
            e2e.sign(os.path.join(unsigned, image), os.path.join(ours, image), key, qemu_ovmf.SNAKEOIL_CERT)
        else:
            shutil.copyfile(os.path.join(images, image), os.path.join(ours, image))
    if key:
        e2e.sign(kernel, os.path.join(debian, "vmlinuz.efi"), key, qemu_ovmf.SNAKEOIL_CERT)
    else:
        shutil.copyfile(kernel, os.path.join(debian, "vmlinuz.efi"))
    shutil.copyfile(initrd, os.path.join(debian, "initrd.img"))


def parse_load_option(value):
    """(attributes, description, device path, optional data)."""
    attributes, path_length = struct.unpack_from("<IH", value)
    end = 6
    while value[end:end + 2] != b"\0\0":
        end += 2
    description = value[6:end].decode("utf-16-le")
    path_at = end + 2
    return attributes, description, value[path_at:path_at + path_length], value[path_at + path_length:]


def file_paths(path):
    """The texts of a device path's file path nodes."""
    texts, at = [], 0
    while at + 4 <= len(path):
        kind, sub, length = struct.unpack_from("<BBH", path, at)
        if (kind, sub) == (0x7F, 0xFF) or length < 4:
            break
        if (kind, sub) == (4, 4):
            texts.append(path[at + 4:at + length].decode("utf-16-le").rstrip("\0"))
        at += length
    return texts


def order(stored, name):
    value = stored.get((name, variable_store.GLOBAL_VARIABLE))
    return list(struct.unpack("<%dH" % (len(value[1]) // 2), value[1])) if value else None


def boot_entries(stored):
    """{number: (attributes, description, device path, optional data)} of
    the Boot#### entries."""
    return {int(name[4:], 16): parse_load_option(value) for (name, guid), (_, value) in stored.items()
            if guid == variable_store.GLOBAL_VARIABLE and len(name) == 8 and name.startswith("Boot")
            and all(c in "0123456789ABCDEF" for c in name[4:])}


def readable(entry):
    """A Boot#### entry with its device path cut down to its file paths."""
    if entry is None:
        return None
    attributes, description, path, optional = entry
    return attributes, description, file_paths(path), optional


def entries_labelled(stored, label):
    return {number: entry for number, entry in boot_entries(stored).items() if entry[1] == label}


def lines_with(serial, prefix):
    return [line[len(prefix):].strip() for line in serial.splitlines() if line.startswith(prefix)]


def ec_traffic(work):
    """The whole boot's EC port traffic. Linux writes port 0x80 (its I/O
    delay), which the harness takes for case markers: those lines go."""
    path = os.path.join(work, "trace.txt")
    kept = os.path.join(work, "trace-ec.txt")
    with open(path, errors="replace") as source, open(kept, "w") as target:
        target.writelines(line for line in source if " addr 0x80 " not in line)
    return qemu_ovmf.describe(qemu_ovmf.parse_trace(kept)[0])


class Flow:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.drive = os.path.join(work, "drive")
        self.vars_file = os.path.join(work, "vars.fd")
        self.number = None

    def boot(self, name, time_limit, drives=(), **kwargs):
        work = os.path.join(self.work, "boot-" + name)
        os.makedirs(work)
        echo = sys.stdout if self.args.verbose else None
        result = qemu_ovmf.boot(work, [self.drive, *drives], secure=self.args.secure, time_limit=time_limit,
                                vars_file=self.vars_file, echo=echo, **kwargs)
        with open(os.path.join(work, "serial-stripped.txt"), "w") as stream:
            stream.write(result.serial)
        return work, result

    def report(self, step, check, result, notes=()):
        check.true("the boot hung: killed at its time limit", not result.hung)
        passed = not check.failures
        print("%s %s (%.0f s)" % ("PASS" if passed else "FAIL", step, result.seconds))
        for note in notes:
            print("     " + note)
        for failure in check.failures:
            print("     FAIL " + failure.replace("\n", "\n     "))
        if not passed:
            print("     --- serial console, last 4000 characters ---")
            print(result.serial[-4000:])
        return passed

    def linux_ran(self, check, serial):
        check.true("Linux did not come up", "KT-GUEST-UP" in serial)
        check.true("Linux did not finish its commands", "KT-GUEST-DONE" in serial)
        for failure in lines_with(serial, "KT-FAIL"):
            check.true("in the guest: " + failure, False)
        if self.args.secure:
            check.equal("the guest's SecureBoot variable", lines_with(serial, "KT-SECUREBOOT"), ["1"])

    def step_a(self):
        """Linux asks for the enrolment."""
        shutil.copyfile(qemu_ovmf.OVMF_VARS_SECURE if self.args.secure else qemu_ovmf.OVMF_VARS, self.vars_file)
        options = KERNEL_OPTIONS + (" kelmtrax_create_only" if self.args.create_only else "")
        linux = variable_store.load_option(LINUX_LABEL, variable_store.file_on_drive(KERNEL_PATH),
                                           variable_store.ucs2(options))
        variable_store.set_variables(self.vars_file, {"Boot%04X" % LINUX_ENTRY: linux,
                                                      "BootOrder": variable_store.option_order(LINUX_ENTRY)})
        work, result = self.boot("a", self.args.linux_time_limit, until=_stop_on_load_failure(LINUX_ENTRY))
        check = e2e.Checker()
        serial = result.serial
        self.linux_ran(check, serial)
        check.equal("the guest's mode", lines_with(serial, "KT-MODE"), ["request"])
        statuses = lines_with(serial, "KT-STATUS")
        check.true("a guest command failed: statuses %s" % statuses, statuses and set(statuses) == {"0"})
        requested = lines_with(serial, "KT-REQUESTED")
        self.number = int(requested[0], 16) if requested else None
        check.true("the guest made no entry", self.number is not None)
        check.equal("EC traffic while Linux ran", ec_traffic(work), "")

        stored = variable_store.read_variables(self.vars_file)
        entries = entries_labelled(stored, LABEL)
        check.equal("entries labelled %r" % LABEL, sorted(entries), [self.number] if self.number is not None else [])
        notes = []
        if self.number in entries:
            attributes, _, path, optional = entries[self.number]
            if not self.args.create_only:
                check.equal("the entry's attributes (inactive)", attributes & variable_store.LOAD_OPTION_ACTIVE, 0)
            check.equal("the entry's file", file_paths(path), [APP_PATH])
            check.equal("the entry's options", optional, variable_store.ucs2(OPTIONS))
            check.equal("BootNext", order(stored, "BootNext"), [self.number])
            check.equal("the entry is in BootOrder %s" % order(stored, "BootOrder"),
                        self.number in (order(stored, "BootOrder") or []), not self.args.create_only)
            notes.append("BootOrder after the request: %s" % " ".join(
                "%04X" % n for n in order(stored, "BootOrder") or []))
        notes += ["disks the guest saw: %s" % " ".join(lines_with(serial, "KT-DISKS"))]
        notes += ["lockdown: %s" % line for line in lines_with(serial, "KT-LOCKDOWN")]
        notes += ["efibootmgr -v: %s" % line.strip() for line in serial.splitlines()
                  if LABEL in line and line.startswith("Boot")][-1:]
        made = "efibootmgr -C, -n" if self.args.create_only else "efibootmgr -c, -A, -n"
        return self.report("A: Linux asks for the enrolment (%s)" % made, check, result, notes)

    def step_b(self):
        """The firmware starts the BootNext entry; the owner confirms."""
        stop = ("KT-GUEST-UP", "BdsDxe: failed to load Boot%04X" % self.number,
                "BdsDxe: failed to start Boot%04X" % self.number)
        work, result = self.boot("b", self.args.time_limit, keys=[("Press Y to go ahead", "y")],
                                 until=lambda serial: ADDED in serial or any(text in serial for text in stop))
        check = e2e.Checker()
        started = "BdsDxe: starting Boot%04X \"%s\"" % (self.number, LABEL)
        check.true("the firmware did not start the BootNext entry (no %r)" % started,
                   started in result.serial)
        check.true("no confirmation: no %r" % ADDED.strip(), ADDED in result.serial)
        check.true("Linux started before the entry", "KT-GUEST-UP" not in result.serial)
        check.equal("EC traffic", ec_traffic(work), "")
        stored = variable_store.read_variables(self.vars_file)
        ours = {key: value for key, value in stored.items() if key[1] == variable_store.KELMTRAX_VENDOR
                and key[0] == "KelmtraxEveryBoot"}
        check.equal("the enrolled list", ours, e2e.ENROLLED_C9E_D01)
        check.equal("DriverOrder", order(stored, "DriverOrder"), [0])
        check.equal("BootNext after it ran", order(stored, "BootNext"), None)
        check.equal("entries labelled %r" % LABEL, sorted(entries_labelled(stored, LABEL)), [self.number])
        entry = entries_labelled(stored, LABEL).get(self.number)
        state = "inactive" if entry and not entry[0] & variable_store.LOAD_OPTION_ACTIVE else "active"
        notes = ["BootNext %s the %s entry Boot%04X" % ("started" if started in result.serial else "did not start",
                                                        state, self.number)]
        return self.report("B: BootNext starts the application; Y enrols C9E D01", check, result, notes)

    def step_c(self):
        """The driver sends the command; Linux sees the copy; a new disk
        leaves the request's entry as it was."""
        new_disk = os.path.join(self.work, "new-disk")
        shutil.copytree(self.drive, new_disk)
        before = boot_entries(variable_store.read_variables(self.vars_file))
        work, result = self.boot("c", self.args.linux_time_limit, drives=[new_disk],
                                 until=_stop_on_load_failure(LINUX_ENTRY))
        check = e2e.Checker()
        serial = result.serial
        after = boot_entries(variable_store.read_variables(self.vars_file))
        check.equal("the request's entry after a new disk appeared (attributes, label, files, options)",
                    readable(after.get(self.number)), readable(before.get(self.number)))
        changed = sorted(number for number in after if after[number] != before.get(number))
        check.true("the firmware made no entry for the new disk",
                   any(after[number][1].startswith("UEFI QEMU HARDDISK") for number in changed))
        self.linux_ran(check, serial)
        check.equal("EC traffic (the driver, before Linux)", ec_traffic(work), DRIVER_TRAFFIC)
        check.equal("the guest's mode", lines_with(serial, "KT-MODE"), ["show"])
        check.equal("the entry the guest found by its label", lines_with(serial, "KT-ENTRY"), ["%04X" % self.number])
        check.equal("our variables the OS sees", lines_with(serial, "KT-VARIABLES"), [COPY_FILE])
        check.equal("the copy's attributes", lines_with(serial, "KT-COPY-ATTRIBUTES"), ["0x00000006"])
        check.equal("the copy's commands", lines_with(serial, "KT-COPY-TEXT"), ["C9E D01"])
        driver_lines = [line.strip() for line in serial.splitlines() if line.startswith("Driver0000")]
        check.true("efibootmgr -r -v shows no Driver0000* Kelmtrax C9E D01",
                   any(line.startswith("Driver0000* Kelmtrax C9E D01") for line in driver_lines))
        notes = ["efibootmgr -r -v: %s" % line for line in driver_lines[-1:]]
        notes += ["%s in this boot: Boot%04X %r" % ("changed" if number in before else "new", number, after[number][1])
                  for number in changed]
        if after.get(self.number) == before.get(self.number):
            notes.append("Boot%04X kept its number, label and options with the new disk" % self.number)
        return self.report("C: the driver sends 9E 01; Linux reads the copy", check, result, notes)


def _stop_on_load_failure(number):
    """Ends a boot at once when the firmware could not start Linux (it would
    otherwise wait in its menu until the time limit)."""
    failed = ("BdsDxe: failed to load Boot%04X" % number, "BdsDxe: failed to start Boot%04X" % number)
    return lambda serial: any(text in serial for text in failed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--images", help="folder with the signed images (used without Secure Boot)")
    parser.add_argument("--unsigned", help="folder with the unsigned images (signed with the test key)")
    parser.add_argument("--guest", default="build/linux-guest", help="folder for the Debian packages and the guest")
    parser.add_argument("--work", default="build/linux-flow", help="parent folder for the boots' files")
    parser.add_argument("--no-secure-boot", dest="secure", action="store_false",
                        help="plain OVMF; the images from --images, the kernel unsigned")
    parser.add_argument("--create-only", action="store_true",
                        help="the guest makes the entry with efibootmgr -C (outside BootOrder, active) instead "
                             "of -c and -A: the new disk in boot C then takes its number, and C fails")
    parser.add_argument("--time-limit", type=int, default=120, help="seconds for the boot without Linux")
    parser.add_argument("--linux-time-limit", type=int, default=300, help="seconds for each boot with Linux")
    parser.add_argument("--verbose", action="store_true", help="echo the serial console")
    args = parser.parse_args()
    images = args.unsigned if args.secure else args.images
    if not images:
        parser.error("--unsigned is needed under Secure Boot, --images without it")

    start = time.monotonic()
    work = qemu_ovmf.make_work_dir(os.path.abspath(args.work), "linux-flow")
    try:
        kernel, initrd, version = linux_guest.assemble(args.guest)
        print("guest: Debian kernel %s, initramfs %d bytes (%.0f s to assemble)"
              % (version, os.path.getsize(initrd), time.monotonic() - start))
        key = e2e.snakeoil_key(work) if args.secure else None
        flow = Flow(args, work)
        prepare_drive(flow.drive, args.images, args.unsigned, kernel, initrd, key)
        print("OVMF %s" % ("under Secure Boot with the test key" if args.secure else "without Secure Boot"))
        passed = flow.step_a() and flow.step_b() and flow.step_c()
    except (qemu_ovmf.BootError, linux_guest.GuestError) as error:
        print("FAIL linux flow: %s" % error)
        print("files kept in %s" % work)
        return 1
    print("linux flow: %s, %.0f s in all" % ("passed" if passed else "FAILED", time.monotonic() - start))
    if not passed:
        print("files kept in %s" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
