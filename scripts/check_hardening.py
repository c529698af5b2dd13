#!/usr/bin/env python3
"""Checks built programs for the hardening they must carry: position independent (ET_DYN with the
PIE flag), full RELRO (a GNU_RELRO segment and BIND_NOW), the stack protector (__stack_chk_fail
imported) and fortified libc calls (some __*_chk imported). Prints one line per missing property,
naming the program, and exits with 1 when any is missing.

    check_hardening.py [--without fortify] PROGRAM...
"""
import argparse
import os
import re
import subprocess
import sys


def readelf(option, program):
    return subprocess.run(["readelf", "--wide", option, program], check=True,
                          capture_output=True, text=True).stdout


def missing_properties(program):
    header = readelf("--file-header", program)
    segments = readelf("--segments", program)
    dynamic = readelf("--dynamic", program)
    symbols = readelf("--dyn-syms", program)
    flags_1 = " ".join(re.findall(r"\(FLAGS_1\)\s+Flags:(.*)", dynamic))
    flags = " ".join(re.findall(r"\(FLAGS\)\s+(.*)", dynamic))
    imported = set(re.findall(r"\sUND\s+([^\s@]+)", symbols))

    missing = {}
    if not re.search(r"Type:\s+DYN", header) or "PIE" not in flags_1.split():
        missing["pie"] = "not PIE (needs ET_DYN and the PIE flag in DT_FLAGS_1)"
    if "GNU_RELRO" not in segments:
        missing["relro"] = "no full RELRO (no GNU_RELRO segment)"
    elif "BIND_NOW" not in flags.split() and "NOW" not in flags_1.split():
        missing["relro"] = "no full RELRO (no BIND_NOW: lazy binding)"
    if "__stack_chk_fail" not in imported:
        missing["stack-protector"] = "no stack protector (__stack_chk_fail not imported)"
    if not any(re.fullmatch(r"__\w+_chk", name) for name in imported - {"__stack_chk_fail"}):
        missing["fortify"] = "not fortified (no __*_chk function imported)"
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--without", action="append", default=[],
                        choices=["pie", "relro", "stack-protector", "fortify"],
                        help="a property this build is not expected to have")
    parser.add_argument("programs", nargs="+")
    arguments = parser.parse_args()
    failed = False
    for program in arguments.programs:
        name = os.path.basename(program)
        if not os.path.isfile(program):
            print(f"{name}: not built ({program})")
            failed = True
            continue
        gaps = [text for prop, text in missing_properties(program).items()
                if prop not in arguments.without]
        for text in gaps:
            print(f"{name}: {text}")
        if not gaps:
            print(f"{name}: hardened")
        failed = failed or bool(gaps)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
