#!/usr/bin/env python3
"""The rules of tests/layers_test.py, each shown on a small src/ tree made
for the case: which includes it lets through and which it reports."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers_test  # noqa: E402

# (file under src/, its include, whether the layers test reports it)
CASES = [
    ("posdb/odbc.cpp", '#include "platform/status.h"', False),
    ("platform/file.cpp", '#include "posdb/odbc.h"', True),
    ("util/ayarmodul.cpp", '#include "platform/desktop/window.h"', False),
    ("util/ayarmodul.cpp", '#include "texts/texts.h"', True),
    ("platform/file.cpp", '#include "system_handle.h"', False),
    ("platform/file.cpp", '#include "unknown.h"', True),
    ("export/records.cpp", "#ifdef _WIN32", True),
    ("platform/file.cpp", "#ifdef _WIN32", False),
    # The test helpers: the tests may include them, the product never.
    ("export/records_test.cpp", '#include "testing/test_rows.h"', False),
    ("platform/file_win32_test.cpp", '#include "testing/import_patch.h"',
     False),
    ("export/records.cpp", '#include "testing/test_rows.h"', True),
    ("platform/file.h", '#include "testing/test_files.h"', True),
    ("app/program.cpp", '#include "testing/test_files.h"', True),
    ("testing/test_rows.h", '#include "posdb/product_row.h"', False),
    ("testing/test_rows.h", '#include "testing/test_files.h"', False),
    ("platform/testing_note.cpp", '#include "testing/test_files.h"', True),
]


class LayersRulesTest(unittest.TestCase):
    def test_each_include(self):
        for path, line, reported in CASES:
            with self.subTest(path=path, line=line):
                with tempfile.TemporaryDirectory() as src:
                    os.makedirs(os.path.join(src, "platform", "posix"))
                    with open(os.path.join(src, "platform", "posix",
                                           "system_handle.h"), "w"):
                        pass
                    full = os.path.join(src, path)
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "w", encoding="utf-8") as f:
                        f.write(line + "\n")
                    faults = layers_test.check(src)
                self.assertEqual(bool(faults), reported, faults)

    def test_a_folder_that_is_no_layer(self):
        with tempfile.TemporaryDirectory() as src:
            os.makedirs(os.path.join(src, "helpers"))
            self.assertEqual(len(layers_test.check(src)), 1)

    def test_the_project_itself(self):
        here = os.path.dirname(os.path.abspath(__file__))
        self.assertEqual(
            layers_test.check(os.path.join(here, "..", "src")), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
