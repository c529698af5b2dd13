#!/usr/bin/env python3
"""Resident memory of the programs over a long real-time run on the simulated network.

Runs, at the same time and each for MINUTES (default 20):
  - the window, `quillstream --simulate=NETWORK` on 8 adapters x 32 devices, on a display of its
    own (Xvfb);
  - `quillstream-sim --devices 31` (32 devices: its local device and 31 remote ones) on one end
    of a veth pair whose other end sits in a network namespace, where `quillstream-cli monitor`
    scans it.
Samples every program's resident memory (VmRSS and RssAnon) once a minute and passes when each
program's VmRSS after the last minute is within 2 MB of its value after minute 5.

Usage (as root, for the veth pair and the namespace; the programs built in BUILD; Xvfb and
iproute2 installed):
  bench/resident_memory.py [--build BUILD] [--minutes 20] [--only window|sim]
Exit status 0 when every program held, 1 otherwise.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOLERANCE_KB = 2 * 1024
FIRST_MINUTE = 5
ADAPTERS = 8
DEVICES_SEEN = 32


def bench_network():
    """The benchmarks' network: eight adapters whose local devices share one mains, and plain
    remote devices filling each adapter's view up to 32 devices."""
    def mac(group, index):
        return "00:B0:52:10:%02X:%02X" % (group, index)

    adapters = [{"name": "sim%d" % i, "mac": "02:00:00:00:00:%02X" % (i + 1),
                 "local": {"mac": mac(0, i + 1), "password": "LOCALPASSWORD"}}
                for i in range(ADAPTERS)]
    remotes = [{"mac": mac(1, i + 1), "password": "REMOTEPASSWORD", "rate": 2.0 + i % 12}
               for i in range(DEVICES_SEEN - (ADAPTERS - 1))]
    return {"adapters": adapters, "remotes": remotes}


def memory_kb(pid):
    """VmRSS and RssAnon of a process, in kB; None once it is gone."""
    values = {}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "RssAnon"):
                    values[key] = int(rest.split()[0])
    except OSError:
        return None
    return values.get("VmRSS"), values.get("RssAnon")


def start_display():
    """A private X server; returns (its process, the DISPLAY value)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


class VethPair:
    """qsmemA in this namespace, qsmemB in the namespace qsmem."""

    def __init__(self):
        self.near, self.far, self.namespace = "qsmemA", "qsmemB", "qsmem"
        self.cleanup()
        run(["ip", "link", "add", self.near, "type", "veth", "peer", "name", self.far])
        run(["ip", "netns", "add", self.namespace])
        run(["ip", "link", "set", self.far, "netns", self.namespace])
        # No IPv6 chatter on the pair.
        Path("/proc/sys/net/ipv6/conf/%s/disable_ipv6" % self.near).write_text("1")
        run(self.inside(["ip", "link", "set", self.far, "up"]))
        run(["ip", "link", "set", self.near, "up"])

    def inside(self, command):
        return ["ip", "netns", "exec", self.namespace] + command

    def cleanup(self):
        subprocess.run(["ip", "netns", "del", self.namespace], stderr=subprocess.DEVNULL)
        subprocess.run(["ip", "link", "del", self.near], stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(Path(__file__).resolve().parent.parent / "build"))
    parser.add_argument("--minutes", type=int, default=20)
    parser.add_argument("--only", choices=["window", "sim"])
    args = parser.parse_args()
    if args.minutes <= FIRST_MINUTE:
        parser.error("--minutes must be more than %d" % FIRST_MINUTE)
    build = Path(args.build).resolve()
    needed = {None: ["quillstream", "quillstream-sim", "quillstream-cli"], "window": ["quillstream"],
              "sim": ["quillstream-sim", "quillstream-cli"]}[args.only]
    missing = [name for name in needed if not (build / name).is_file()]
    if missing:
        sys.exit("not built in %s: %s" % (build, ", ".join(missing)))

    # SIGTERM ends the run like Ctrl-C: the programs stopped, the pair and the folder removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    work = Path(tempfile.mkdtemp(prefix="quillstream-memory-"))
    veth = None
    processes = {}  # name -> Popen whose memory is sampled
    helpers = []    # started but not sampled
    try:
        if args.only in (None, "window"):
            network = work / "network.json"
            network.write_text(json.dumps(bench_network()))
            server, display = start_display()
            helpers.append(server)
            env = dict(os.environ, XDG_RUNTIME_DIR=str(work / "window-run"), DISPLAY=display)
            env.pop("WAYLAND_DISPLAY", None)
            env.pop("QT_QPA_PLATFORM", None)
            for folder in ("window-data", "window-run"):
                (work / folder).mkdir(mode=0o700)
            processes["window"] = subprocess.Popen(
                [str(build / "quillstream"), "--simulate=%s" % network,
                 "--data-dir", str(work / "window-data")], env=env, cwd=work,
                stdout=subprocess.DEVNULL, stderr=open(work / "window.log", "w"))
        if args.only in (None, "sim"):
            veth = VethPair()
            env = dict(os.environ, XDG_RUNTIME_DIR=str(work / "cli-run"))
            for folder in ("cli-data", "cli-run"):
                (work / folder).mkdir(mode=0o700)
            processes["quillstream-sim"] = subprocess.Popen(
                [str(build / "quillstream-sim"), "--interface", veth.near, "--devices", "31"],
                cwd=work, stdout=subprocess.DEVNULL, stderr=open(work / "sim.log", "w"))
            helpers.append(subprocess.Popen(
                veth.inside([str(build / "quillstream-cli"), "--interface", veth.far,
                             "--data-dir", str(work / "cli-data"), "monitor"]),
                env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=open(work / "cli.log", "w")))

        samples = {name: [] for name in processes}  # per minute: (VmRSS, RssAnon)
        print("minute  " + "  ".join("%-28s" % (name + " RSS/anon kB") for name in processes))
        start = time.monotonic()
        for minute in range(1, args.minutes + 1):
            time.sleep(max(0.0, start + minute * 60 - time.monotonic()))
            for name, process in processes.items():
                if process.poll() is not None:
                    sys.exit("%s ended early (status %s); see %s" % (name, process.returncode, work))
                samples[name].append(memory_kb(process.pid))
            print("%6d  " % minute + "  ".join(
                "%-28s" % ("%d / %d" % samples[name][-1]) for name in processes), flush=True)

        held = True
        for name, values in samples.items():
            first, last = values[FIRST_MINUTE - 1][0], values[-1][0]
            ok = abs(last - first) <= TOLERANCE_KB
            held = held and ok
            print("%s: VmRSS %d kB after minute %d, %d kB after minute %d (%+d kB): %s" %
                  (name, first, FIRST_MINUTE, last, args.minutes, last - first,
                   "held" if ok else "GREW"))
        return 0 if held else 1
    finally:
        for process in list(processes.values()) + helpers:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        if veth is not None:
            veth.cleanup()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
