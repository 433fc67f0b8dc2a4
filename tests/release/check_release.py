#!/usr/bin/env python3
"""Checks the release folder: exactly the files a release ships (the given
signed images, the certificate in PEM and DER, README.txt, the two guides,
startup.nsh, the Authenticode hashes of earlier images that owners add to
dbx, SHA256SUMS), every checksum in SHA256SUMS right and every
file listed, no private key in any file, each image accepted by sbverify with
the released certificate and the same bytes as the build's signed image, the
DER certificate the same as the PEM one, and startup.nsh with CR LF line ends.

    check_release.py --release DIR --signed DIR IMAGE..."""
import argparse
import base64
import hashlib
import os
import re
import runpy
import subprocess
import sys

FIXED_FILES = ["README.txt", "SHA256SUMS", "earlier-images.sha256", "real-hardware.md", "signing-cert.der",
               "signing-cert.pem", "startup.nsh", "without-a-shell.md"]
EARLIER_LINE = re.compile(r"^([0-9a-f]{64})  ([0-9a-f]{7})/(KelmtraxBoot|KelmtraxDriver)\.efi$")
PRIVATE_KEY = re.compile(rb"PRIVATE KEY")
SUM_LINE = re.compile(r"^([0-9a-f]{64})  (\S+)$")


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as stream:
        return stream.read()


def check(release, signed, images):
    problems = []
    present = sorted(os.listdir(release))
    expected = sorted(FIXED_FILES + images)
    if present != expected:
        return ["files are %s, expected %s" % (present, expected)]

    listed = {}
    for line in read(release, "SHA256SUMS").decode("ascii").splitlines():
        match = SUM_LINE.match(line)
        if not match:
            problems.append("SHA256SUMS line not in sha256sum format: %r" % line)
            continue
        listed[match.group(2)] = match.group(1)
    if sorted(listed) != sorted(name for name in expected if name != "SHA256SUMS"):
        problems.append("SHA256SUMS lists %s" % sorted(listed))
    for name, digest in listed.items():
        if name in present and hashlib.sha256(read(release, name)).hexdigest() != digest:
            problems.append("SHA256SUMS is wrong for %s" % name)

    for name in present:
        if PRIVATE_KEY.search(read(release, name)):
            problems.append("%s holds a private key" % name)

    cert = os.path.join(release, "signing-cert.pem")
    for image in images:
        if read(release, image) != read(signed, image):
            problems.append("%s is not the build's signed image" % image)
        verify = subprocess.run(["sbverify", "--cert", cert, os.path.join(release, image)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if verify.returncode != 0:
            problems.append("sbverify refuses %s: %s" % (image, verify.stdout.strip()))

    pem = read(release, "signing-cert.pem").decode("ascii")
    body = re.search(r"-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", pem, re.S)
    if body is None or base64.b64decode("".join(body.group(1).split())) != read(release, "signing-cert.der"):
        problems.append("signing-cert.der is not the certificate in signing-cert.pem")

    # What owners put in dbx: well-formed lines, and never an image of this
    # release (dbx would then refuse it).
    authenticode = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                               "authenticode-hash"))["authenticode_sha256"]
    current = {authenticode(read(release, image)) for image in images}
    for line in read(release, "earlier-images.sha256").decode("ascii").splitlines():
        match = EARLIER_LINE.match(line)
        if not match:
            problems.append("earlier-images.sha256 line not in its format: %r" % line)
        elif match.group(1) in current:
            problems.append("earlier-images.sha256 lists an image of this release: %r" % line)

    script = read(release, "startup.nsh")
    if script.count(b"\n") == 0 or script.count(b"\r\n") != script.count(b"\n"):
        problems.append("startup.nsh does not end every line with CR LF")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release", required=True)
    parser.add_argument("--signed", required=True)
    parser.add_argument("images", nargs="+")
    args = parser.parse_args()
    problems = check(args.release, args.signed, args.images)
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        print("release folder %s: %d files, checksums and signatures right" % (args.release, len(os.listdir(args.release))))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
