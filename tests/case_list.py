"""The `--list` answer of the Python end-to-end test scripts."""

import unittest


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
