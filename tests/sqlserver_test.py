#!/usr/bin/env python3
"""End-to-end tests of terazi-aktar in server mode, against a TDS test server.

The program reads the POS settings file of a throwaway Wine prefix, reaches
tds_server.TdsServer on a loopback port through unixODBC and FreeTDS, and
writes its two files into the prefix's C:\\aktar\\. The tests check what
reached the server (login fields, the query's UTF-16 bytes) and the files
byte for byte.

Environment: TERAZI_AKTAR, the program to run (the Linux build, or the
Windows build for WineServerModeTest, which runs it under Wine in a prefix
of its own).

Run one test: sqlserver_test.py ServerModeTest.test_export_decimal
List the test ids, one a line: sqlserver_test.py --list
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tds_server  # pylint: disable=wrong-import-position
import case_list  # pylint: disable=wrong-import-position

# The product query as the program sends it: the test server's text, which
# it answers.
QUERY = tds_server.PRODUCT_QUERY

DONE_MESSAGE = ("TERAZİ DOSYANIZ C:\\aktar\\  klasorunde oluşturuldu.Terazi "
                "programından terazinize yolayabilirsiniz")
CONNECT_FAILED = ("POS veritabanına bağlanılamadı. "
                  "Terazi dosyaları değiştirilmedi.")
QUERY_FAILED = "Ürün listesi okunamadı. Terazi dosyaları değiştirilmedi."
# The driver's limit of each of the query's waits, and what the run says
# when the watchdog gave up on a fetch.
QUERY_TIMEOUT = 30
ROWS_WAIT_RAN_OUT = ("Sunucu ürün satırlarını gönderirken 30 saniyedir yanıt "
                     "vermiyor (sorgu süresi doldu).")
LOGIN_WAIT_RAN_OUT = ("Sunucu %d saniye içinde oturum açmadı (bağlanma süresi "
                      "doldu).")
# The new files a run makes beside the targets.
TEMPORARY_FILES = {"TERAZI.txt.terazi-aktar.tmp",
                   "PLU LİSTE.txp.terazi-aktar.tmp"}

SCALE_FILE = "TERAZI.txt"
PLU_FILE = "PLU LİSTE.txp"
OLD_SCALE = b"2701234    eski dosya           123400001000010000100004\r\n\r\n"
OLD_PLU = b"0\teski\t0\r\n\r\n"

USER = "kasa"
PASSWORD = "Gizli&Şifre1"  # '&' is escaped in the settings file
DATABASE = "POS Şube"

# Fields 7 to 21 of every PLU list line.
PLU_TAIL = "4\t27\t 0.000\t14\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t\t0"


def plu_line(name, plu, price):
    return "0\t%s\t0\t%s\t7\t%s\t%s" % (name, plu, price, PLU_TAIL)


def file_bytes(lines):
    return "".join(l + "\r\n" for l in lines + [""]).encode("cp1254")


def columns(price, name_length=100, barcode_length=50):
    return [
        dict(name="MenuItemPortionId", type="int"), price,
        dict(name="Name", type="nvarchar", length=name_length),
        dict(name="Barcode", type="nvarchar", length=barcode_length),
        dict(name="MenuItemId", type="int")
    ]


# Rows of a POS database whose prices are DECIMAL(18,2), in query order, with
# the scale line and PLU list line each must give ("" for a failed line;
# None for a row that gives no lines at all).
DECIMAL_ROWS = [
    ((1, "12.50", "Ayran", "0123", 1),
     "270123     Ayran                123 00001250010000100004",
     plu_line("Ayran", "123 ", "1250")),
    # Two portions of one item: two pairs of lines, same PLU code.
    ((2, "45.00", "İskender Şiş Köfte Ğüçö", "1234", 2),
     "2701234    İskender Şiş Köfte Ğü123400004500010000100004",
     plu_line("İskender Şiş Köfte Ğüçö", "1234", "4500")),
    ((3, "60.00", "İskender Şiş Köfte Ğüçö", "1234", 2),
     "2701234    İskender Şiş Köfte Ğü123400006000010000100004",
     plu_line("İskender Şiş Köfte Ğüçö", "1234", "6000")),
    ((4, "7.00", "Su", "123", 3), None, None),
    ((5, "8.00", "Soda", "12345", 4), None, None),
    ((6, "0.00", "İkram Çay", "0007", 5),
     "2707       İkram Çay            7   00000000010000100004",
     plu_line("İkram Çay", "7   ", "")),
    # Prices the scale's field cannot hold uncut: no line in the scale file.
    ((7, "-12.50", "İade", "0000", 6),
     "",
     plu_line("İade", "    ", "-1250")),
    ((8, "1234567.89", "Büyük Boy Karışık Pizza Menüsü", "9999", 7),
     "",
     plu_line("Büyük Boy Karışık Pizza M", "9999", "123456789")),
    ((9, "15.00", None, "2468", 8),
     "2702468                         246800001500010000100004",
     plu_line("", "2468", "1500")),
    ((10, None, "Fiyatsız", "1357", 9), "", ""),
    # A tab in a name would shift the list's fields: it becomes a space.
    ((11, "5.25", "Çay\tBardak", " 12 ", 10),
     "27012      Çay Bardak           12  00000525010000100004",
     plu_line("Çay Bardak", "12  ", "525")),
    # Letters Windows-1254 lacks, one of them outside the BMP.
    ((12, "3.10", "Pizza 🍕 ə", "4321", 11),
     "2704321    Pizza ? ?            432100000310010000100004",
     plu_line("Pizza ? ?", "4321", "310")),
]

# DECIMAL(18,3): halves of a hundredth round away from zero.
DECIMAL3_ROWS = [
    ((1, "0.125", "Limon", "0001", 1),
     "2701       Limon                1   00000013010000100004",
     plu_line("Limon", "1   ", "13")),
    ((2, "-0.125", "İade Limon", "0002", 2),
     "",
     plu_line("İade Limon", "2   ", "-13")),
    ((3, "19.995", "Üzüm", "0003", 3),
     "2703       Üzüm                 3   00002000010000100004",
     plu_line("Üzüm", "3   ", "2000")),
    ((4, "0.004", "Tuz", "0004", 4),
     "2704       Tuz                  4   00000000010000100004",
     plu_line("Tuz", "4   ", "")),
]

# MONEY: four decimal places; the extremes of the type.
MONEY_ROWS = [
    ((1, "0.125", "Şeker", "1001", 1),
     "2701001    Şeker                100100000013010000100004",
     plu_line("Şeker", "1001", "13")),
    ((2, "12.5", "Ayran", "1002", 2),
     "2701002    Ayran                100200001250010000100004",
     plu_line("Ayran", "1002", "1250")),
    ((3, "0.0050", "Kürdan", "1003", 3),
     "2701003    Kürdan               100300000001010000100004",
     plu_line("Kürdan", "1003", "1")),
    # Too long for either price field: no line at all.
    ((4, "922337203685477.5807", "En Pahalı", "1004", 4), "", ""),
    ((5, "-922337203685477.5808", "En Ucuz", "1005", 5), "", ""),
]

# What the completion message adds for the rows above that were left out of
# a file, and for the PLU codes they give more than one price.
REPORT_FILE = "Aktarım raporu.txt"
DECIMAL_LEFT_OUT = "\n".join([
    "", "", "3 ürün terazi dosyalarına yazılamadı:",
    "İade (barkod \"0000\"): fiyat eksi (yalnız TERAZI.txt dosyasında eksik)",
    "Büyük Boy Karışık Pizza Menüsü (barkod \"9999\"): fiyat terazi alanına "
    "sığmıyor (yalnız TERAZI.txt dosyasında eksik)",
    "Fiyatsız (barkod \"1357\"): fiyat yok",
    # Then the PLU code that the rows give two prices.
    "",
    "1 PLU kodu terazi dosyalarında birden çok fiyatla ya da adla var. "
    "Terazi bir PLU kodu için bunlardan yalnız birini tutar; etikete yanlış "
    "fiyat çıkabilir:",
    "PLU 1234: İskender Şiş Köfte Ğüçö 45,00 / 60,00",
    # Then the name with letters Windows-1254 lacks.
    "",
    "1 ürünün adında 1254 kod sayfasında olmayan harfler var; bu harfler "
    "terazi dosyalarına en yakın harfle ya da \"?\" olarak yazıldı:",
    "Pizza 🍕 ə (barkod \"4321\")",
    "Bu harfleri POS'ta ürün adlarından silin."])
DECIMAL3_LEFT_OUT = "\n".join([
    "", "", "1 ürün terazi dosyalarına yazılamadı:",
    "İade Limon (barkod \"0002\"): fiyat eksi (yalnız TERAZI.txt dosyasında "
    "eksik)"])
MONEY_LEFT_OUT = "\n".join([
    "", "", "2 ürün terazi dosyalarına yazılamadı:",
    "En Pahalı (barkod \"1004\"): fiyat terazi alanına sığmıyor",
    "En Ucuz (barkod \"1005\"): fiyat eksi"])

DECIMAL_PRICE = dict(name="Price", type="decimal", precision=18, scale=2)


def scenario(rows, price=None, name_length=100, barcode_length=50, **extra):
    """A server with one login, one database and the product query."""
    result = dict(columns=columns(price or DECIMAL_PRICE, name_length,
                                  barcode_length),
                  rows=[list(r[0]) for r in rows])
    s = dict(users={USER: PASSWORD},
             databases=[DATABASE],
             queries=[dict(text=QUERY, result="products")],
             results=dict(products=result))
    s.update(extra)
    return s


def many_rows(count, long_name=""):
    """`count` rows with their lines; every 7th name is `long_name` plus its
    number."""
    rows = []
    for i in range(1, count + 1):
        name = (long_name if i % 7 == 0 else "Ürün ") + str(i)
        barcode = "%04d" % i
        plu = str(i).ljust(4)
        cents = 100 * i + 25
        rows.append(((i, "%d.25" % i, name, barcode, i),
                     "270%s    %-21s%s%08d010000100004" %
                     (plu, name[:21], plu, cents),
                     plu_line(name[:25], plu, str(cents))))
    return rows


def huge_rows():
    """Normal rows around one with a 20,000,000-character name, the same
    name without a price (told in the message, cut) and one with a
    5,000,000-character barcode (no lines); and the message's list."""
    name = ("Dev Boy Karışık Pizza Şöleni " * 700000)[:20000000]
    rows = many_rows(600)
    rows[300:300] = [
        ((601, "9.99", name, "0601", 601),
         "270601     %s601 00000999010000100004" % name[:21],
         plu_line(name[:25], "601 ", "999")),
        ((602, None, name, "0602", 602), "", ""),
        ((603, "9.99", "Uzun Barkod", "7" * 5000000, 603), None, None),
    ]
    left_out = "\n".join([
        "", "", "1 ürün terazi dosyalarına yazılamadı:",
        "%s… (barkod \"0602\"): fiyat yok" % name[:39]])
    return rows, left_out


def expected_files(rows):
    scale = [r[1] for r in rows if r[1] is not None]
    plu = [r[2] for r in rows if r[2] is not None]
    return file_bytes(scale), file_bytes(plu)


# What FreeTDS sends right after the login (TextSize in its connection
# string).
TEXTSIZE_BATCH = "set textsize 4096 "


def query_batches(server):
    """The batches the server got, but FreeTDS's SET TEXTSIZE."""
    return [b for b in server.of_kind("batch") if b["text"] != TEXTSIZE_BATCH]


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_sql_server_driver(folder):
    """Writes into `folder` an odbcinst.ini whose driver "SQL Server", the
    one the Windows build falls back to, is the host's FreeTDS; with
    ODBCSYSINI=folder and TDSVER=7.3 (wine_environment) Wine's odbc32 reaches
    a TDS server through it."""
    freetds = subprocess.run(["odbcinst", "-q", "-d", "-n", "FreeTDS"],
                             capture_output=True,
                             text=True,
                             check=True).stdout
    with open(os.path.join(folder, "odbcinst.ini"), "w") as f:
        f.write(freetds.replace("[FreeTDS]", "[SQL Server]", 1))


def wine_environment(odbc_ini):
    """What a Windows program under Wine needs in its environment to reach
    a TDS server through write_sql_server_driver(odbc_ini): a connection
    string without a DSN does not read freetds.conf's [global], so the TDS
    version comes from TDSVER."""
    return dict(ODBCSYSINI=odbc_ini, TDSVER="7.3")


def settings_text(connection_text):
    """The POS settings file (Turkish) holding `connection_text`."""
    return ('<?xml version="1.0" encoding="utf-8"?>\n<Settings>\n'
            "  <Language>tr</Language>\n"
            "  <ConnectionString>%s</ConnectionString>\n</Settings>\n" %
            xml_text(connection_text))


def connection_text(port, **overrides):
    """An OLE DB connection string to the server on `port`, its database
    and login; a pair given as None is left out."""
    pairs = {
        "Data Source": "127.0.0.1,%d" % port,
        "Initial Catalog": DATABASE,
        "User ID": USER,
        "Password": PASSWORD
    }
    pairs.update(overrides)
    return ";".join("%s=%s" % kv for kv in pairs.items() if kv[1] is not None)


def scale_changes(old, new):
    """The message's line after the count of a run that replaced the scale
    file `old` with `new` (neither with more than three different lines of
    a PLU code): what changed by PLU code, each code's lines as a set."""
    def codes(data):
        lines = {}
        for line in data.split(b"\r\n"):
            if line:
                lines.setdefault(line[3:7], set()).add(
                    (line[11:32], line[36:44]))
        return lines
    before, after = codes(old), codes(new)
    prices = names = 0
    for code in before.keys() & after.keys():
        if before[code] == after[code]:
            continue
        name = {n for n, _ in before[code]} != {n for n, _ in after[code]}
        price = {p for _, p in before[code]} != {p for _, p in after[code]}
        if len(before[code]) > 1 or len(after[code]) > 1:
            price = price or not name
        prices += price
        names += name
    parts = [(prices, "%d ürünün fiyatı değişti"),
             (names, "%d ürünün adı değişti"),
             (len(after.keys() - before.keys()), "%d yeni PLU"),
             (len(before.keys() - after.keys()), "%d PLU çıkarıldı")]
    told = [text % n for n, text in parts if n]
    if not told:
        return "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok."
    return "Önceki terazi dosyasına göre: %s." % ", ".join(told)


class ServerModeTestBase(unittest.TestCase):
    """Each test gets its own prefix with a settings file and old output
    files, and a TDS server of its own."""

    # The Windows build under Wine: the completion message is a message box,
    # not standard output.
    wine = False

    def setUp(self):
        self.program = os.environ["TERAZI_AKTAR"]
        self.new_prefix()

    def new_prefix(self):
        """A fresh prefix holding the old output files, and no server yet."""
        self.prefix = self.make_prefix()
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.aktar = os.path.join(self.drive_c, "aktar")
        os.makedirs(self.aktar, exist_ok=True)
        self.write(SCALE_FILE, OLD_SCALE)
        self.write(PLU_FILE, OLD_PLU)
        self.server = None

    def make_prefix(self):
        prefix = tempfile.mkdtemp(prefix="terazi-sqlserver-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        return prefix

    def write(self, name, data):
        with open(os.path.join(self.aktar, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.aktar, name), "rb") as f:
            return f.read()

    def start_server(self, scen):
        self.server = tds_server.TdsServer(scen).start()
        self.addCleanup(self.server.stop)
        return self.server

    def connection_text(self, **overrides):
        return connection_text(self.server.port, **overrides)

    def settings_path(self):
        return os.path.join(self.drive_c, "LumPOS-Restaurant", "Lumuser",
                            "LumSettings.txt")

    def write_settings(self, connection_text):
        os.makedirs(os.path.dirname(self.settings_path()), exist_ok=True)
        with open(self.settings_path(),
                  "w",
                  encoding="utf-8",
                  newline="\r\n") as f:
            f.write(settings_text(connection_text))

    def run_program(self, connection_text, timeout=60):
        self.write_settings(connection_text)
        return self.run_as_it_stands(timeout)

    def run_as_it_stands(self, timeout=60):
        """Runs the program on the settings file as it stands."""
        env = self.environment()
        # The scale file the run replaces, which its message compares with.
        path = os.path.join(self.aktar, SCALE_FILE)
        self.scale_before = (self.read(SCALE_FILE) if os.path.isfile(path)
                             else None)
        start = time.monotonic()
        try:
            proc = subprocess.run(self.command(),
                                  env=env,
                                  stdin=subprocess.DEVNULL,
                                  capture_output=True,
                                  timeout=timeout,
                                  check=False)
        except subprocess.TimeoutExpired:
            self.fail("the run did not end within %d s; the server saw %r" %
                      (timeout, self.server.events if self.server else []))
        self.elapsed = time.monotonic() - start
        self.stdout = proc.stdout.decode("utf-8", errors="replace")
        self.stderr = proc.stderr.decode("utf-8", errors="replace")
        self.output = proc.stdout + proc.stderr
        return proc.returncode

    def environment(self):
        env = dict(os.environ, WINEPREFIX=self.prefix)
        env.pop("TDSDUMP", None)
        return env

    def command(self):
        return [self.program]

    def describe(self):
        return "stdout: %r\nstderr: %r\nserver saw: %r" % (
            self.stdout, self.stderr, self.server.events if self.server else [])

    def assert_password_not_shown(self, password=PASSWORD):
        for text in [password] + password.split(";"):
            self.assertNotIn(text.encode("utf-8"), self.output, self.describe())

    def assert_failed_keeping_files(self, rc, message):
        self.assertEqual(rc, 1, self.describe())
        self.assertIn(message, self.stderr, self.describe())
        self.assertNotIn(DONE_MESSAGE, self.stdout, self.describe())
        self.assertEqual(self.read(SCALE_FILE), OLD_SCALE)
        self.assertEqual(self.read(PLU_FILE), OLD_PLU)
        self.assertEqual(sorted(os.listdir(self.aktar)), [PLU_FILE, SCALE_FILE],
                         "a temporary file was left behind")
        self.assert_password_not_shown()

    def assert_exported(self, rc, rows, left_out=""):
        """Exit 0, the completion message followed by `left_out`, and the
        files of `rows`."""
        self.assertEqual(rc, 0, self.describe())
        scale, plu = expected_files(rows)
        if not self.wine:
            # Then the count: the scale file's items, and the rows whose
            # barcode is not 4 characters long.
            items = sum(1 for line in scale.split(b"\r\n") if line)
            others = sum(1 for values, _, _ in rows
                         if values[3] is not None and len(values[3]) != 4)
            count = "\nTerazi dosyasına %d ürün yazıldı" % items
            if others:
                count += ("; barkodu 4 karakter olmayan %d ürün aktarılmadı"
                          % others)
            # Then what changed against the old scale file.
            changes = ("" if self.scale_before is None else
                       scale_changes(self.scale_before, scale))
            count += "." + ("\n" + changes if changes else "")
            # The lists follow the line that names the report file, which
            # also lists the changes.
            report = ("\n\nListelerin tamamı: C:\\aktar\\Aktarım raporu.txt"
                      if left_out or changes.startswith("Önceki terazi")
                      else "")
            self.assertEqual(self.stdout,
                             DONE_MESSAGE + count + report + left_out +
                             "\n", self.describe())
        self.assertEqual(self.read(SCALE_FILE), scale, self.describe())
        self.assertEqual(self.read(PLU_FILE), plu, self.describe())
        self.assert_password_not_shown()


class SettingsSavedWhileReadMixin:
    """Runs that read the settings file while another program saves it."""

    RUNS = 20

    def start_rewriter(self):
        """A second process that rewrites the settings file in place, over
        and over, half-written for 50 ms each time (settings_rewriter.py)."""
        return self.start_settings_rewriter(self, self.settings_path())

    @staticmethod
    def start_settings_rewriter(test, path, *mode):
        """settings_rewriter.py saving the settings file at `path` over and
        over, each save's gap 50 ms, in `mode` (in place by default), ended
        by `test`'s cleanup or the stop function returned with it."""
        proc = subprocess.Popen(
            [sys.executable, "-B",
             os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "settings_rewriter.py"), path, "50", *mode],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

        def stop():
            if proc.poll() is None:
                proc.stdin.close()
                proc.wait(timeout=10)
        test.addCleanup(proc.stdout.close)
        test.addCleanup(stop)
        return proc, stop

    @staticmethod
    def wait_for_half(proc):
        """Returns as the rewriter has just left the file half-written: the
        lines it printed during the last run are passed over."""
        while True:
            line = proc.stdout.readline().split()
            if not line:
                raise AssertionError("the rewriter ended")
            if line[0] == "half" and time.monotonic() - float(line[1]) < 0.01:
                return

    def test_settings_rewritten_in_place_while_read(self):
        """Every run reads the settings whole and exports from the server,
        never from the local database, while they are rewritten in place."""
        server = self.start_server(scenario(DECIMAL_ROWS))
        self.write_settings(self.connection_text())
        proc, stop = self.start_rewriter()
        for run in range(self.RUNS):
            self.write(SCALE_FILE, OLD_SCALE)
            self.write(PLU_FILE, OLD_PLU)
            # A Linux run reads the file within milliseconds of its start:
            # started as the file stands half-written, it meets the save.
            # Under Wine the start takes longer, and the runs meet the
            # rewriter wherever it is.
            self.wait_for_half(proc)
            rc = self.run_as_it_stands(timeout=120)
            with self.subTest(run=run):
                self.assert_exported(rc, DECIMAL_ROWS, DECIMAL_LEFT_OUT)
                self.assertNotIn("Ayar dosyası", self.stdout + self.stderr)
        stop()
        saves = proc.stdout.read().split()
        self.assertEqual(saves[-2], "saves", saves[-4:])
        print("%d runs while the settings were saved %s times" %
              (self.RUNS, saves[-1]))
        self.assertEqual(len(server.of_kind("login")), self.RUNS)


class WaitsMixin:
    """Runs whose server stops answering."""

    def test_server_stops_mid_rows(self):
        """The server sends three rows and then nothing more, not even the
        answer to the driver's cancel. The driver sends its cancel when the
        query timeout runs out and would then wait as long again for the
        answer; the run ends before that second wait does, telling which
        wait ran out, its old files whole. The next run removes any new
        files this one left and writes both files."""
        server = self.start_server(
            scenario(DECIMAL_ROWS, batch="stop", stop_after_rows=3))
        rc = self.run_program(self.connection_text(), timeout=150)
        print("the run that the server left mid-rows took %.1f s" %
              self.elapsed)
        self.assertEqual(rc, 1, self.describe())
        self.assertEqual(len(server.of_kind("stopped")), 1, self.describe())
        cancels = [e for e in server.of_kind("ignored")
                   if e["packet_type"] == tds_server.PKT_ATTENTION]
        self.assertTrue(cancels, "the run ended before the driver's own "
                        "timeout: %s" % self.describe())
        self.assertLess(self.elapsed, 2 * QUERY_TIMEOUT,
                        "the run waited out the cancel's second wait")
        if not self.wine:
            self.assertIn(QUERY_FAILED + "\n" + ROWS_WAIT_RAN_OUT,
                          self.stderr)
        self.assertNotIn(DONE_MESSAGE, self.stdout, self.describe())
        self.assertEqual(self.read(SCALE_FILE), OLD_SCALE)
        self.assertEqual(self.read(PLU_FILE), OLD_PLU)
        left = set(os.listdir(self.aktar)) - {SCALE_FILE, PLU_FILE}
        if self.wine:
            # The driver's connection is the host's, out of the program's
            # reach: the watchdog ends the process, leaving its new files.
            self.assertLessEqual(left, TEMPORARY_FILES)
        else:
            # The connection was given up under the driver: the run ended
            # as after any failure of the query, its new files removed.
            self.assertEqual(left, set(), "new files were left")
        self.assert_password_not_shown()

        self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(self.connection_text(), timeout=120)
        self.assert_exported(rc, DECIMAL_ROWS, DECIMAL_LEFT_OUT)
        # Those rows leave some out: the report lists them.
        self.assertEqual(sorted(os.listdir(self.aktar)),
                         sorted([PLU_FILE, SCALE_FILE, REPORT_FILE]))

    def test_instance_lookup_ends_within_the_login_timeout(self):
        """A server named with an instance and no port: FreeTDS asks the SQL
        Browser (UDP 1434), which nothing answers here, for 16 s whatever
        the login timeout. The run ends on the login timeout (2 s) and its
        margin instead, telling so, before that lookup gives up."""
        self.start_server(scenario([], login="silent"))
        rc = self.run_program(self.connection_text(
            **{"Data Source": "127.0.0.1\\TERAZI", "Connect Timeout": "2"}),
                              timeout=90)
        print("the instance lookup run took %.1f s" % self.elapsed)
        self.assert_failed_keeping_files(rc, "")
        if not self.wine:
            self.assertIn(CONNECT_FAILED + "\n" + LOGIN_WAIT_RAN_OUT % 2,
                          self.stderr)
        self.assertLess(self.elapsed, 16, self.describe())


class ServerModeTest(WaitsMixin, SettingsSavedWhileReadMixin,
                     ServerModeTestBase):

    def test_progress_line_on_a_terminal(self):
        """A run still working after about a second says so in one line on
        standard error when that is a terminal, naming the server; not when
        it is not (every other test)."""
        import pty
        rows = many_rows(600)
        server = self.start_server(
            scenario(rows, batch="hold", hold_after_rows=300))
        self.write_settings(self.connection_text())
        main, terminal = pty.openpty()
        self.addCleanup(os.close, main)
        proc = subprocess.Popen([self.program], env=self.environment(),
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=terminal)
        os.close(terminal)
        line = b""
        while b"\n" not in line:
            chunk = os.read(main, 1024)
            if not chunk:
                break
            line += chunk
        end = time.monotonic() + 60
        while not server.of_kind("held") and time.monotonic() < end:
            time.sleep(0.05)
        self.assertEqual(len(server.of_kind("held")), 1, server.events)
        self.assertIsNone(proc.poll(), "the run ended while held")
        server.release()
        stdout, _ = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0, stdout)
        self.assertEqual(line.decode("utf-8").rstrip("\r\n"),
                         "Terazi aktarımı sürüyor… Sunucu: 127.0.0.1,%d" %
                         server.port)
        self.assertTrue(stdout.decode("utf-8").startswith(DONE_MESSAGE))

    def test_export_decimal(self):
        """What reaches the server, and the files from DECIMAL(18,2) prices."""
        server = self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(self.connection_text())
        self.assert_exported(rc, DECIMAL_ROWS, DECIMAL_LEFT_OUT)

        logins = server.of_kind("login")
        self.assertEqual(len(logins), 1, self.describe())
        login = logins[0]
        # FreeTDS sends "host,port" with the comma turned into a NUL.
        self.assertEqual(login["servername"].split("\0")[0], "127.0.0.1")
        self.assertEqual(login["database"], DATABASE)
        self.assertEqual(login["username"], USER)
        self.assertEqual(login["password"], PASSWORD)
        self.assertEqual(login["attach_db_file"], "")
        self.assertEqual(login["sspi"], "", "integrated security was asked for")
        self.assertTrue(login["tds_version"].startswith("73"), login)

        # FreeTDS asks for nvarchar(max) values cut to 4096 bytes first.
        batches = server.of_kind("batch")
        self.assertEqual([b["text"] for b in batches], [TEXTSIZE_BATCH, QUERY],
                         self.describe())
        self.assertEqual(bytes.fromhex(batches[1]["utf16le"]),
                         QUERY.encode("utf-16-le"))
        self.assertEqual(server.of_kind("unexpected"), [])

    def test_export_other_price_types(self):
        """DECIMAL(18,3) and MONEY prices: rounding and the type's extremes."""
        decimal3 = dict(name="Price", type="decimal", precision=18, scale=3)
        cases = [
            ("decimal(18,3)", DECIMAL3_ROWS, decimal3, DECIMAL3_LEFT_OUT),
            ("money", MONEY_ROWS, dict(name="Price", type="money"),
             MONEY_LEFT_OUT),
            ("no rows", [], DECIMAL_PRICE, ""),
        ]
        for name, rows, price, left_out in cases:
            with self.subTest(name):
                self.new_prefix()
                self.start_server(scenario(rows, price))
                rc = self.run_program(self.connection_text())
                self.assert_exported(rc, rows, left_out)

    def test_export_many_rows(self):
        """Rows beyond one fetch's worth, from a name column whose values fit
        the program's buffers (read 256 rows a fetch), from one whose
        declared size does not and from nvarchar(max) name and barcode
        columns (declared size 0, values in PLP chunks; read value by
        value), with names longer than any buffer."""
        long_name = "Uzun İsim " * 410
        cases = [(100, 50, many_rows(600)),
                 (4500, 50, many_rows(600, long_name)),
                 ("max", "max", many_rows(600, long_name)),
                 ("max", "max", DECIMAL_ROWS)]
        for name_length, barcode_length, rows in cases:
            with self.subTest(name_length=name_length, rows=len(rows)):
                self.new_prefix()
                self.start_server(
                    scenario(rows,
                             name_length=name_length,
                             barcode_length=barcode_length))
                rc = self.run_program(self.connection_text())
                self.assert_exported(
                    rc, rows, DECIMAL_LEFT_OUT if rows is DECIMAL_ROWS else "")

    def test_huge_values(self):
        """A 20,000,000-character name and a 5,000,000-character barcode in
        nvarchar(max) columns among normal rows: the same files and message
        as for the whole values, in a bounded time (the benchmark shows the
        time and memory)."""
        rows, left_out = huge_rows()
        self.start_server(
            scenario(rows, name_length="max", barcode_length="max"))
        rc = self.run_program(self.connection_text(), timeout=30)
        print("huge values: the run took %.1f s" % self.elapsed)
        self.assert_exported(rc, rows, left_out)

    def test_attach_file_reaches_login(self):
        """An Initial File Name becomes the login's attach-file field."""
        mdf = "C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf"
        server = self.start_server(scenario(DECIMAL_ROWS[:1]))
        rc = self.run_program(
            self.connection_text(**{"Initial File Name": mdf}))
        self.assert_exported(rc, DECIMAL_ROWS[:1])
        self.assertEqual(server.of_kind("login")[0]["attach_db_file"], mdf)

    def test_password_needing_quotes(self):
        """A password holding ';' is quoted in the settings (OLE DB) and
        braced for the driver; it reaches the server whole."""
        password = "Gizli;Şifre&1 "
        server = self.start_server(
            scenario(DECIMAL_ROWS[:1], users={USER: password}))
        rc = self.run_program(self.connection_text(Password='"%s"' % password))
        self.assertEqual(rc, 0, self.describe())
        self.assertEqual(server.of_kind("login")[0]["password"], password)
        self.assert_password_not_shown(password)

    def server_named(self, port=None):
        """The server as a refusal names it."""
        return "SQL Server 127.0.0.1 (bağlantı noktası %d)" % (
            self.server.port if port is None else port)

    def assert_refused(self, rc, headline, refusal, driver_words):
        """The headline, the refusal in Turkish on the next line, then the
        driver's own words; the old files whole."""
        self.assert_failed_keeping_files(rc, headline)
        lines = self.stderr.split("\n")
        self.assertEqual(lines[:2], [headline, refusal], self.describe())
        self.assertTrue(lines[2].startswith("Sürücü: "), self.describe())
        self.assertIn(driver_words, lines[2], self.describe())

    def test_encryption_asked_is_never_dropped(self):
        """Mandatory, the OLE DB Driver 19's default, reaches FreeTDS as
        Encryption=require: the client asks to encrypt, and a server that
        cannot (this one) is given no login."""
        self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(
            self.connection_text(**{"Use Encryption for Data": "Mandatory"}))
        self.assert_failed_keeping_files(rc, CONNECT_FAILED)
        prelogins = self.server.of_kind("prelogin")
        self.assertTrue(prelogins, self.describe())
        self.assertEqual(prelogins[0]["encryption"], 1)  # ENCRYPT_ON
        self.assertEqual(self.server.of_kind("login"), [], self.describe())

    def test_strict_encryption_is_refused_before_connecting(self):
        """FreeTDS 1.3, held to TDS 7.3, cannot encrypt Strict (TDS 8.0): the
        run is refused with what to install, and the server never hears of
        it."""
        self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(
            self.connection_text(**{"Use Encryption for Data": "Strict"}))
        self.assert_failed_keeping_files(rc, CONNECT_FAILED)
        self.assertEqual(
            self.stderr.split("\n")[:2],
            [CONNECT_FAILED,
             "Ayarlardaki şifreleme (Strict) FreeTDS ile yapılamaz; ODBC "
             "Driver 18 for SQL Server kurun (Strict için sunucu da TDS "
             "8.0'ı desteklemeli)"], self.describe())
        self.assertEqual(self.server.of_kind("prelogin"), [], self.describe())

    def test_login_refused(self):
        """SQL Server's 18456: the user name or password is wrong."""
        self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(self.connection_text(Password="yanlis"))
        self.assert_refused(
            rc, CONNECT_FAILED,
            self.server_named() + ' girişi reddetti: kullanıcı adı "kasa" '
            "ya da parolası yanlış.", "Login failed for user 'kasa'")
        self.assertNotIn(b"yanlis", self.output)
        self.assertEqual(self.server.of_kind("batch"), [])

    def test_unknown_database(self):
        """4060 and then 18456: the database decides."""
        self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(
            self.connection_text(**{"Initial Catalog": "Yok Şube"}))
        self.assert_refused(
            rc, CONNECT_FAILED,
            self.server_named() + ' "Yok Şube" veritabanını açamadı: yok '
            "ya da bu girişin izni yok.",
            'Cannot open database "Yok Şube"')
        self.assertIn("Login failed for user 'kasa'", self.stderr)

    def test_connection_refused(self):
        """Nothing listens on the port: a socket bound to it and never
        listening refuses every connection."""
        closed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(closed.close)
        closed.bind(("127.0.0.1", 0))
        port = closed.getsockname()[1]
        rc = self.run_program(connection_text(port))
        self.assert_refused(
            rc, CONNECT_FAILED,
            self.server_named(port) + " bulunamadı ya da bağlantıyı "
            "reddetti.", "Adaptive Server is unavailable")

    def test_attach_refused(self):
        """SQL Server cannot attach the file the settings name (5120, 1832,
        then 18456): the file decides, named as the settings give it."""
        mdf = "C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf"
        self.start_server(scenario(DECIMAL_ROWS, login_errors=[
            [5120, 'Unable to open the physical file "%s". Operating system '
             'error 5: "5(Access is denied.)".' % mdf],
            [1832, "Could not attach file '%s' as database 'Lum POS'." % mdf],
            [18456, "Login failed for user 'kasa'."]]))
        rc = self.run_program(
            self.connection_text(**{"Initial File Name": mdf}))
        self.assert_refused(
            rc, CONNECT_FAILED,
            "Veritabanı dosyası %s %s sunucusuna eklenemedi (attach)." %
            (mdf, self.server_named()), "Could not attach file")

    def test_deadlock_victim(self):
        """SQL Server ends the product query as a deadlock's victim (1205):
        run again."""
        self.start_server(scenario(DECIMAL_ROWS, query_error=[
            1205, "Transaction (Process ID 53) was deadlocked on lock "
            "resources with another process and has been chosen as the "
            "deadlock victim. Rerun the transaction."]))
        rc = self.run_program(self.connection_text())
        self.assert_refused(
            rc, QUERY_FAILED,
            "SQL Server ürün sorgusunu kilitlenme (deadlock) yüzünden "
            "durdurdu: aktarımı yeniden çalıştırın.", "deadlock victim")

    def test_query_refused(self):
        """A database without the POS tables: SQL Server's error 208."""
        server = self.start_server(scenario(DECIMAL_ROWS, queries=[]))
        rc = self.run_program(self.connection_text())
        self.assert_failed_keeping_files(rc, QUERY_FAILED)
        self.assertIn("Invalid object name 'dbo.MenuItemPrices'.", self.stderr)
        self.assertEqual(len(query_batches(server)), 1, self.describe())

    def test_silent_server(self):
        """The server takes the connection and never answers: the run ends
    after the login timeout."""
        server = self.start_server(scenario([], login="silent"))
        rc = self.run_program(self.connection_text(**{"Connect Timeout": "2"}),
                              timeout=30)
        self.assert_refused(
            rc, CONNECT_FAILED,
            self.server_named() + " girişe 2 saniyede yanıt vermedi.",
            "Timeout expired")
        self.assertGreaterEqual(len(server.of_kind("connect")), 1)
        self.assertLess(self.elapsed, 12, "the login timeout was not kept")

    def test_connect_timeout_zero_still_ends(self):
        """Connect Timeout=0, which OLE DB reads as no limit, waits the
        default 15 s for a silent server: the run ends, never hangs."""
        server = self.start_server(scenario([], login="silent"))
        rc = self.run_program(self.connection_text(**{"Connect Timeout": "0"}),
                              timeout=90)
        self.assert_failed_keeping_files(rc, CONNECT_FAILED)
        self.assertGreaterEqual(len(server.of_kind("connect")), 1)
        # The login waited for the server (not refused at once).
        self.assertGreater(self.elapsed, 10, self.describe())

    def test_query_never_answered(self):
        """The server logs in, then never answers the query, as when it is
        blocked by a lock: the run ends on a query timeout, not never."""
        server = self.start_server(scenario(DECIMAL_ROWS, batch="stall"))
        rc = self.run_program(self.connection_text(**{"Connect Timeout": "2"}),
                              timeout=75)
        self.assert_refused(
            rc, QUERY_FAILED,
            self.server_named() + " ürün sorgusuna 30 saniyede yanıt vermedi "
            "(tablolar kilitli olabilir).",
            "Timeout expired")
        self.assertEqual(len(query_batches(server)), 1, self.describe())

    def test_connection_dropped_in_rows(self):
        """The connection ends after three rows and half a fourth."""
        server = self.start_server(
            scenario(DECIMAL_ROWS, batch="drop", drop_after_rows=3))
        rc = self.run_program(self.connection_text())
        self.assert_refused(
            rc, QUERY_FAILED,
            self.server_named() + " ile bağlantı ürünler okunurken koptu.",
            "Unexpected EOF from the server")
        self.assertEqual(len(server.of_kind("dropped")), 1, self.describe())


class WineServerModeTest(WaitsMixin, SettingsSavedWhileReadMixin,
                         ServerModeTestBase):
    """The Windows build under Wine, on a Turkish system (ANSI code page
    1254). Wine's odbc32 hands the calls to the host's unixODBC, where a
    driver named "SQL Server", the one the program falls back to, is FreeTDS
    speaking TDS 7.3 (TDSVER: a connection string without a DSN does not
    read freetds.conf's [global]). No display: the message box returns at
    once.

    Environment (set by the build): TERAZI_WINE, the Wine loader for the
    program's architecture, and TERAZI_WINEARCH (win64 or win32). Each test
    boots a prefix of its own, unless TERAZI_WINE_RUN_PREFIX is 1: then the
    tests use the prefix of the run (WINEPREFIX, its server running), one
    at a time, as the 32-bit build does: under an emulated CPU a new prefix
    takes from 12 s to minutes."""

    wine = True

    def make_prefix(self):
        self.odbc_ini = tempfile.mkdtemp(prefix="terazi-odbc-")
        self.addCleanup(shutil.rmtree, self.odbc_ini, ignore_errors=True)
        write_sql_server_driver(self.odbc_ini)
        if os.environ.get("TERAZI_WINE_RUN_PREFIX") == "1":
            self.prefix = os.environ["WINEPREFIX"]
            for folder in ("aktar", "LumPOS-Restaurant"):
                path = os.path.join(self.prefix, "drive_c", folder)
                shutil.rmtree(path, ignore_errors=True)
                self.addCleanup(shutil.rmtree, path, ignore_errors=True)
            return self.prefix
        self.prefix = super().make_prefix()
        env = self.environment()
        subprocess.run([self.loader(), "wineboot", "-i"],
                       env=env,
                       capture_output=True,
                       timeout=120,
                       check=True)
        self.addCleanup(subprocess.run, ["wineserver", "-k"],
                        env=env,
                        capture_output=True,
                        timeout=30,
                        check=False)
        return self.prefix

    @staticmethod
    def loader():
        return os.environ.get("TERAZI_WINE", "wine")

    def environment(self):
        env = super().environment()
        env.pop("DISPLAY", None)
        env.update(WINEARCH=os.environ.get("TERAZI_WINEARCH", "win64"),
                   WINEDEBUG="-all",
                   LC_ALL="tr_TR.UTF-8",
                   **wine_environment(self.odbc_ini))
        env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        return env

    def command(self):
        return [self.loader(), self.program]

    def start_saver(self, *mode):
        """The saver program (settings_saver.cpp) saving the settings file
        over and over in `mode`, under Wine; returns it and a function that
        stops it."""
        saver = os.environ.get("TERAZI_SETTINGS_SAVER")
        if not saver:
            self.skipTest("TERAZI_SETTINGS_SAVER (the saver program) not set")
        stop_file = os.path.join(self.drive_c, "saver.stop")
        proc = subprocess.Popen(
            [self.loader(), saver,
             "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt",
             "C:\\saver.stop"] + list(mode),
            env=self.environment(), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, text=True)

        def stop():
            if proc.poll() is None:
                with open(stop_file, "w"):
                    pass
                proc.wait(timeout=60)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(stop)
        self.assertEqual(proc.stdout.readline().strip(), "saving")
        return proc, stop

    def test_settings_deleted_and_renamed_while_read(self):
        """A POS that saves its settings by deleting the file and renaming a
        new one into place 50 ms later, over and over, while runs read
        them: every run looks for the missing file again and exports from
        the server, never in local mode."""
        server = self.start_server(scenario(DECIMAL_ROWS))
        self.write_settings(self.connection_text())
        proc, stop = self.start_saver("delete-rename")
        for run in range(self.RUNS):
            self.write(SCALE_FILE, OLD_SCALE)
            self.write(PLU_FILE, OLD_PLU)
            rc = self.run_as_it_stands(timeout=120)
            with self.subTest(run=run):
                self.assert_exported(rc, DECIMAL_ROWS)
        stop()
        report = proc.stdout.read()
        print("%d runs while the saver deleted and renamed: %s" %
              (self.RUNS, report.strip()))
        self.assertTrue(report.startswith("saves "), report)
        self.assertNotIn("failed", report)
        self.assertEqual(proc.returncode, 0, report)
        self.assertEqual(len(server.of_kind("login")), self.RUNS)

    def test_settings_saved_by_replace_file_while_read(self):
        """A POS that saves its settings with ReplaceFileW, over and over,
        while runs read them: no save fails (ReplaceFileW opens the file it
        replaces for deletion, which the reader shares), and every run ends,
        its files whole. Wine's ReplaceFileW moves the replaced file aside
        before it renames the new one into place, so for a moment no file
        stands there: a run looks for it again, and would take local mode,
        which fails here, only if it stayed missing for about a second; on
        Windows the file keeps its name throughout."""
        server = self.start_server(scenario(DECIMAL_ROWS))
        self.write_settings(self.connection_text())
        proc, stop = self.start_saver()
        runs = self.RUNS // 2
        exported = 0
        for run in range(runs):
            self.write(SCALE_FILE, OLD_SCALE)
            self.write(PLU_FILE, OLD_PLU)
            logins = len(server.of_kind("login"))
            rc = self.run_as_it_stands(timeout=120)
            with self.subTest(run=run):
                if len(server.of_kind("login")) > logins:
                    self.assert_exported(rc, DECIMAL_ROWS)
                    exported += 1
                else:
                    self.assert_failed_keeping_files(rc, "")
        stop()
        report = proc.stdout.read()
        print("%d runs while the saver saved, %d from the server: %s" %
              (runs, exported, report.strip()))
        self.assertTrue(report.startswith("saves "), report)
        self.assertGreater(int(report.split()[1]), 0, report)
        self.assertNotIn("failed", report)
        self.assertEqual(proc.returncode, 0, report)
        self.assertGreater(exported, 0)

    def test_huge_values(self):
        rows, _ = huge_rows()
        self.start_server(
            scenario(rows, name_length="max", barcode_length="max"))
        rc = self.run_program(self.connection_text(), timeout=120)
        print("huge values under Wine: the run took %.1f s" % self.elapsed)
        self.assert_exported(rc, rows)

    def test_export_decimal(self):
        server = self.start_server(scenario(DECIMAL_ROWS))
        rc = self.run_program(self.connection_text(), timeout=120)
        self.assert_exported(rc, DECIMAL_ROWS)
        login = server.of_kind("login")[0]
        self.assertEqual(login["database"], DATABASE)
        self.assertEqual(login["username"], USER)
        self.assertEqual(login["password"], PASSWORD)
        batches = server.of_kind("batch")
        self.assertEqual(len(batches), 1, self.describe())
        self.assertEqual(bytes.fromhex(batches[0]["utf16le"]),
                         QUERY.encode("utf-16-le"))


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        case_list.print_cases(sys.modules[__name__])
    else:
        case_list.run(sys.argv)
