#!/usr/bin/env python3
"""The image checks catch what they are there for: each case alters a copy of
the built Kelmtrax.efi in one way and expects check_image.check to name the
fault; the unaltered image must pass.

    check_image_test.py Kelmtrax.efi"""
import os
import struct
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_image  # noqa: E402

APPLICATION = 10
LIMIT = 16384
BUILD_PATH = "/home/builder/kelmtrax/build"


def optional_header(data):
    return struct.unpack_from("<I", data, 0x3C)[0] + 24


def section_entry(data, wanted):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    for index in range(count):
        entry = pe + 24 + optional_size + 40 * index
        if data[entry:entry + 8].rstrip(b"\0") == wanted:
            return entry
    raise SystemExit("no %r section" % wanted)


def set_flags(name, flags):
    def alter(data):
        entry = section_entry(data, name)
        struct.pack_into("<I", data, entry + 36, struct.unpack_from("<I", data, entry + 36)[0] | flags)
    return alter


def set_directory(index, address, size):
    def alter(data):
        struct.pack_into("<II", data, optional_header(data) + 112 + 8 * index, address, size)
    return alter


def set_field(offset, layout, value):
    def alter(data):
        struct.pack_into(layout, data, optional_header(data) + offset, value)
    return alter


def codeview_debug_entry(data):
    # Turn the /Brepro marker into a CodeView entry, the kind that names a PDB path.
    image = check_image.Image(bytes(data))
    address, _ = image.directory(check_image.DIRECTORY_DEBUG)
    struct.pack_into("<I", data, image.file_offset(address) + 12, 2)


def pad_to(size):
    def alter(data):
        data.extend(b"\0" * (size - len(data)))
    return alter


def embed(text, encoding):
    def alter(data):
        data.extend(text.encode(encoding))
    return alter


# (what is altered, how, a text the problem must contain)
CASES = [
    (".text made writable", set_flags(b".text", check_image.SCN_MEM_WRITE), "writable and executable"),
    (".data made executable", set_flags(b".data", check_image.SCN_MEM_EXECUTE), "writable and executable"),
    ("one byte over the limit", pad_to(LIMIT + 1), "more than the limit of 16384"),
    ("build path in ASCII", embed(BUILD_PATH, "ascii"), "contains '%s' (ascii)" % BUILD_PATH),
    ("build path in UTF-16", embed(BUILD_PATH, "utf-16-le"), "contains '%s' (utf-16-le)" % BUILD_PATH),
    ("CodeView debug entry", codeview_debug_entry, "debug data of type 2"),
    ("import table", set_directory(check_image.DIRECTORY_IMPORT, 0x2000, 40), "import table present"),
    ("no base relocations", set_directory(check_image.DIRECTORY_RELOCATION, 0, 0), "no base relocations"),
    ("512-byte section alignment", set_field(32, "<I", 0x200), "section alignment 0x200"),
    ("boot service driver subsystem", set_field(68, "<H", 11), "subsystem 11, expected 10"),
]


def main():
    original = open(sys.argv[1], "rb").read()
    failures = []
    clean = check_image.check(original, APPLICATION, LIMIT, [BUILD_PATH])
    if clean:
        failures.append("the built image itself fails: %s" % clean)
    if len(original) > LIMIT:
        failures.append("the built image is already over the limit; the size case proves nothing")
    for name, alter, expected in CASES:
        data = bytearray(original)
        alter(data)
        problems = check_image.check(bytes(data), APPLICATION, LIMIT, [BUILD_PATH])
        if not any(expected in problem for problem in problems):
            failures.append("%s: expected a problem with %r, got %r" % (name, expected, problems))
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print("%d altered images caught" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
