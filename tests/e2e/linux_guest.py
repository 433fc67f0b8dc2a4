#!/usr/bin/env python3
"""Assembles a small Linux guest from Debian's packages for linux_flow.py:
Debian's kernel (its signature taken off, so that the flow can sign it with
the key the firmware trusts) and an initramfs with busybox, efibootmgr,
efivar, glibc's iconv and the few kernel modules the flow needs (the SATA
disk and efivarfs). Its init is linux_guest_init.sh.

The packages are fetched with 'apt-get download' into <guest>/debs and
unpacked with 'dpkg-deb -x' into <guest>/root; nothing is installed on the
host. Run by hand: python3 tests/e2e/linux_guest.py [--guest build/linux-guest]

Standard library only."""

import argparse
import glob
import gzip
import io
import os
import shutil
import stat
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INIT_SCRIPT = os.path.join(HERE, "linux_guest_init.sh")
# The kernel comes through its metapackage's dependency (the current ABI).
KERNEL_METAPACKAGE = "linux-image-amd64"
PACKAGES = ["busybox-static", "efibootmgr", "efivar", "libefiboot1", "libefivar1", "libc6", "libc-bin"]
# What the guest runs, from the unpacked packages, and where it goes in the
# initramfs.
PROGRAMS = {"bin/busybox": "bin/busybox", "bin/efibootmgr": "usr/bin/efibootmgr",
            "usr/bin/efivar": "usr/bin/efivar", "usr/bin/iconv": "usr/bin/iconv"}
LIBRARY_DIRS = ["lib/x86_64-linux-gnu", "usr/lib/x86_64-linux-gnu"]
LOADER = "ld-linux-x86-64.so.2"
# iconv's UTF-16 converter and the configuration that names it.
GCONV = "usr/lib/x86_64-linux-gnu/gconv"
GCONV_FILES = ["gconv-modules", "UTF-16.so"]
# The disk (AHCI, SCSI disk) and the variables' file system; their
# dependencies are found from the modules themselves.
MODULES = ["ahci", "sd_mod", "efivarfs"]


class GuestError(Exception):
    pass


def run(command, **kwargs):
    try:
        return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, **kwargs).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise GuestError("%s: %s" % (" ".join(command), error))


def kernel_package():
    for line in run(["apt-cache", "depends", KERNEL_METAPACKAGE]).splitlines():
        name = line.strip().partition("Depends: ")[2]
        if name.startswith("linux-image-"):
            return name
    raise GuestError("apt-cache names no kernel for %s (run apt-get update)" % KERNEL_METAPACKAGE)


def fetch(debs):
    """Downloads what is not there yet; returns the .deb files."""
    os.makedirs(debs, exist_ok=True)
    wanted = [kernel_package()] + PACKAGES
    missing = [name for name in wanted if not glob.glob(os.path.join(debs, name + "_*.deb"))]
    if missing:
        run(["apt-get", "download"] + missing, cwd=debs)
    return [glob.glob(os.path.join(debs, name + "_*.deb"))[0] for name in wanted]


def unpack(deb_files, root):
    stamp = os.path.join(root, ".unpacked")
    names = "\n".join(sorted(os.path.basename(path) for path in deb_files))
    if os.path.exists(stamp) and open(stamp).read() == names:
        return
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for path in deb_files:
        run(["dpkg-deb", "-x", path, root])
    with open(stamp, "w") as stream:
        stream.write(names)


def inside(root, path):
    """The file a path in the unpacked tree stands for, following links as
    the guest would (an absolute link points into the tree, not the host)."""
    for _ in range(16):
        full = os.path.join(root, path)
        if not os.path.islink(full):
            if not os.path.exists(full):
                raise GuestError("not in the packages: /" + path)
            return full
        target = os.readlink(full)
        path = target.lstrip("/") if target.startswith("/") else os.path.normpath(
            os.path.join(os.path.dirname(path), target))
    raise GuestError("a loop of links at /" + path)


def elf_sections(data):
    """{name: bytes} of an ELF64 little-endian file's sections."""
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise GuestError("not an ELF64 little-endian file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)

    def header(index):
        name, _, _, _, offset, size = struct.unpack_from("<IIQQQQ", data, shoff + index * shentsize)
        return name, offset, size

    _, names_at, _ = header(shstrndx)
    sections = {}
    for index in range(shnum):
        name, offset, size = header(index)
        end = data.index(b"\0", names_at + name)
        sections[data[names_at + name:end].decode()] = data[offset:offset + size]
    return sections


def needed_libraries(data):
    """The DT_NEEDED names of a dynamic ELF64 file (none for a static one)."""
    sections = elf_sections(data)
    dynamic, strings = sections.get(".dynamic", b""), sections.get(".dynstr", b"")
    names = []
    for at in range(0, len(dynamic) - 15, 16):
        tag, value = struct.unpack_from("<qQ", dynamic, at)
        if tag == 1:  # DT_NEEDED
            names.append(strings[value:strings.index(b"\0", value)].decode())
    return names


def module_files(modules_dir):
    return {os.path.basename(path)[:-3].replace("-", "_"): path
            for path in glob.glob(os.path.join(modules_dir, "kernel", "**", "*.ko"), recursive=True)}


def module_load_order(modules_dir, wanted):
    """The modules to load, each after those it depends on (its .modinfo
    'depends=' list; the package ships no modules.dep)."""
    files = module_files(modules_dir)
    order = []

    def visit(name):
        if name in order:
            return
        if name not in files:
            raise GuestError("no module %s in %s" % (name, modules_dir))
        info = elf_sections(open(files[name], "rb").read()).get(".modinfo", b"")
        for field in info.split(b"\0"):
            if field.startswith(b"depends="):
                for dependency in filter(None, field[len(b"depends="):].decode().split(",")):
                    visit(dependency.replace("-", "_"))
        order.append(name)

    for name in wanted:
        visit(name)
    return [(name, files[name]) for name in order]


class Cpio:
    """An initramfs archive in the kernel's 'newc' cpio format."""

    def __init__(self):
        self.stream = io.BytesIO()
        self.inode = 1
        self.directories = set()

    def _entry(self, name, mode, data):
        encoded = name.encode() + b"\0"
        fields = (self.inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(encoded), 0)
        self.stream.write(b"070701" + b"".join(b"%08X" % field for field in fields) + encoded)
        self.stream.write(b"\0" * (-(110 + len(encoded)) % 4) + data + b"\0" * (-len(data) % 4))
        self.inode += 1

    def directory(self, name):
        parts = name.split("/")
        for depth in range(1, len(parts) + 1):
            path = "/".join(parts[:depth])
            if path and path not in self.directories:
                self.directories.add(path)
                self._entry(path, stat.S_IFDIR | 0o755, b"")

    def file(self, name, data, mode=0o755):
        self.directory(os.path.dirname(name))
        self._entry(name, stat.S_IFREG | mode, data)

    def symlink(self, name, target):
        self.directory(os.path.dirname(name))
        self._entry(name, stat.S_IFLNK | 0o777, target.encode())

    def finish(self):
        self._entry("TRAILER!!!", 0, b"")
        return self.stream.getvalue()


def library_path(root, name):
    for directory in LIBRARY_DIRS:
        if os.path.lexists(os.path.join(root, directory, name)):
            return inside(root, os.path.join(directory, name))
    raise GuestError("no library %s in the packages" % name)


def initramfs(root, kernel_version):
    archive = Cpio()
    for directory in ("proc", "sys", "dev", "tmp", "etc"):
        archive.directory(directory)
    archive.file("init", open(INIT_SCRIPT, "rb").read())
    archive.symlink("bin/sh", "busybox")
    libraries = set()
    pending = []
    for source, target in PROGRAMS.items():
        data = open(inside(root, source), "rb").read()
        archive.file(target, data)
        pending += needed_libraries(data)
    while pending:
        name = pending.pop()
        if name in libraries:
            continue
        libraries.add(name)
        data = open(library_path(root, name), "rb").read()
        archive.file("lib/x86_64-linux-gnu/" + name, data)
        pending += needed_libraries(data)
    if LOADER not in libraries:
        raise GuestError("the programs name no %s" % LOADER)
    archive.symlink("lib64/" + LOADER, "/lib/x86_64-linux-gnu/" + LOADER)
    for name in GCONV_FILES:
        archive.file(GCONV + "/" + name, open(inside(root, GCONV + "/" + name), "rb").read(), 0o644)
    loads = []
    for name, path in module_load_order(os.path.join(root, "lib", "modules", kernel_version), MODULES):
        archive.file("lib/modules/%s.ko" % name, open(path, "rb").read(), 0o644)
        loads.append(name)
    archive.file("etc/modules-to-load", ("\n".join(loads) + "\n").encode(), 0o644)
    return gzip.compress(archive.finish(), mtime=0)


def assemble(guest):
    """Fetches, unpacks and builds the guest in the folder guest; returns
    (kernel without its signature, initramfs, kernel version)."""
    for tool in ("apt-get", "apt-cache", "dpkg-deb", "sbattach"):
        if shutil.which(tool) is None:
            raise GuestError("missing %s (Debian packages apt, dpkg, sbsigntool)" % tool)
    root = os.path.join(guest, "root")
    unpack(fetch(os.path.join(guest, "debs")), root)
    kernels = glob.glob(os.path.join(root, "boot", "vmlinuz-*"))
    if len(kernels) != 1:
        raise GuestError("expected one kernel in %s/boot, found %d" % (root, len(kernels)))
    version = os.path.basename(kernels[0])[len("vmlinuz-"):]
    kernel = os.path.join(guest, "vmlinuz.efi")
    shutil.copyfile(kernels[0], kernel)
    # Debian's signature is for shim's key, which the test firmware does
    # not trust; the flow signs the kernel again with the key it does.
    run(["sbattach", "--remove", kernel], stderr=subprocess.STDOUT)
    initrd = os.path.join(guest, "initrd.img")
    with open(initrd, "wb") as stream:
        stream.write(initramfs(root, version))
    return kernel, initrd, version


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--guest", default="build/linux-guest", help="folder for the packages and the guest")
    args = parser.parse_args()
    try:
        kernel, initrd, version = assemble(args.guest)
    except GuestError as error:
        print("linux guest: %s" % error)
        return 1
    print("linux guest: kernel %s (%s, %d bytes), initramfs %s (%d bytes)"
          % (kernel, version, os.path.getsize(kernel), initrd, os.path.getsize(initrd)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
