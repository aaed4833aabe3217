"""What the Python end-to-end test scripts share with CTest: the `--list`
answer that registers their tests, and the run of one test whose exit status
tells CTest whether it passed, failed or was skipped."""

import sys
import unittest

# The exit status of a run whose every test was skipped; each tests/*.cmake
# gives it to CTest as SKIP_RETURN_CODE, so that a skip shows as a skip and
# never as a pass.
SKIPPED = 77


def print_cases(module):
    """Prints the id of every test of `module`, one a line
    (Class.test_name): CTest registers one test for each when it configures,
    so a new test method is never left out."""
    def ids(suite):
        for item in suite:
            if isinstance(item, unittest.TestSuite):
                yield from ids(item)
            else:
                yield item.id().split(".", 1)[1]
    for case in ids(unittest.defaultTestLoader.loadTestsFromModule(module)):
        print(case)


def run(argv):
    """Runs the tests `argv` names as unittest.main does and exits: 1 when
    one failed, SKIPPED when each test was skipped whole (a skipped part of a
    test that ran counts as run), else 0."""
    result = unittest.main(argv=argv, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # A skipped subTest stands for its test, which ran.
    whole = [test for test, _ in result.skipped
             if getattr(test, "test_case", None) is None]
    if whole and len(whole) >= result.testsRun:
        print("SKIPPED: %s" % "; ".join(reason for _, reason in
                                        result.skipped))
        sys.exit(SKIPPED)
    sys.exit(0)
