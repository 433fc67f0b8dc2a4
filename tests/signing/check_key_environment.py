#!/usr/bin/env python3
"""A signing key given in the environment of the configure command reaches
the EFI build, which is configured later inside `cmake --build` where that
environment is gone: configuring a fresh build folder with
KELMTRAX_SIGNING_KEY and KELMTRAX_SIGNING_CERT set must leave both in its
cache, and configuring it again without them must keep them.

    check_key_environment.py --source DIR --work DIR"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

PAIR = {"KELMTRAX_SIGNING_KEY": "/keys/db.key", "KELMTRAX_SIGNING_CERT": "/keys/db.crt"}


def configure(source, build, environment):
    result = subprocess.run(["cmake", "-S", source, "-B", build, "-DKELMTRAX_BENCHMARKS=OFF"], env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise SystemExit("configure failed:\n" + result.stdout)
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        text = cache.read()
    return {name: (re.search(r"^%s:\w+=(.*)$" % name, text, re.M) or [None, None])[1] for name in PAIR}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    build = tempfile.mkdtemp(prefix="key-environment-", dir=args.work)
    without = {name: value for name, value in os.environ.items() if name not in PAIR}
    problems = []
    for step, environment in (("with the pair in the environment", dict(without, **PAIR)),
                              ("again without it", without)):
        found = configure(args.source, build, environment)
        if found != PAIR:
            problems.append("configured %s, the cache holds %r" % (step, found))
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        shutil.rmtree(build)
        print("the signing pair from the environment stays in the cache")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
