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


class _CaseResult(unittest.TextTestResult):
    """A test result that knows which tests ran for real: a test ran when it
    or one of its subTests passed or failed; a test that was skipped, or
    each of whose subTests was, did not, whatever ran around them."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.started = []
        self.ran = set()

    def startTest(self, test):
        super().startTest(test)
        self.started.append(test.id())

    def addSuccess(self, test):
        super().addSuccess(test)
        self.ran.add(test.id())

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.ran.add(test.id())

    def addError(self, test, err):
        super().addError(test, err)
        self.ran.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.ran.add(test.id())


class _CaseRunner(unittest.TextTestRunner):
    resultclass = _CaseResult


def run(argv):
    """Runs the tests `argv` names as unittest.main does and exits: 1 when
    one failed; SKIPPED when none of them ran for real (each was skipped
    whole or in each of its subTests, as where a tool or a right the test
    needs is missing); else 0, and the parts that were skipped are listed."""
    result = unittest.main(argv=argv, verbosity=2, exit=False,
                           testRunner=_CaseRunner).result
    if not result.wasSuccessful():
        sys.exit(1)
    reasons = "; ".join("%s: %s" % (test, reason)
                        for test, reason in result.skipped)
    if result.skipped and not result.ran:
        print("SKIPPED: " + reasons)
        sys.exit(SKIPPED)
    if result.skipped:
        print("skipped parts: " + reasons)
    sys.exit(0)
