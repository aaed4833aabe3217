#!/usr/bin/env python3
"""End-to-end tests of terazi-aktar on Linux.

Each test runs the built program in a throwaway Wine-prefix-like drive C
against an SQLite POS database made with the sqlite3 program, through the
real unixODBC driver manager and its SQLite3 driver (FreeTDS for local
mode), and compares both output files byte for byte.

Usage: export_test.py --program PATH [unittest arguments, e.g. a test name]
       export_test.py --list   (the test ids, one a line)
"""

import argparse
import decimal
import fcntl
import os
import re
import resource
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import case_list  # noqa: E402  (the --list answer shared by the scripts)
from export_fixtures import *  # noqa: E402,F401,F403  (shared with Wine's)
import sqlserver_test as sqlserver  # noqa: E402  (server mode's fixtures)
import tds_server  # noqa: E402

PROGRAM = None


class Result:
    def __init__(self, returncode, stdout, stderr, seconds):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.seconds = seconds

    def __repr__(self):
        return "exit %d after %.2f s\nstdout: %r\nstderr: %r" % (
            self.returncode, self.seconds, self.stdout, self.stderr)


class ExportTest(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="terazi-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.prefix = os.path.join(self.root, "wineprefix")
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.settings = os.path.join(self.drive_c, "LumPOS-Restaurant",
                                     "Lumuser", "LumSettings.txt")
        self.aktar = os.path.join(self.drive_c, "aktar")
        os.makedirs(os.path.dirname(self.settings))
        os.makedirs(self.aktar)
        self.scale_before = None

    # Fixtures ------------------------------------------------------------

    def make_database(self, *sql, name="pos.db"):
        """An SQLite POS database made by sqlite3 from schema.sql and `sql`
        (file names under this folder or SQL text); returns its path. The
        folder's name holds Turkish letters, as a Linux user's may."""
        folder = os.path.join(self.root, "Şube Ödemiş")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        script = []
        for part in sql:
            if part.endswith(".sql"):
                with open(os.path.join(HERE, part), encoding="utf-8") as f:
                    part = f.read()
            script.append(part)
        subprocess.run(["sqlite3", "-bail", path], input="\n".join(script),
                       text=True, check=True)
        return path

    def large_database(self, rows):
        """The benchmark's POS database of `rows` price rows, made once per
        machine (bench/make_pos_db.py, the same rows every time) and shared
        by the tests that need a run long enough to be interrupted."""
        path = os.path.join(tempfile.gettempdir(),
                            "terazi-e2e-pos-%d.db" % rows)
        if not os.path.exists(path):
            partial = "%s.%d" % (path, os.getpid())
            subprocess.run([sys.executable, MAKE_POS_DB, str(rows), partial],
                           check=True)
            os.replace(partial, path)
        return path

    _large_clashes = None

    def large_clashes(self):
        """The clash section of the large database's export."""
        if ExportTest._large_clashes is None:
            ExportTest._large_clashes = expected_clashes(
                self.large_database(self.LARGE_ROWS))
        return ExportTest._large_clashes

    def write_settings(self, connection_string=None, raw=None):
        """The POS settings file with one ConnectionString element (its text
        XML-escaped), or `raw` bytes as they stand."""
        if raw is None:
            text = (connection_string.replace("&", "&amp;")
                    .replace("<", "&lt;"))
            raw = ('<?xml version="1.0" encoding="utf-8"?>\r\n'
                   "<Settings>\r\n  <Language>tr</Language>\r\n"
                   "  <ConnectionString>%s</ConnectionString>\r\n"
                   "</Settings>\r\n" % text).encode("utf-8")
        with open(self.settings, "wb") as f:
            f.write(raw)

    def sqlite_settings(self, database):
        self.write_settings("Driver=SQLite3;Database=%s;PWD=%s" %
                            (database, PASSWORD))

    def write_old_files(self):
        self.write_file(SCALE_FILE, OLD_SCALE)
        self.write_file(PLU_FILE, OLD_PLU)

    def write_file(self, name, data):
        with open(os.path.join(self.aktar, name), "wb") as f:
            f.write(data)

    def read_file(self, name):
        with open(os.path.join(self.aktar, name), "rb") as f:
            return f.read()

    # Running -------------------------------------------------------------

    def program_env(self):
        env = dict(os.environ)
        env["WINEPREFIX"] = self.prefix
        env["HOME"] = self.root
        env["LC_ALL"] = "C"  # the program must not depend on the locale
        return env

    def run_program(self, *args, wrapper=(), preexec_fn=None, timeout=120):
        # The scale file the run replaces, to know what its message tells
        # of it.
        path = os.path.join(self.aktar, SCALE_FILE)
        self.scale_before = None
        if os.path.isfile(path):
            self.scale_before = self.read_file(SCALE_FILE)
        start = time.monotonic()
        proc = subprocess.run(list(wrapper) + [PROGRAM] + list(args),
                              env=self.program_env(),
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout, preexec_fn=preexec_fn)
        result = Result(proc.returncode, proc.stdout.decode("utf-8"),
                        proc.stderr.decode("utf-8"),
                        time.monotonic() - start)
        for secret in (PASSWORD, "Gizli", "PWD", "Password"):
            self.assertNotIn(secret, result.stdout + result.stderr, result)
        return result

    def unchanged_scale_file(self):
        """The changes line of a run of run_program whose scale file is as
        the one it replaced, or where there was none, or where the old one
        was the fixture's: a run over another scale file names its changes."""
        if self.scale_before is None:
            return ""
        if self.scale_before == OLD_SCALE:
            return NOT_COMPARED
        self.assertEqual(self.scale_before, self.read_file(SCALE_FILE),
                         "the test names the changes it expects")
        return NO_CHANGES

    def assert_completed(self, result, left_out="", others=0, changes=None):
        """Exit 0 and the completion message, byte for byte, with the count
        of the items in the scale file as written and of the `others` rows
        whose barcode is not 4 characters long, then the line `changes`
        (None: as unchanged_scale_file says); `left_out` is what follows
        it when rows were left out of a file or PLU codes clash."""
        if changes is None:
            changes = self.unchanged_scale_file()
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout, completion(
            self.read_file(SCALE_FILE), others) + changes_line(changes) +
            with_report(left_out, changes) + "\n", result)
        self.assertEqual(len(COMPLETION), 97)
        self.assertEqual(result.stderr, "", result)

    def assert_failed(self, result, headline):
        self.assertEqual(result.returncode, 1, result)
        self.assertEqual(result.stdout, "", result)
        self.assertTrue(result.stderr.startswith(headline), result)

    def assert_files(self, scale, plu):
        """Both files' bytes, and nothing else in the folder but a report
        file."""
        self.assertEqual(self.read_file(SCALE_FILE), scale)
        self.assertEqual(self.read_file(PLU_FILE), plu)
        self.assertEqual(set(os.listdir(self.aktar)) - {REPORT_FILE},
                         {SCALE_FILE, PLU_FILE},
                         "no stray or temporary files")

    # Tests ---------------------------------------------------------------

    def test_main_paths(self):
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        result = self.run_program()
        self.assert_completed(result, MAIN_WARNINGS, others=2)
        self.assert_files(MAIN_SCALE, MAIN_PLU)
        # On Linux the PLU list's name is its UTF-8 bytes.
        self.assertIn("PLU L\u0130STE.txp".encode("utf-8"),
                      os.listdir(self.aktar.encode("utf-8")))

    def test_no_rows(self):
        for name, sql, others in [
                ("empty.db", "", 0),
                ("no4.db", "INSERT INTO MenuItems VALUES (1, 'Ayran', '123');"
                 "INSERT INTO MenuItemPortions VALUES (1, 1, 'Normal');"
                 "INSERT INTO MenuItemPrices VALUES (1, 1, 5);", 1)]:
            with self.subTest(name):
                self.sqlite_settings(self.make_database("schema.sql", sql,
                                                        name=name))
                self.write_old_files()
                self.assert_completed(self.run_program(), others=others)
                self.assert_files(CRLF, CRLF)

    def test_second_run_replaces_both_files(self):
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        self.assert_completed(self.run_program(), MAIN_WARNINGS, others=2)
        self.assert_files(MAIN_SCALE, MAIN_PLU)
        self.sqlite_settings(self.make_database("schema.sql", SECOND_RUN_SQL,
                                                name="second.db"))
        # The eight PLU codes of the first run are gone from the scale.
        self.assert_completed(self.run_program(), changes=(
            CHANGES_PREFIX + "1 yeni PLU, 8 PLU çıkarıldı."))
        self.assert_files(SECOND_SCALE, SECOND_PLU)

    def test_rows_left_out_are_listed(self):
        # Null and text prices, a barcode with letters or full-width digits,
        # prices at and past the edges of both price fields: a line whose
        # price would be cut is left out of its file, and every row missing
        # from a file is told after the completion message.
        self.sqlite_settings(self.make_database("schema.sql",
                                                "left_out.sql"))
        self.write_old_files()
        result = self.run_program()
        self.assert_completed(result, LEFT_OUT_LIST)
        self.assert_files(LEFT_OUT_SCALE, LEFT_OUT_PLU)

    def test_plu_clashes_of_the_demo(self):
        # Both files as the rows give them, every row in query order; the
        # message tells the two PLU codes that reach the scale twice.
        self.sqlite_settings(self.make_database(demo_sql()))
        self.write_old_files()
        result = self.run_program()
        self.assert_completed(result, DEMO_CLASHES, others=2)
        # Sütlaç (251) and Türk Kahvesi (25200) are counted, not exported.
        self.assertEqual(result.stdout, COMPLETION + "\n" + (
            "Terazi dosyasına 12 ürün yazıldı; barkodu 4 karakter olmayan 2 "
            "ürün aktarılmadı.\n" + NOT_COMPARED + "\n\n" + REPORT_LINE +
            "\n\n"
            "2 PLU kodu terazi dosyalarında birden çok fiyatla ya da adla "
            "var. Terazi bir PLU kodu için bunlardan yalnız birini tutar; "
            "etikete yanlış fiyat çıkabilir:\n"
            "PLU 102: İskender Kebap 280,00 / 395,50\n"
            "PLU 7: Çay 15,00 / 0,13\n"))
        self.assert_files(DEMO_SCALE, DEMO_PLU)

    def test_identical_duplicate_rows_are_no_clash(self):
        # The same line twice, which the scale keeps as it is: no section.
        self.sqlite_settings(self.make_database("schema.sql",
                                                menu_sql(DUPLICATE_ROWS)))
        self.assert_completed(self.run_program())
        self.assert_files(DUPLICATE_SCALE, DUPLICATE_PLU)

    def test_twelve_clashing_plu_codes(self):
        self.sqlite_settings(self.make_database("schema.sql",
                                                menu_sql(TWELVE_ROWS)))
        self.assert_completed(self.run_program(), TWELVE_CLASHES)
        self.assert_files(TWELVE_SCALE, TWELVE_PLU)

    def test_clash_together_with_rows_left_out(self):
        self.sqlite_settings(self.make_database("schema.sql",
                                                menu_sql(MIXED_ROWS)))
        self.assert_completed(self.run_program(), MIXED_WARNINGS)
        self.assert_files(MIXED_SCALE, MIXED_PLU)
    def test_names_the_code_page_lacks_are_told(self):
        # An emoji and Chinese letters among Turkish names: each character
        # is one byte, '?' where Windows-1254 has no letter for it, and only
        # those two names are told, as the database holds them.
        self.sqlite_settings(self.make_database("schema.sql",
                                                menu_sql(INEXACT_ROWS)))
        self.write_old_files()
        self.assert_completed(self.run_program(), INEXACT_WARNINGS)
        self.assert_files(INEXACT_SCALE, INEXACT_PLU)

    def test_huge_values(self):
        # The SQLite3 driver converts the whole rest of a value on each read
        # of it: only one read of a few dozen characters per value keeps the
        # run from taking hours. The benchmark shows time and memory.
        database = self.make_database("schema.sql")
        add_huge_rows(database)
        self.sqlite_settings(database)
        self.write_old_files()
        result = self.run_program(timeout=30)
        scale, plu, left_out = huge_rows_files()
        self.assert_completed(result, left_out, others=1)
        self.assert_files(scale, plu)

    # The report file --------------------------------------------------

    def report_path(self):
        return os.path.join(self.aktar, REPORT_FILE)

    def read_report(self):
        """The report's text, after checking that it is UTF-8 with a BOM and
        CR LF only; None when there is none."""
        if not os.path.exists(self.report_path()):
            return None
        with open(self.report_path(), "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:20])
        self.assertTrue(data.endswith(CRLF), data[-20:])
        self.assertNotRegex(data, rb"\r(?!\n)|(?<!\r)\n", "a bare CR or LF")
        return data[3:].decode("utf-8").replace("\r\n", "\n")

    def report_database(self):
        return self.make_database("schema.sql", "left_out.sql",
                                  menu_sql(REPORT_ROWS, first=1000),
                                  name="report.db")

    def test_report_file_has_every_item_and_a_clean_run_removes_it(self):
        self.sqlite_settings(self.report_database())
        self.write_old_files()
        before = time.time()
        result = self.run_program()
        left_out = LEFT_OUT_LIST.split("\n")[3:-1] + LEFT_OUT_REST
        # The box lists ten of each and names the report on its own line.
        self.assert_completed(result, report_lists(
            left_out, REPORT_CLASH_LINES, REPORT_INEXACT_LINES, 10))
        self.assertIn("\n" + REPORT_LINE + "\n", result.stdout)
        # The report lists every one, after the headline and the count.
        report = self.read_report()
        first, _, rest = report.partition("\n")
        m = re.fullmatch(r"Terazi aktarımı (\d\d)\.(\d\d)\.(\d{4}) "
                         r"(\d\d):(\d\d):(\d\d): (.*)", first)
        self.assertIsNotNone(m, first)
        self.assertEqual(m.group(7), COMPLETION)
        when = time.mktime(tuple(int(m.group(i)) for i in (3, 2, 1, 4, 5, 6)) +
                           (0, 0, -1))
        self.assertLessEqual(before - 1, when)
        self.assertLessEqual(when, time.time() + 1)
        # (The fixture's old scale file is no scale file.)
        self.assertEqual(rest, count_line(self.read_file(SCALE_FILE))[1:] +
                         changes_line(NOT_COMPARED) +
                         report_lists(left_out, REPORT_CLASH_LINES,
                                      REPORT_INEXACT_LINES, None) + "\n")
        self.assertEqual(len(left_out), 12)
        # The scale files are as without a report.
        self.assertTrue(self.read_file(SCALE_FILE).startswith(LEFT_OUT_SCALE[:-2]))

        # A run with nothing to list removes it: it never tells of an
        # older run. (Without the old scale file it has no changes to tell.)
        os.remove(os.path.join(self.aktar, SCALE_FILE))
        self.sqlite_settings(self.make_database(
            "schema.sql", SECOND_RUN_SQL, name="clean.db"))
        self.assert_completed(self.run_program())
        self.assert_files(SECOND_SCALE, SECOND_PLU)
        self.assertIsNone(self.read_report())

    def test_what_changed_since_the_last_scale_file(self):
        database = self.make_database("schema.sql", menu_sql(CHANGES_MENU))
        self.sqlite_settings(database)
        # A first run: no old scale file, nothing told of it.
        result = self.run_program()
        self.assert_completed(result, changes="")
        self.assertNotIn("Önceki", result.stdout)
        self.assert_files(*menu_files(CHANGES_MENU))
        self.assertIsNone(self.read_report())
        # The POS changes its database; the next run tells exactly that, in
        # one line, and the report lists each change.
        subprocess.run(["sqlite3", "-bail", database], input=CHANGES_SQL,
                       text=True, check=True)
        result = self.run_program()
        self.assert_completed(result, changes=CHANGES)
        self.assertEqual(result.stdout.count(CHANGES), 1, result)
        self.assertNotIn("PLU 1001", result.stdout)
        # The comparison only reads: the files are as they always are.
        self.assert_files(*menu_files(CHANGED_MENU))
        report = self.read_report().split("\n")
        self.assertEqual(report[1:], [
            count_line(self.read_file(SCALE_FILE))[1:], CHANGES, ""] +
            CHANGES_REPORT + [""], report)
        # Nothing changed since: the line says so, and the report goes.
        result = self.run_program()
        self.assert_completed(result, changes=NO_CHANGES)
        self.assert_files(*menu_files(CHANGED_MENU))
        self.assertIsNone(self.read_report())
        # An old file that is no scale file gives no comparison.
        self.write_file(SCALE_FILE, OLD_SCALE)
        self.assert_completed(self.run_program(), changes=NOT_COMPARED)
        self.assert_files(*menu_files(CHANGED_MENU))

    def test_report_stays_when_the_files_stay(self):
        # A run that fails before the moves, or finds the folder busy, leaves
        # the report of the run that wrote the files.
        old_report = "\ufeffeski rapor\r\n".encode("utf-8")
        failing_query = self.make_database(
            "CREATE TABLE MenuItems (Id INTEGER PRIMARY KEY);",
            name="broken.db")
        clean = self.make_database("schema.sql", SECOND_RUN_SQL,
                                   name="clean.db")

        held = []

        def busy():
            # The lock another run holds.
            fd = os.open(self.aktar, os.O_RDONLY | os.O_DIRECTORY)
            held.append(fd)
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)

        cases = [
            ("connection fails", lambda: self.sqlite_settings(
                os.path.join(self.root, "yok", "yok.db")),
             CONNECT_FAILED),
            ("query fails", lambda: self.sqlite_settings(failing_query),
             QUERY_FAILED),
            ("folder busy", busy, BUSY),
        ]
        for name, make, headline in cases:
            with self.subTest(name):
                self.sqlite_settings(clean)
                self.write_old_files()
                self.write_file(REPORT_FILE, old_report)
                make()
                result = self.run_program()
                self.assert_failed(result, headline)
                self.assert_files(OLD_SCALE, OLD_PLU)
                self.assertEqual(self.read_file(REPORT_FILE), old_report)
                while held:
                    os.close(held.pop())

    def test_report_that_cannot_be_written_fails_nothing_else(self):
        def folder_at_its_name():
            os.mkdir(self.report_path())

        def read_only():
            self.write_file(REPORT_FILE, b"old")
            os.chmod(self.report_path(), 0o444)

        def no_scratch_folder():
            os.environ["TMPDIR"] = os.path.join(self.root, "yok")

        report = self.report_database()
        clean = self.make_database("schema.sql", SECOND_RUN_SQL,
                                   name="clean.db")
        cases = [
            # (name, database, make, line, report left)
            ("a folder at its name", report, folder_at_its_name,
             REPORT_NOT_WRITTEN + "Sistem: Is a directory (hata 21)", "/"),
            ("read-only", report, read_only,
             REPORT_NOT_WRITTEN + "dosya salt okunur", b"old"),
            ("no scratch folder", report, no_scratch_folder,
             REPORT_NOT_WRITTEN + "Sistem: No such file or directory "
             "(hata 2)", None),
            ("read-only, nothing to list", clean, read_only,
             REPORT_NOT_REMOVED + "dosya salt okunur", b"old"),
        ]
        old_tmpdir = os.environ.get("TMPDIR")
        for name, database, make, line, left in cases:
            with self.subTest(name):
                self.sqlite_settings(database)
                self.write_old_files()
                make()
                try:
                    result = self.run_program()
                finally:
                    if old_tmpdir is None:
                        os.environ.pop("TMPDIR", None)
                    else:
                        os.environ["TMPDIR"] = old_tmpdir
                # The scale files as without a report, exit 0, and one line
                # (after the line on the fixture's old scale file, which is
                # no scale file).
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(result.stderr, "", result)
                lines = result.stdout.split("\n")
                self.assertEqual(lines[2], NOT_COMPARED, result)
                self.assertEqual(lines[4], line, result)
                self.assertEqual(lines[3], "", result)
                self.assertNotIn(REPORT_LINE, result.stdout)
                if database is clean:
                    self.assert_files(SECOND_SCALE, SECOND_PLU)
                    self.assertEqual(len(lines), 6, result)
                else:
                    self.assertEqual(lines[5:7], ["", "12 ürün terazi "
                                                  "dosyalarına yazılamadı:"])
                path = self.report_path()
                if left == "/":
                    self.assertTrue(os.path.isdir(path))
                    os.rmdir(path)
                elif left is None:
                    self.assertFalse(os.path.exists(path))
                else:
                    self.assertEqual(self.read_file(REPORT_FILE), left)
                    os.chmod(path, 0o644)
                    os.remove(path)
                self.assertEqual(sorted(os.listdir(self.aktar)),
                                 sorted([SCALE_FILE, PLU_FILE]))

    def test_failures_name_their_cause(self):
        # Each failure as the user meets it: the whole message, and the
        # files afterwards (None: not there).
        read_only_lines = {
            SCALE_FILE: WRITE_FAILED + "C:\\aktar\\TERAZI.txt: dosya salt okunur",
            PLU_FILE: WRITE_FAILED + "C:\\aktar\\PLU LİSTE.txp: dosya salt "
                                     "okunur"}

        def read_only(name):
            def make():
                path = os.path.join(self.aktar, name)
                os.chmod(path, 0o444)
                self.addCleanup(os.chmod, path, 0o644)
            return make

        def no_declaration():
            with open(self.settings, "rb") as f:
                body = f.read().split(b"\r\n", 1)[1]
            self.write_settings(raw=body)

        cases = [
            ("missing folder", lambda: shutil.rmtree(self.aktar),
             "C:\\aktar klasörü yok. Terazi dosyaları değiştirilmedi.\n",
             None, None),
            # One file refused: neither is replaced, and the box says so.
            ("read-only scale file", read_only(SCALE_FILE),
             "\n".join([FILES_UNCHANGED, read_only_lines[SCALE_FILE],
                        KEPT_BACK_LINES[PLU_FILE]]) + "\n",
             OLD_SCALE, OLD_PLU),
            ("read-only PLU list", read_only(PLU_FILE),
             "\n".join([FILES_UNCHANGED, KEPT_BACK_LINES[SCALE_FILE],
                        read_only_lines[PLU_FILE]]) + "\n",
             OLD_SCALE, OLD_PLU),
            # The local database is then tried, which this machine lacks:
            # the driver's own words follow.
            ("settings without declaration", no_declaration,
             NO_DECLARATION + "\n" + LOCAL_UNREACHABLE + "\nSürücü: ",
             OLD_SCALE, OLD_PLU),
        ]
        database = self.make_database("schema.sql", "main_paths.sql")
        for name, make, message, scale, plu in cases:
            with self.subTest(name):
                if not os.path.isdir(self.aktar):
                    os.mkdir(self.aktar)
                for file in (SCALE_FILE, PLU_FILE):
                    path = os.path.join(self.aktar, file)
                    if os.path.exists(path):
                        os.chmod(path, 0o644)
                self.sqlite_settings(database)
                self.write_old_files()
                make()
                result = self.run_program()
                self.assertEqual(result.returncode, 1, result)
                self.assertEqual(result.stdout, "", result)
                if name == "settings without declaration":
                    self.assertTrue(result.stderr.startswith(message), result)
                else:
                    self.assertEqual(result.stderr, message, result)
                self.assertNotIn("errno", result.stderr)
                for file, expected in ((SCALE_FILE, scale), (PLU_FILE, plu)):
                    path = os.path.join(self.aktar, file)
                    self.assertEqual(self.read_file(file)
                                     if os.path.exists(path) else None,
                                     expected, (name, file))
                if scale is None:
                    self.assertFalse(os.path.exists(self.aktar),
                                     "no folder is created")

    def test_a_file_that_cannot_be_written_leaves_both(self):
        # A folder where a file or its new file should be: that file fails
        # before the moves, with the system's reason, and the other one is
        # kept back; no new file is left.
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        cases = [
            ("a folder at the scale file's name", SCALE_FILE, SCALE_FILE,
             "Is a directory"),
            ("a folder at the PLU list's new file's name",
             TEMPORARY[PLU_FILE], PLU_FILE, "Is a directory"),
        ]
        for what, folder, failed, reason in cases:
            with self.subTest(what):
                shutil.rmtree(self.aktar)
                os.mkdir(self.aktar)
                self.write_old_files()
                if folder == SCALE_FILE:
                    os.remove(os.path.join(self.aktar, SCALE_FILE))
                os.mkdir(os.path.join(self.aktar, folder))
                result = self.run_program()
                self.assert_failed(result, FILES_UNCHANGED + "\n")
                other = PLU_FILE if failed == SCALE_FILE else SCALE_FILE
                lines = result.stderr.split("\n")
                failed_line = lines[1] if failed == SCALE_FILE else lines[2]
                self.assertTrue(failed_line.startswith(
                    WRITE_FAILED + "C:\\aktar\\" + failed + ": Sistem: "),
                    result)
                self.assertIn(reason, failed_line)
                self.assertIn(KEPT_BACK_LINES[other], lines[1:3], result)
                self.assertEqual(lines[3:], [""], "no lists")
                if failed == SCALE_FILE:
                    self.assertTrue(os.path.isdir(
                        os.path.join(self.aktar, SCALE_FILE)))
                else:
                    self.assertEqual(self.read_file(SCALE_FILE), OLD_SCALE)
                self.assertEqual(self.read_file(PLU_FILE), OLD_PLU)
                self.assertEqual(sorted(os.listdir(self.aktar)),
                                 sorted({SCALE_FILE, PLU_FILE, folder}),
                                 "no new file left")

    def test_failing_query_keeps_old_files(self):
        # The schema lacks MenuItemPrices.
        database = self.make_database(
            "CREATE TABLE MenuItems (Id INTEGER PRIMARY KEY, Name TEXT, "
            "Barcode TEXT);")
        self.sqlite_settings(database)
        self.write_old_files()
        result = self.run_program()
        self.assert_failed(result, QUERY_FAILED + "\n")
        self.assertIn("no such table", result.stderr)
        self.assertNotIn(database, result.stderr)
        self.assert_files(OLD_SCALE, OLD_PLU)

    def test_missing_database_is_not_created(self):
        database = os.path.join(self.root, "Şube Ödemiş", "yok.db")
        os.makedirs(os.path.dirname(database))
        self.sqlite_settings(database)
        self.write_old_files()
        result = self.run_program()
        self.assert_failed(result, CONNECT_FAILED + "\n")
        self.assertEqual(result.stderr.split("\n")[1],
                         "Veritabanı dosyası yok: " + database, result)
        self.assertFalse(os.path.exists(database), "no database is created")
        self.assert_files(OLD_SCALE, OLD_PLU)

    def test_locked_database_ends_within_the_query_timeout(self):
        # Another program holds the database in an exclusive transaction for
        # longer than the run may wait.
        database = self.make_database("schema.sql", "main_paths.sql")
        self.sqlite_settings(database)
        self.write_old_files()
        holder = sqlite3.connect(database, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN EXCLUSIVE")
        result = self.run_program()
        holder.execute("ROLLBACK")
        self.assertEqual(result.returncode, 1, result)
        self.assertTrue(result.stderr.startswith(CONNECT_FAILED + "\n") or
                        result.stderr.startswith(QUERY_FAILED + "\n"), result)
        self.assertIn("database is locked", result.stderr)
        self.assert_files(OLD_SCALE, OLD_PLU)
        self.assertLess(result.seconds, 30, result)
        print("locked database: gave up after %.1f s" % result.seconds)

    def test_local_mode_fails_quickly_through_freetds(self):
        # No settings file, and one whose text is too short: local mode,
        # whose SQL Server on localhost does not answer here.
        skip_if_local_sql_server(self)
        for case in ["missing", "short"]:
            with self.subTest(case):
                if case == "short":
                    self.write_settings("ab")
                self.write_old_files()
                result = self.run_program()
                self.assert_failed(
                    result, (LOCAL_NO_SETTINGS if case == "missing" else
                             local_failed("ConnectionString çok kısa")) +
                    "\n" + LOCAL_UNREACHABLE + "\nSürücü: ")
                self.assertIn("FreeTDS", result.stderr)
                for part in ("Lum POS.mdf", "SSPI", "Trusted"):
                    self.assertNotIn(part, result.stderr)
                self.assert_files(OLD_SCALE, OLD_PLU)
                # Well inside the 15 s login timeout: a refused port fails
                # at once instead of waiting.
                self.assertLess(result.seconds, 10, result)
                print("local mode failed after %.3f s" % result.seconds)

    def test_settings_deleted_and_renamed_while_read(self):
        # A POS that saves its settings by deleting the file and renaming a
        # new one into place leaves no file at the path for 50 ms each time
        # (settings_rewriter.py). Every run, started in that moment, looks
        # for the file again and exports from the database it names, never
        # in local mode.
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        proc, stop = sqlserver.SettingsSavedWhileReadMixin \
            .start_settings_rewriter(self, self.settings, "delete-rename")
        runs = 20
        for run in range(runs):
            self.write_old_files()
            sqlserver.SettingsSavedWhileReadMixin.wait_for_half(proc)
            result = self.run_program()
            with self.subTest(run=run):
                self.assert_completed(result, MAIN_WARNINGS, others=2)
                self.assert_files(MAIN_SCALE, MAIN_PLU)
        stop()
        saves = proc.stdout.read().split()
        self.assertEqual(saves[-2], "saves", saves[-4:])
        print("%d runs while the settings were deleted and renamed %s times"
              % (runs, saves[-1]))

    def test_settings_problems_are_named(self):
        # Each way the settings file can fail to give a connection string:
        # local mode is tried (and fails here, no SQL Server answers on
        # localhost), and the message names the file and what was wrong
        # with it, at once.
        skip_if_local_sql_server(self)
        xml = ('<?xml version="1.0" encoding="utf-8"?>\r\n<Settings>'
               "<Language>tr</Language>%s</Settings>\r\n")
        element = "<ConnectionString>Data Source=pos;Initial Catalog=POS" \
                  "</ConnectionString>"

        def folder():
            os.mkdir(self.settings)

        def fifo():
            os.mkfifo(self.settings)

        def dev_zero():
            os.symlink("/dev/zero", self.settings)

        def raw(data):
            return lambda: self.write_settings(raw=data)

        def unreadable():
            self.write_settings(raw=(xml % element).encode())
            os.chmod(self.settings, 0)

        # Small elements, more than the few megabytes a settings file may
        # have: read, they would take many times that in memory.
        big = (xml % ("<a/>" * 800000 + element)).encode()
        cases = [
            ("missing", lambda: None, None, "yok"),
            ("a folder", folder, None, "okunamadı (bir klasör)"),
            ("a FIFO", fifo, None, "okunamadı (düz bir dosya değil)"),
            ("a link to /dev/zero", dev_zero, None,
             "okunamadı (düz bir dosya değil)"),
            ("too large", raw(big), None, "okunamadı (2 MB'tan büyük)"),
            ("unreadable", unreadable, 65534,
             "okunamadı (Sistem: Permission denied)"),
            ("binary", raw(bytes(range(256)) * 4), None, "XML değil"),
            ("empty", raw(b""), None, "XML değil"),
            ("no declaration",
             raw(("<Settings>%s</Settings>" % element).encode()), None,
             'ilk satırı (<?xml version="1.0"?> gibi XML bildirimi) eksik'),
            ("no element", raw((xml % "").encode()), None,
             "ConnectionString yok"),
            ("too short", raw((xml % "<ConnectionString>ab"
                                     "</ConnectionString>").encode()), None,
             "ConnectionString çok kısa"),
        ]
        for name, make, user, what in cases:
            with self.subTest(name):
                if os.path.lexists(self.settings):
                    if os.path.isdir(self.settings) and \
                            not os.path.islink(self.settings):
                        os.rmdir(self.settings)
                    else:
                        os.remove(self.settings)
                make()
                self.write_old_files()
                wrapper = ()
                if user is not None:
                    # The test's folders opened up for that user.
                    os.chmod(self.root, 0o755)
                    wrapper = ("setpriv", "--reuid=%d" % user,
                               "--regid=%d" % user, "--clear-groups")
                result = self.run_program(wrapper=wrapper)
                lines = result.stderr.split("\n")
                self.assertEqual(
                    lines[:2],
                    [LOCAL_NO_SETTINGS if name == "missing" else
                     local_failed(what), LOCAL_UNREACHABLE], result)
                self.assert_failed(result, lines[0] + "\n")
                self.assertIn("FreeTDS", lines[2], result)
                self.assert_files(OLD_SCALE, OLD_PLU)
                self.assertLess(result.seconds, 10, result)

    def test_unreachable_server_hides_the_password(self):
        self.write_settings("Data Source=127.0.0.1,1;Initial Catalog=POS;"
                            "User ID=kasa;Password=%s" % PASSWORD)
        self.write_old_files()
        result = self.run_program()
        self.assert_failed(result, CONNECT_FAILED + "\n")
        self.assert_files(OLD_SCALE, OLD_PLU)

    def test_values_echoed_from_settings_are_short_and_clean(self):
        # A megabyte of Provider, or a driver name, with terminal escape
        # codes in it: the message shows a little of it, made harmless.
        escapes = "\x1b[2J\x1b[31m\x07\x9b31m"
        shown = " [2J [31m  31m"
        cases = [
            ("provider", "Provider=SQL%s%s;Data Source=pos" %
             (escapes, "P" * (1 << 20))),
            # unixODBC repeats a driver name it cannot load (a longer one
            # than this it would not survive: such a name is refused).
            ("driver", "Driver={Yok%s%s};Server=pos" % (escapes, "D" * 200)),
            ("long driver", "Driver={Yok%s%s};Server=pos" %
             (escapes, "D" * (1 << 20))),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.write_settings(raw=(
                    "<?xml version=\"1.0\"?><S><ConnectionString>%s"
                    "</ConnectionString></S>" % text).encode("utf-8"))
                self.write_old_files()
                result = self.run_program()
                self.assert_failed(result, CONNECT_FAILED + "\n")
                self.assertLess(len(result.stderr), 1000, result)
                for c in result.stderr:
                    self.assertTrue(c == "\n" or not (
                        ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F), result)
                self.assertIn(("SQL" if name == "provider" else "Yok") +
                              shown, result.stderr)
                self.assert_files(OLD_SCALE, OLD_PLU)

    def test_argument_gives_usage_and_touches_nothing(self):
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        self.write_old_files()
        result = self.run_program("--help")
        self.assertEqual(result.returncode, 2, result)
        self.assertEqual(result.stdout, "", result)
        self.assertEqual(len(result.stderr.splitlines()), 1, result)
        self.assertIn("usage", result.stderr)
        self.assert_files(OLD_SCALE, OLD_PLU)

    # Interruptions, planted links, full disks, two runs ---------------------

    LARGE_ROWS = 200000

    def run_large_reference(self):
        """Both files of the large database as an uninterrupted run writes
        them; leaves them in C:\\aktar."""
        self.sqlite_settings(self.large_database(self.LARGE_ROWS))
        self.assert_completed(self.run_program(), self.large_clashes(),
                              others=self.large_others())
        return self.read_file(SCALE_FILE), self.read_file(PLU_FILE)

    def large_others(self):
        return other_barcodes(self.large_database(self.LARGE_ROWS))

    def start_program(self, wrapper=()):
        return subprocess.Popen(list(wrapper) + [PROGRAM],
                                env=self.program_env(),
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_for(self, proc, point):
        """Polls until `point()` holds while `proc` runs; False when it
        ended first."""
        while proc.poll() is None:
            try:
                if point():
                    return True
            except FileNotFoundError:
                pass
            time.sleep(0.001)
        return False

    def assert_only_ours(self, allowed_leftovers=()):
        names = set(os.listdir(self.aktar))
        stray = (names - {SCALE_FILE, PLU_FILE, REPORT_FILE} -
                 set(allowed_leftovers))
        self.assertEqual(stray, set(), "nothing but the program's own files")

    def test_killed_at_any_point_then_a_normal_run(self):
        new_scale, new_plu = self.run_large_reference()
        temp_scale = os.path.join(self.aktar, TEMPORARY[SCALE_FILE])
        temp_plu = os.path.join(self.aktar, TEMPORARY[PLU_FILE])
        strace = shutil.which("strace")
        # Before the moves the run reads from the TDS test server, which
        # sends the first `hold_after_rows` rows and holds the rest: the run
        # certainly sits in its fetch, its new files open, when the point
        # comes. 8,000 rows are more than the program buffers.
        rows = sqlserver.many_rows(9000)
        # (point, how the kill is made, what each file holds after it)
        points = [
            ("both new files created",
             (1, lambda: os.path.exists(temp_plu)), OLD_SCALE, OLD_PLU),
            ("mid-walk", (8000, lambda: os.path.getsize(temp_scale) > 0),
             OLD_SCALE, OLD_PLU),
            # strace delivers SIGKILL as the program enters its first or
            # second move: both files are written and synced by then.
            ("before the first move", 1, OLD_SCALE, OLD_PLU),
            ("between the moves", 2, new_scale, OLD_PLU),
        ]
        for name, point, scale, plu in points:
            with self.subTest(name):
                if isinstance(point, int) and strace is None:
                    self.skipTest("no strace, which makes the kill as the "
                                  "program enters a move")
                self.write_old_files()
                if isinstance(point, int):
                    self.sqlite_settings(self.large_database(self.LARGE_ROWS))
                    proc = self.start_program(wrapper=[
                        strace, "-f", "-o", "/dev/null", "-e",
                        "trace=rename,renameat,renameat2", "-e",
                        "inject=rename,renameat,renameat2:signal=SIGKILL:"
                        "when=%d" % point])
                    proc.communicate(timeout=120)
                else:
                    hold_after_rows, reached = point
                    server = tds_server.TdsServer(
                        sqlserver.scenario(rows, batch="hold",
                                           hold_after_rows=hold_after_rows))
                    server.start()
                    self.addCleanup(server.stop)
                    self.write_settings(raw=sqlserver.settings_text(
                        sqlserver.connection_text(server.port)).encode())
                    proc = self.start_program()
                    hit = self.wait_for(
                        proc, lambda: server.of_kind("held") and reached())
                    proc.kill()
                    proc.communicate(timeout=60)
                    self.assertTrue(hit, "the run ended before %s; the "
                                    "server saw %r" % (name, server.events))
                    self.assertEqual(server.of_kind("released"), [])
                # (strace ends with its program's signal.)
                self.assertEqual(proc.returncode, -signal.SIGKILL)
                # Each file whole: the old one, or the new one after its move.
                self.assertTrue(self.read_file(SCALE_FILE) == scale,
                                "scale file after the kill")
                self.assertTrue(self.read_file(PLU_FILE) == plu,
                                "PLU list after the kill")
                self.assert_only_ours(TEMPORARY.values())
                left = sorted(set(os.listdir(self.aktar)) &
                              set(TEMPORARY.values()))
                print("killed %s: left %s" % (name, left))
                if isinstance(point, int):
                    self.assert_completed(self.run_program(),
                                          self.large_clashes(),
                                          others=self.large_others())
                    self.assertTrue(self.read_file(SCALE_FILE) == new_scale)
                    self.assertTrue(self.read_file(PLU_FILE) == new_plu)
                else:
                    # The server answers every later query at once.
                    self.assert_completed(self.run_program())
                    self.assertTrue((self.read_file(SCALE_FILE),
                                     self.read_file(PLU_FILE)) ==
                                    sqlserver.expected_files(rows))
                self.assert_only_ours()

    def test_links_planted_at_the_temporary_names_are_not_followed(self):
        # The names, found as anyone who can list the folder finds them:
        # by watching it during a run.
        self.sqlite_settings(self.large_database(self.LARGE_ROWS))
        proc = self.start_program()
        seen = set()
        while proc.poll() is None:
            seen |= set(os.listdir(self.aktar))
        proc.communicate()
        self.assertEqual(proc.returncode, 0)
        seen -= {SCALE_FILE, PLU_FILE, REPORT_FILE}
        self.assertEqual(seen, set(TEMPORARY.values()) | {REPORT_TEMPORARY})

        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        victims = os.path.join(self.root, "victims")
        os.mkdir(victims)
        plants = {
            "symlink": lambda at, victim: os.symlink(victim, at),
            "dangling symlink":
                lambda at, victim: os.symlink(victim + ".new", at),
            "hard link": lambda at, victim: os.link(victim, at),
            "FIFO": lambda at, victim: os.mkfifo(at),
        }
        for kind, plant in plants.items():
            with self.subTest(kind):
                self.write_old_files()
                for name in seen:
                    victim = os.path.join(victims, name)
                    with open(victim, "wb") as f:
                        f.write(b"precious " + name.encode())
                    plant(os.path.join(self.aktar, name), victim)
                self.assert_completed(self.run_program(), MAIN_WARNINGS, others=2)
                self.assert_files(MAIN_SCALE, MAIN_PLU)
                for name in seen:
                    with open(os.path.join(victims, name), "rb") as f:
                        self.assertEqual(f.read(),
                                         b"precious " + name.encode())
                self.assertEqual(sorted(os.listdir(victims)), sorted(seen))

    def assert_neither_file_replaced(self, result, where):
        """A write that failed before the moves: exit 1, both files with
        their old bytes, the box's first line says so, then for each file in
        order its failure (`where` in its reason) or that it was kept back
        for the other's; which of them failed depends on where the fault
        met the run. Returns the names of the files that failed."""
        self.assertEqual(result.returncode, 1, result)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 3, result)
        self.assertEqual(lines[0], FILES_UNCHANGED, result)
        failed = []
        for line, name in zip(lines[1:], [SCALE_FILE, PLU_FILE]):
            if line == KEPT_BACK_LINES[name]:
                continue
            self.assertTrue(line.startswith(
                WRITE_FAILED + "C:\\aktar\\" + name + ": "), result)
            self.assertIn(where, line)
            failed.append(name)
        self.assertTrue(failed, result)
        self.assertTrue(self.read_file(SCALE_FILE) == OLD_SCALE)
        self.assertTrue(self.read_file(PLU_FILE) == OLD_PLU)
        self.assert_only_ours()
        return failed

    def test_full_disk(self):
        if os.geteuid() != 0:
            self.skipTest("a small tmpfs over C:\\aktar needs root")
        if shutil.which("mount") is None or shutil.which("umount") is None:
            self.skipTest("no mount or umount, which make the small tmpfs")
        new_scale, new_plu = self.run_large_reference()
        both = len(new_scale) + len(new_plu)
        for size in [64 << 10, len(new_scale) + (64 << 10), both // 2 * 3 // 2,
                     both - (256 << 10), both + len(OLD_SCALE) + (4 << 20)]:
            with self.subTest(size=size):
                shutil.rmtree(self.aktar)
                os.mkdir(self.aktar)
                mounted = subprocess.run(
                    ["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs",
                     self.aktar], capture_output=True, text=True)
                if mounted.returncode != 0:
                    self.skipTest("cannot mount a tmpfs: " + mounted.stderr)
                try:
                    self.write_old_files()
                    result = self.run_program()
                    if result.returncode == 0:
                        self.assertGreater(size, both, result)
                        self.assert_files(new_scale, new_plu)
                        failed = []
                    else:
                        failed = self.assert_neither_file_replaced(
                            result, "No space left on device")
                    print("tmpfs of %d bytes: %s" %
                          (size, "failed: " + ", ".join(failed) if failed
                           else "both written"))
                finally:
                    subprocess.run(["umount", self.aktar], check=True)

    def test_file_size_limit(self):
        new_scale, new_plu = self.run_large_reference()
        self.assertLess(len(new_scale), len(new_plu))
        limit = (len(new_scale) + len(new_plu)) // 2

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        self.write_old_files()
        result = self.run_program(preexec_fn=limit_file_size)
        # The scale file fits, the PLU list does not: neither is replaced.
        self.assertEqual(self.assert_neither_file_replaced(
            result, "File too large"), [PLU_FILE])

    def test_two_runs_at_once(self):
        # The first run is stopped once it holds the folder (its new files
        # are made only under the lock), so the second one certainly meets
        # its lock: the second ends at once and leaves the files to it.
        new_scale, new_plu = self.run_large_reference()
        self.write_old_files()
        temp_plu = os.path.join(self.aktar, TEMPORARY[PLU_FILE])
        first = self.start_program()
        try:
            held = self.wait_for(first, lambda: os.path.exists(temp_plu))
            self.assertTrue(held, "the first run ended before it held the "
                            "folder")
            first.send_signal(signal.SIGSTOP)
            second = self.run_program()
        finally:
            first.send_signal(signal.SIGCONT)
            out, err = first.communicate(timeout=120)
        self.assertEqual((second.returncode, second.stdout, second.stderr),
                         (1, "", BUSY + "\n"), second)
        self.assertEqual((first.returncode, out.decode(), err.decode()),
                         (0, completion(new_scale, self.large_others()) +
                          changes_line(NOT_COMPARED) +
                          with_report(self.large_clashes()) + "\n", ""))
        self.assertTrue(self.read_file(SCALE_FILE) == new_scale)
        self.assertTrue(self.read_file(PLU_FILE) == new_plu)
        self.assert_only_ours()

    def test_what_the_user_set_on_the_files_stays(self):
        # Root would write a read-only file all the same: run as nobody.
        wrapper = ()
        if os.geteuid() == 0:
            wrapper = ["setpriv", "--reuid=65534", "--regid=65534",
                       "--clear-groups"]
        self.sqlite_settings(self.make_database("schema.sql",
                                                "main_paths.sql"))
        elsewhere = os.path.join(self.root, "elsewhere")
        os.mkdir(elsewhere)
        os.chmod(self.root, 0o755)
        named = os.path.join(elsewhere, "plu.txp")

        def own(path):
            if wrapper:
                os.chown(path, 65534, 65534, follow_symlinks=False)

        for folder in (self.aktar, elsewhere):
            own(folder)
        # A private scale file; a PLU list that is a link to another folder.
        self.write_file(SCALE_FILE, OLD_SCALE)
        os.chmod(os.path.join(self.aktar, SCALE_FILE), 0o600)
        with open(named, "wb") as f:
            f.write(OLD_PLU)
        os.chmod(named, 0o640)
        os.symlink(named, os.path.join(self.aktar, PLU_FILE))
        for path in (os.path.join(self.aktar, SCALE_FILE), named,
                     os.path.join(self.aktar, PLU_FILE)):
            own(path)
        self.assert_completed(self.run_program(wrapper=wrapper), MAIN_WARNINGS,
                              others=2)
        scale_path = os.path.join(self.aktar, SCALE_FILE)
        self.assertEqual(self.read_file(SCALE_FILE), MAIN_SCALE)
        self.assertEqual(os.stat(scale_path).st_mode & 0o7777, 0o600)
        self.assertTrue(os.path.islink(os.path.join(self.aktar, PLU_FILE)))
        with open(named, "rb") as f:
            self.assertEqual(f.read(), MAIN_PLU)
        self.assertEqual(os.stat(named).st_mode & 0o7777, 0o640)
        if wrapper:
            self.assertEqual(os.stat(scale_path).st_uid, 65534)
        self.assertEqual(sorted(os.listdir(elsewhere)), ["plu.txp"])
        self.assert_only_ours()

        # A read-only scale file is refused, as Windows refuses it, to
        # another user and to root alike; the PLU list then keeps its old
        # bytes too.
        self.write_file(SCALE_FILE, OLD_SCALE)
        os.chmod(scale_path, 0o444)
        with open(named, "wb") as f:
            f.write(OLD_PLU)
        for who in ([wrapper] if wrapper else []) + [()]:
            with self.subTest(who=" ".join(who) or "the user running ctest"):
                result = self.run_program(wrapper=who)
                self.assert_failed(result, FILES_UNCHANGED)
                self.assertEqual(result.stderr.splitlines(), [
                    FILES_UNCHANGED,
                    WRITE_FAILED + "C:\\aktar\\TERAZI.txt: "
                    "dosya salt okunur", KEPT_BACK_LINES[PLU_FILE]], result)
                self.assertEqual(self.read_file(SCALE_FILE), OLD_SCALE)
                self.assertEqual(os.stat(scale_path).st_mode & 0o7777, 0o444)
                with open(named, "rb") as f:
                    self.assertEqual(f.read(), OLD_PLU)
                self.assert_only_ours()


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program")
    parser.add_argument("--list", action="store_true")
    args, rest = parser.parse_known_args()
    if args.list:
        case_list.print_cases(sys.modules[__name__])
        return
    if args.program is None:
        parser.error("--program is required")
    PROGRAM = os.path.abspath(args.program)
    case_list.run([sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
