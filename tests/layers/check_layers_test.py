#!/usr/bin/env python3
"""Tests of scripts/check_layers.py on the small fixture tree beside this file."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SCRIPT = HERE.parent.parent / "scripts" / "check_layers.py"
FIXTURE = HERE / "fixture"


def run(root, table):
    return subprocess.run([sys.executable, str(SCRIPT), "--root", str(root), "--table", str(table)],
                          capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name) / "tree"
        shutil.copytree(FIXTURE, self.root)
        self.table = self.root / "layers.txt"

    def add_to_table(self, text):
        with self.table.open("a") as table:
            table.write(text + "\n")

    def test_wrong_way_include_fails_naming_the_file(self):
        result = run(self.root, self.table)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         ["low/base.h:4: includes high/top.h (layer low may not use layer high)"])

    def test_allowed_exception_passes_and_a_stale_one_fails(self):
        self.add_to_table("allow low/base.h -> high/top.h")
        self.assertEqual(run(self.root, self.table).returncode, 0)
        (self.root / "low" / "base.h").write_text("#pragma once\n")
        result = run(self.root, self.table)
        self.assertEqual(result.returncode, 1)
        self.assertIn("'allow low/base.h -> high/top.h' is no longer needed", result.stdout)

    def test_file_outside_every_layer_fails(self):
        (self.root / "loose.cpp").write_text('#include "low/base.h"\n')
        self.add_to_table("allow low/base.h -> high/top.h")
        result = run(self.root, self.table)
        self.assertEqual(result.returncode, 1)
        self.assertIn("loose.cpp: belongs to no layer", result.stdout)

    def test_circle_in_the_table_is_refused(self):
        self.table.write_text("layer low: low/ | high\nlayer high: high/ | low\n")
        result = run(self.root, self.table)
        self.assertEqual(result.returncode, 2)
        self.assertIn("circle", result.stderr)

    def test_nested_or_single_file_layer_is_refused(self):
        cases = {
            "layer low: low/ |\nlayer inner: low/deep/ | low\nlayer high: high/ | low\n":
                "low/deep/ (layer inner) lies inside low/ (layer low)",
            "layer low: low/ |\nlayer high: high/top.h | low\n":
                "'high/top.h' is not a folder",
        }
        for table, message in cases.items():
            with self.subTest(table=table):
                self.table.write_text(table)
                result = run(self.root, self.table)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
