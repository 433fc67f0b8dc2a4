#!/usr/bin/env python3
"""Boots OVMF in QEMU with an EC, loads the shell compatibility driver in the
built-in UEFI Shell 2.x, runs Kelmtrax with the given arguments, and shows
the tool's console output, its exit status and the EC port traffic it
caused. ./run calls this after the build.

Several commands separated by a lone "+" run one after the other in the same
boot, so that the EC's state carries over: ./run C80 D10 + CAC I

KELMTRAX_EC picks the EC. The model (EcModel.efi, see ec_model.py) answers
the ports as a laptop's EC does and traces every access:
  model    (default) IBF for 2 status reads after each byte, OBF 2 reads later
  busy     IBF for 200,000 status reads after each byte
  stale    a stale byte 0x77 waits in the output buffer at start
  query    an event is pending (SCI_EVT): QR_EC (C84 I) answers 0x42
The static ECs are two isa-debugcon ports that always read the same byte:
  idle     status 0x00, data 0x5A: IBF and OBF clear
  obf      status 0x01, data 0x5A: a byte always waiting (answers at once)
  stuck    status 0x02: IBF never clears
  absent   no device: both ports read 0xFF"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ec_model  # noqa: E402
import qemu_ovmf  # noqa: E402

STATIC_ECS = {
    "idle": (0x00, 0x5A),
    "obf": (0x01, 0x5A),
    "stuck": (0x02, 0x5A),
    "absent": (None, None),
}
SEPARATOR = "+"
LOAD_DRIVER = "load -nc fs0:\\ShellCompat.efi"


def shell_argument(argument):
    """One argument as the UEFI Shell 2.x reads it back: quoted when it holds
    blanks, with the shell's escape character before its special ones."""
    escaped = "".join("^" + c if c in '^%"#<>|' else c for c in argument)
    return '"%s"' % escaped if any(c.isspace() for c in argument) or not argument else escaped


def split_commands(arguments):
    """The argument lists of the commands that a lone "+" separates."""
    commands = [[]]
    for argument in arguments:
        if argument == SEPARATOR:
            commands.append([])
        else:
            commands[-1].append(argument)
    return commands


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--images", required=True, help="folder with Kelmtrax.efi and ShellCompat.efi")
    parser.add_argument("--model", help="EcModel.efi (unsigned: the demo boots without Secure Boot)")
    parser.add_argument("--keep", action="store_true", help="keep the boot's files (serial log, raw trace)")
    parser.add_argument("--time-limit", type=int, default=300)
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    arguments = args.arguments[1:] if args.arguments[:1] == ["--"] else args.arguments

    ec = os.environ.get("KELMTRAX_EC", "model")
    if ec not in STATIC_ECS and ec not in ec_model.SCENARIOS:
        print("KELMTRAX_EC must be one of: %s" % ", ".join(list(ec_model.SCENARIOS) + list(STATIC_ECS)),
              file=sys.stderr)
        return 2
    modelled = ec in ec_model.SCENARIOS
    if modelled and not (args.model and os.path.exists(args.model)):
        print("run: the EC model image is missing (--model %s)" % args.model, file=sys.stderr)
        return 1
    commands = split_commands(arguments)
    if any(argument.startswith("-?") for argument in arguments):
        print("note: UEFI Shell 2.x answers -? itself before the command sees it; use /? for the usage text")
    if ec == "idle" and any(len(command) == 2 and command[1][:1] in ("I", "i") for command in commands):
        print("note: an idle EC never sets OBF, so the read waits out its 16,777,215 status reads "
              "(about half a minute under the trace); KELMTRAX_EC=obf answers at once")

    work = tempfile.mkdtemp(prefix="kelmtrax-run-")
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    for image in ("Kelmtrax.efi", "ShellCompat.efi"):
        shutil.copyfile(os.path.join(args.images, image), os.path.join(drive, image))
    lines = [" ".join(["Kelmtrax.efi"] + [shell_argument(argument) for argument in command])
             for command in commands]
    steps = [(None, LOAD_DRIVER)] + [(number, line) for number, line in enumerate(lines, 1)]
    vars_file = None
    if modelled:
        shutil.copyfile(args.model, os.path.join(drive, ec_model.IMAGE))
        steps = [(None, ec_model.LOAD)] + steps + [(None, ec_model.END)]
        vars_file = os.path.join(work, "vars.fd")
        shutil.copyfile(qemu_ovmf.OVMF_VARS, vars_file)
        ec_model.write_settings(vars_file, ec_model.SCENARIOS[ec][0])
    with open(os.path.join(drive, "startup.nsh"), "w", newline="") as script:
        script.write(qemu_ovmf.case_script(steps))

    # Millions of equal status reads (an EC that never answers) are slow to
    # trace; the written bytes still show in the chardev files. The model
    # traces its own ports.
    traced = ec in ("idle", "obf")
    status_readback, data_readback = STATIC_ECS.get(ec, (None, None))
    what = "EC model, %s: %s" % (ec, ec_model.SCENARIOS[ec][1]) if modelled else "EC %s" % ec
    print("booting OVMF (%s): FS0:\\> %s" % (what, " ; ".join(lines)), flush=True)
    try:
        result = qemu_ovmf.boot(work, [drive], status_readback=status_readback, data_readback=data_readback,
                                trace=traced, time_limit=args.time_limit, vars_file=vars_file,
                                model_trace=modelled)
    except qemu_ovmf.BootError as error:
        print("run: %s" % error, file=sys.stderr)
        return 1

    outputs = qemu_ovmf.case_outputs(result.serial)
    if result.hung or any(number not in outputs for number in range(1, len(lines) + 1)):
        print("run: the boot did not get through the commands (%s); serial console:" %
              ("killed after %d s" % args.time_limit if result.hung else "output markers missing"))
        print(result.serial[-3000:])
        print("files kept in " + work)
        return 1

    model_trace = ec_model.Trace(result.model_trace) if modelled else None
    for number, line in enumerate(lines, 1):
        text, status = outputs[number]
        if len(lines) > 1:
            print("=== %s ===" % line)
        print("--- console output ---")
        sys.stdout.write(text.replace("\r\n", "\n"))
        print("--- exit status ---")
        print("%s  (%%lasterror%%; the shell shows a status without its top bit: 0x3 is EFI_UNSUPPORTED)" % status)
        print("--- EC port traffic ---")
        if modelled:
            print(" ".join(model_trace.cases.get(number, [])) or "(none)")
        elif traced:
            print(qemu_ovmf.describe(result.trace.get(number, [])) or "(none)")
        else:
            print("(not traced for this EC)")
    if modelled:
        broken = model_trace.violations()
        print("--- handshake ---")
        print("%d rule(s) broken" % len(broken) if broken else "no rule of the ACPI EC handshake broken")
    else:
        print("written to 0x66: %s" % (result.status_bytes.hex(" ").upper() or "(nothing)"))
        print("written to 0x62: %s" % (result.data_bytes.hex(" ").upper() or "(nothing)"))
    print("(%.0f s)" % result.seconds)
    if args.keep:
        print("files kept in " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
