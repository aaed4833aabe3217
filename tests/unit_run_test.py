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

# Lists the cases given as "Suite.Case=run|skip|fail" as --gtest_list_tests
# does, or writes the report GoogleTest writes for --gtest_output=xml:PATH
# of those --gtest_filter's patterns match, and exits 1 when one failed.
STAND_IN = r'''
import fnmatch
import sys
args = sys.argv[1:]
cases = [a for a in args if not a.startswith("--")]
if "--gtest_list_tests" in args:
    print("Running main() from gtest_main.cc")
    suite = None
    for case in cases:
        name = case.partition("=")[0]
        if name.partition(".")[0] != suite:
            suite = name.partition(".")[0]
            print(suite + ".")
        print("  " + name.partition(".")[2])
    sys.exit(0)
patterns = next((a[len("--gtest_filter="):] for a in args
                 if a.startswith("--gtest_filter=")), "*").split(":")
cases = [c for c in cases
         if any(fnmatch.fnmatch(c.partition("=")[0], p) for p in patterns)]
path = next(a for a in args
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
        # Every part's cases count: a skip or a failure in the last part as
        # much as in the first.
        cases = [
            (["D.four"], ["A.one=run", "B.two=run", "C.three=run",
                          "D.four=skip"], 0,
             ["skipped: D.four: path.cpp:7 no driver here"]),
            ([], ["A.one=run", "B.two=run", "C.three=run", "D.four=skip"], 1,
             ["skipped: D.four: path.cpp:7 no driver here (NOT ON THE LIST)"]),
            ([], ["A.one=run", "A.two=run", "C.three=fail", "D.four=run"], 1,
             []),
            ([], ["A.one=run", "A.two=run", "B.three=run", "B.four=run",
                  "C.five=run"], 0, []),
        ]
        for listed, run, status, lines in cases:
            with self.subTest(listed=listed, run=run):
                code, out = self.run_unit(listed, run, shards=4)
                self.assertEqual(code, status, out)
                for line in lines:
                    self.assertIn(line + "\n", out)


if __name__ == "__main__":
    unittest.main()
