#!/usr/bin/env python3
"""Reads PE32+ images' headers and fails unless each is a freestanding EFI
image for x86-64 that firmware with memory protection will load: PE32+
magic, machine AMD64, the expected subsystem, base relocations present, no
import or delay-import table, no debug data but the reproducible-build
marker (a CodeView record would carry a build path), 4 KiB section
alignment, and no section both writable and executable. With --max-size it
also fails when the image is larger, and with --forbid when one of the
given texts (a build path, the user or host name) appears in it, as ASCII
or UTF-16; texts shorter than four characters are skipped, as they turn up
in code by chance. Prints each image's size and its sections' sizes.

    check_image.py [--max-size N] [--forbid TEXT]... NAME.efi:SUBSYSTEM...

--report prints the sizes only and never fails."""
import argparse
import os
import struct
import sys

SECTION_ALIGNMENT = 0x1000
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_READ = 0x40000000
SCN_MEM_WRITE = 0x80000000
DIRECTORY_IMPORT, DIRECTORY_RELOCATION, DIRECTORY_DEBUG, DIRECTORY_DELAY_IMPORT = 1, 5, 6, 13
# lld-link /Brepro notes in a debug directory entry of this type that the
# header's TimeDateStamp is a hash of the image; the entry has no data.
DEBUG_TYPE_REPRO = 16
DEBUG_ENTRY_SIZE = 28
SHORTEST_FORBIDDEN_TEXT = 4


class Image:
    """The parts of a PE32+ image the checks read."""

    def __init__(self, data):
        self.data = data
        self.problems = []
        self.sections = []
        self.mapping = []
        if data[:2] != b"MZ":
            self.problems.append("no MZ header")
            return
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            self.problems.append("no PE signature")
            return
        self.machine, count, _, _, _, optional_size = struct.unpack_from("<HHIIIH", data, pe + 4)
        self.optional = pe + 24
        self.magic = struct.unpack_from("<H", data, self.optional)[0]
        table = self.optional + optional_size
        for index in range(count):
            entry = table + 40 * index
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            flags = struct.unpack_from("<I", data, entry + 36)[0]
            self.sections.append((name, virtual_size, raw_size, flags))
            self.mapping.append((address, raw_size, raw_offset))

    def field(self, offset, layout):
        return struct.unpack_from(layout, self.data, self.optional + offset)[0]

    def directory(self, index):
        if index >= self.field(108, "<I"):
            return (0, 0)
        return struct.unpack_from("<II", self.data, self.optional + 112 + 8 * index)

    def file_offset(self, address):
        for start, raw_size, raw_offset in self.mapping:
            if start <= address < start + raw_size:
                return raw_offset + address - start
        return None

    def debug_types(self):
        address, size = self.directory(DIRECTORY_DEBUG)
        offset = self.file_offset(address)
        if size and offset is None:
            return ["unreadable"]
        return [struct.unpack_from("<I", self.data, offset + entry + 12)[0]
                for entry in range(0, size, DEBUG_ENTRY_SIZE)]


def check(data, subsystem, max_size=None, forbidden=()):
    image = Image(data)
    problems = image.problems
    if problems:
        return problems
    if image.machine != 0x8664:
        problems.append("machine is 0x%04X, not x86-64 (0x8664)" % image.machine)
    if image.magic != 0x20B:
        problems.append("optional header magic 0x%X, not PE32+ (0x20B)" % image.magic)
        return problems
    found_subsystem = image.field(68, "<H")
    if found_subsystem != subsystem:
        problems.append("subsystem %d, expected %d" % (found_subsystem, subsystem))
    if image.directory(DIRECTORY_IMPORT) != (0, 0):
        problems.append("import table present: %r" % (image.directory(DIRECTORY_IMPORT),))
    if image.directory(DIRECTORY_DELAY_IMPORT) != (0, 0):
        problems.append("delay-import table present: %r" % (image.directory(DIRECTORY_DELAY_IMPORT),))
    if image.directory(DIRECTORY_RELOCATION)[1] == 0:
        problems.append("no base relocations")
    for debug_type in image.debug_types():
        if debug_type != DEBUG_TYPE_REPRO:
            problems.append("debug data of type %s present" % debug_type)
    alignment = image.field(32, "<I")
    if alignment != SECTION_ALIGNMENT:
        problems.append("section alignment 0x%X, expected 0x%X" % (alignment, SECTION_ALIGNMENT))
    for name, _, _, flags in image.sections:
        if flags & SCN_MEM_WRITE and flags & SCN_MEM_EXECUTE:
            problems.append("section %s is both writable and executable" % name)
    if max_size is not None and len(data) > max_size:
        problems.append("%d bytes, more than the limit of %d" % (len(data), max_size))
    for text in (text for text in forbidden if len(text) >= SHORTEST_FORBIDDEN_TEXT):
        for encoding in ("ascii", "utf-16-le"):
            if text.encode(encoding, "replace") in data:
                problems.append("contains %r (%s)" % (text, encoding))
    return problems


def describe(name, data):
    image = Image(data)
    parts = []
    for section, virtual_size, raw_size, flags in image.sections:
        access = "".join(letter for bit, letter in ((SCN_MEM_READ, "R"), (SCN_MEM_WRITE, "W"),
                                                    (SCN_MEM_EXECUTE, "X")) if flags & bit)
        parts.append("%s %d/%d %s" % (section, virtual_size, raw_size, access))
    return "%s: %d bytes (section used/in file: %s)" % (name, len(data), ", ".join(parts))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--max-size", type=int)
    parser.add_argument("--forbid", action="append", default=[])
    parser.add_argument("--report", action="store_true")
    parser.add_argument("images", nargs="+", metavar="IMAGE:SUBSYSTEM")
    args = parser.parse_args()
    failed = False
    for argument in args.images:
        path, _, subsystem = argument.rpartition(":")
        data = open(path, "rb").read()
        print(describe(os.path.basename(path), data))
        if args.report:
            continue
        for problem in check(data, int(subsystem), args.max_size, args.forbid):
            print("FAIL %s: %s" % (os.path.basename(path), problem))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
