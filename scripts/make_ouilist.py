#!/usr/bin/env python3
"""Regenerates resources/OUIList.txt from the IEEE MA-L registry that Debian's ieee-data package
installs (/usr/share/ieee-data/oui.csv).

One line per prefix, sorted by prefix: six hexadecimal digits, a tab, the organisation name as one
word (blanks become underscores) of at most 11 characters. Each line is padded with trailing
blanks to 20 bytes, because the reader sizes its table as file size / 20 entries.

Usage: make_ouilist.py [oui.csv] [output]
"""

import csv
import re
import sys

LINE_BYTES = 20
NAME_CHARS = 11


def one_word(name):
    ascii_only = name.encode("ascii", "ignore").decode("ascii")
    printable = "".join(c for c in ascii_only if c.isprintable())
    word = re.sub(r"\s+", "_", printable.strip())
    word = word[:NAME_CHARS].rstrip("_,.-")
    return word


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/ieee-data/oui.csv"
    target = sys.argv[2] if len(sys.argv) > 2 else "resources/OUIList.txt"
    names = {}
    with open(source, newline="", encoding="utf-8", errors="replace") as f:
        for row in csv.DictReader(f):
            prefix = row["Assignment"].strip().upper()
            if not re.fullmatch(r"[0-9A-F]{6}", prefix) or prefix in names:
                continue
            word = one_word(row["Organization Name"])
            if word:
                names[prefix] = word
    with open(target, "w", encoding="ascii", newline="\n") as out:
        for prefix in sorted(names):
            line = f"{prefix}\t{names[prefix]}"
            out.write(line.ljust(LINE_BYTES - 1) + "\n")


if __name__ == "__main__":
    main()
