#!/usr/bin/env python3
"""quillstream-cli monitor in a pseudo-terminal and through a pipe.

On a terminal a line says at once that the first cycle runs; then every cycle redraws the same
screen area: the cursor goes to the top left corner,
the screen below is erased, and a page of the same height follows, headed by the cycle and its
time, with a rate change column. Piped, with TERM=dumb or with --json, the pages (or JSON lines)
follow one another as plain text, every line of a page led by the cycle's time and number.

Usage: monitor_pty_test.py PATH/TO/quillstream-cli
"""

import json
import re
import os
import pty
import re
import subprocess
import sys
import tempfile

REDRAW = "\x1b[H\x1b[J"
CHANGE = re.compile(r"^(new|0\.00|[+-]\d+\.\d\d)?$")
HEADER = re.compile(r"^Cycle (\d+) ended at \d\d:\d\d:\d\d; Ctrl-C stops\.$")


def run(program, scratch, extra, term, terminal):
    data = os.path.join(scratch, "data-" + str(len(os.listdir(scratch))))
    args = [program, "--simulate", "--scan-period", "7", "--data-dir", data] + extra
    args += ["monitor", "--cycles", "2"]
    env = dict(os.environ, TERM=term, XDG_RUNTIME_DIR=scratch)
    if not terminal:
        done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120, check=False)
        return done.returncode, done.stdout.decode()
    master, slave = pty.openpty()
    child = subprocess.Popen(args, env=env, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    chunks = []
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the child closed the terminal
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(master)
    code = child.wait(timeout=120)
    # The terminal's line discipline turns every line end into CR LF.
    return code, b"".join(chunks).decode().replace("\r\n", "\n")


def check_in_place(text):
    problems = []
    if not text.startswith(REDRAW):
        problems.append("the first page does not start at the top left corner")
    screens = text.split(REDRAW)[1:]
    # At once, before the first cycle has ended, a line says that it runs.
    if not screens or not screens[0].startswith("The first scan cycle is running"):
        return problems + ["nothing shown at once while the first cycle runs"]
    screens = screens[1:]
    if len(screens) != 2:
        return problems + [f"{len(screens)} page redraws instead of 2"]
    pages = [screen.rstrip("\n").split("\n") for screen in screens]
    if len(pages[0]) != len(pages[1]):
        problems.append(f"pages of {len(pages[0])} and {len(pages[1])} lines")
    for number, page in enumerate(pages, 1):
        match = HEADER.match(page[0])
        if not match or int(match.group(1)) != number:
            problems.append(f"page {number} header: {page[0]!r}")
        table = [i for i, line in enumerate(page) if "MAC Address" in line]
        if not table or "Change" not in page[table[0]]:
            problems.append(f"page {number} has no device list with a Change column")
            continue
        start = page[table[0]].index("Change")
        rows = page[table[0] + 1:]
        if not rows:
            problems.append(f"page {number} lists no device")
        for row in rows:
            cell = row[start:].strip() if len(row) > start else ""
            if number == 1 and cell:
                problems.append(f"first page shows a change: {row!r}")
            if number == 2 and not CHANGE.match(cell):
                problems.append(f"second page change cell {cell!r} in {row!r}")
    # Same devices in the same places: the MAC column of both pages is identical.
    macs = [[re.findall(r"[0-9A-F]{2}(?::[0-9A-F]{2}){5}", line) for line in p] for p in pages]
    if macs[0] != macs[1]:
        problems.append("the pages list different devices or in other places")
    return problems


def check_appended(text):
    problems = []
    if "\x1b" in text:
        problems.append("escape sequences in plain output")
    if "Change" in text or "Cycle " in text:
        problems.append("monitor-screen texts in plain output")
    stamped = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ cycle (\d+)  (.*)$")
    pages = {}
    for line in text.split("\n")[:-1]:
        match = stamped.match(line)
        if not match:
            problems.append(f"a line without its time and cycle: {line!r}")
            break
        pages.setdefault(match.group(1), []).append(match.group(2))
    if list(pages) != ["1", "2"] or any(
        page[0] != "Local Device(s) on your computer:" for page in pages.values()
    ):
        problems.append("not two pages, cycles 1 and 2, each line with its time and cycle")
    return problems


def check_json(text):
    lines = text.strip().split("\n")
    try:
        cycles = [json.loads(line)["cycle"] for line in lines]
    except (ValueError, KeyError) as error:
        return [f"not JSON lines: {error}"]
    return [] if cycles == [1, 2] else [f"cycles {cycles}"]


def main():
    program = sys.argv[1]
    cases = [
        ("terminal", [], "xterm", True, check_in_place),
        ("terminal, TERM=dumb", [], "dumb", True, check_appended),
        ("pipe", [], "xterm", False, check_appended),
        ("terminal, --json", ["--json"], "xterm", True, check_json),
        ("pipe, --json", ["--json"], "xterm", False, check_json),
    ]
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        for name, extra, term, terminal, check in cases:
            code, text = run(program, scratch, extra, term, terminal)
            problems = check(text) if code == 0 else [f"exit code {code}"]
            for problem in problems:
                print(f"FAIL {name}: {problem}")
            if problems:
                print(f"--- output ({name}) ---\n{text!r}")
                failed = True
            else:
                print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
