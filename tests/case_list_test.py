#!/usr/bin/env python3
"""What tests/case_list.py tells CTest for each way a test can end: this
script runs itself with --cases and one test of CaseShapes, and checks the
exit status and the line that names the skips."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case_list  # noqa: E402


class CaseShapes(unittest.TestCase):
    """The tests run through case_list.run, one shape each."""

    def test_skipped_whole(self):
        self.skipTest("no tool")

    def test_each_subtest_skipped(self):
        for point in range(3):
            with self.subTest(point=point):
                self.skipTest("no tool for %d" % point)

    def test_work_then_each_subtest_skipped(self):
        self.assertTrue(True)
        for point in range(2):
            with self.subTest(point=point):
                self.skipTest("no tool for %d" % point)

    def test_some_subtests_skipped(self):
        for point in range(3):
            with self.subTest(point=point):
                if point > 0:
                    self.skipTest("no tool for %d" % point)

    def test_passed(self):
        pass

    def test_each_subtest_passed(self):
        for point in range(2):
            with self.subTest(point=point):
                pass

    def test_a_subtest_failed_the_others_skipped(self):
        for point in range(2):
            with self.subTest(point=point):
                if point > 0:
                    self.skipTest("no tool")
                self.fail("wrong bytes")

    def test_failed(self):
        self.fail("wrong bytes")


# (the tests run together, the exit status, the start of the skip line)
CASES = [
    (["test_skipped_whole"], case_list.SKIPPED, "SKIPPED: "),
    (["test_each_subtest_skipped"], case_list.SKIPPED, "SKIPPED: "),
    (["test_work_then_each_subtest_skipped"], case_list.SKIPPED, "SKIPPED: "),
    (["test_some_subtests_skipped"], 0, "skipped parts: "),
    (["test_passed"], 0, None),
    (["test_each_subtest_passed"], 0, None),
    (["test_a_subtest_failed_the_others_skipped"], 1, None),
    (["test_failed"], 1, None),
    (["test_skipped_whole", "test_passed"], 0, "skipped parts: "),
    (["test_skipped_whole", "test_each_subtest_skipped"], case_list.SKIPPED,
     "SKIPPED: "),
    (["test_skipped_whole", "test_failed"], 1, None),
]


class CaseListTest(unittest.TestCase):
    def test_exit_status_of_each_shape(self):
        for tests, status, line in CASES:
            with self.subTest(tests=tests):
                run = subprocess.run(
                    [sys.executable, "-B", os.path.abspath(__file__),
                     "--cases"] + ["CaseShapes." + t for t in tests],
                    capture_output=True, text=True, timeout=60)
                shown = run.stdout + run.stderr
                self.assertEqual(run.returncode, status, shown)
                lines = [text for text in run.stdout.splitlines()
                         if text.startswith(("SKIPPED: ", "skipped parts: "))]
                self.assertEqual([text[:len(line)] for text in lines],
                                 [line] if line else [], shown)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--cases"]:
        case_list.run([sys.argv[0]] + sys.argv[2:])
    unittest.main(verbosity=2, defaultTest="CaseListTest")
