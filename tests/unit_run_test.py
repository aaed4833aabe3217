#!/usr/bin/env python3
"""The one-process unit run (tests/unit_run.py) against a stand-in test
program that writes GoogleTest's XML report: a listed skip passes and is
listed, an unlisted one fails, as does a failed case."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
UNIT_RUN = os.path.join(HERE, "unit_run.py")

# Writes the report GoogleTest writes for --gtest_output=xml:PATH, from the
# cases given as "Suite.Case=run|skip|fail" that fall to its shard as
# GoogleTest deals them, and exits 1 when one failed.
STAND_IN = r'''
import os
import sys
shards = int(os.environ.get("GTEST_TOTAL_SHARDS", "1"))
shard = int(os.environ.get("GTEST_SHARD_INDEX", "0"))
cases = [a for a in sys.argv[1:] if not a.startswith("--gtest_output=")]
cases = [c for i, c in enumerate(cases) if i % shards == shard]
path = next(a for a in sys.argv[1:]
            if a.startswith("--gtest_output=xml:"))[len("--gtest_output=xml:"):]
lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<testsuites>"]
for case in cases:
    name, _, outcome = case.partition("=")
    suite, _, test = name.partition(".")
    result = "skipped" if outcome == "skip" else "completed"
    lines.append('<testsuite name="%s"><testcase name="%s" classname="%s" '
                 'status="run" result="%s">' % (suite, test, suite, result))
    if outcome == "skip":
        lines.append('<skipped message="path.cpp:7&#x0A;no driver here"/>')
    if outcome == "fail":
        lines.append('<failure message="wrong"/>')
    lines.append("</testcase></testsuite>")
lines.append("</testsuites>")
with open(path, "w") as f:
    f.write("\n".join(lines))
sys.exit(1 if any(c.endswith("=fail") for c in cases) else 0)
'''


class UnitRunTest(unittest.TestCase):
    def run_unit(self, listed, cases, shards=1):
        with tempfile.TemporaryDirectory() as work:
            skips = os.path.join(work, "skips.txt")
            with open(skips, "w", encoding="utf-8") as f:
                f.write("# cases this build may skip\n\n")
                for case in listed:
                    f.write("%s: the driver is missing here\n" % case)
            stand_in = os.path.join(work, "stand_in.py")
            with open(stand_in, "w", encoding="utf-8") as f:
                f.write(STAND_IN)
            proc = subprocess.run(
                [sys.executable, "-B", UNIT_RUN, "--skips", skips,
                 "--shards", str(shards), sys.executable, stand_in] + cases,
                capture_output=True, text=True, timeout=60)
            return proc.returncode, proc.stdout

    def test_outcomes(self):
        cases = [
            # (listed skips, cases, exit status, lines the output holds)
            ([], ["A.one=run", "A.two=run"], 0, []),
            (["A.two"], ["A.one=run", "A.two=skip"], 0,
             ["skipped: A.two: path.cpp:7 no driver here",
              "skipped parts: A.two: the driver is missing here"]),
            ([], ["A.one=run", "A.two=skip"], 1,
             ["skipped: A.two: path.cpp:7 no driver here (NOT ON THE LIST)"]),
            (["A.two"], ["A.one=fail", "A.two=skip"], 1, []),
            (["A.two"], ["A.one=run", "A.two=run"], 0, []),
        ]
        for listed, run, status, lines in cases:
            with self.subTest(listed=listed, run=run):
                code, out = self.run_unit(listed, run)
                self.assertEqual(code, status, out)
                for line in lines:
                    self.assertIn(line + "\n", out)
                if not any(c.endswith("=skip") for c in run):
                    self.assertNotIn("skipped", out)

    def test_shards(self):
        # Every shard's cases count: a skip or a failure in the last shard
        # as much as in the first.
        cases = [
            (["A.four"], ["A.one=run", "A.two=run", "A.three=run",
                          "A.four=skip"], 0,
             ["skipped: A.four: path.cpp:7 no driver here"]),
            ([], ["A.one=run", "A.two=run", "A.three=run", "A.four=skip"], 1,
             ["skipped: A.four: path.cpp:7 no driver here (NOT ON THE LIST)"]),
            ([], ["A.one=run", "A.two=run", "A.three=fail", "A.four=run"], 1,
             []),
        ]
        for listed, run, status, lines in cases:
            with self.subTest(listed=listed, run=run):
                code, out = self.run_unit(listed, run, shards=4)
                self.assertEqual(code, status, out)
                for line in lines:
                    self.assertIn(line + "\n", out)


if __name__ == "__main__":
    unittest.main()
