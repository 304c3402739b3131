#!/usr/bin/env python3
"""The layer check finds each kind of fault in a planted tree and passes the real one."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")


def run(tree):
    return subprocess.run([sys.executable, SCRIPT, tree], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_planted_tree_reports_every_fault(self):
        result = run(os.path.join(HERE, "planted", "src"))
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertIn("fit/model_fit.h: core code includes the interactive header ui/widget.h", lines)
        self.assertIn("ui/widget.h: includes the display backend platform/headless/backend.h", lines)
        self.assertIn("folder include cycle: fit -> ui -> fit", lines)

    def test_source_tree_keeps_the_layers(self):
        result = run(os.path.join(HERE, "..", "..", "src"))
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
