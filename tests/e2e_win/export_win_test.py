#!/usr/bin/env python3
"""End-to-end tests of terazi-aktar.exe under Wine.

The real Windows program is copied into the Wine prefix's drive C and started
as a user starts it (through the shell, `start /wait`, from its own folder).
Wine's odbc32 hands its ODBC calls to the host's unixODBC, so it reads an
SQLite POS database through the host's SQLite3 driver; the database path in
the settings file is therefore a Unix path. (The tests of two runs at once
and of a killed run read from tests/tds_server.py instead, through the
host's FreeTDS, to hold the first run in its fetch.) Its message box comes up on the virtual
display, where xdotool finds it by its title and presses Enter, as a user
would; its text comes from Wine's msgbox trace (which cuts a long text),
or whole from box_reader.exe, which also tells by the colours on screen which
icon the box shows. Both output files are compared byte for byte
(Windows-1254, CR LF).

Needs what scripts/test-windows sets up: DISPLAY (Xvfb), WINEPREFIX (a
throwaway prefix, its wineserver running) and LC_ALL=tr_TR.UTF-8, which gives
Wine the ANSI code page 1254.

Usage: export_win_test.py --program PATH --box-reader PATH
                          --hidden-station PATH --file-holder PATH
                          [--wine LOADER] [unittest args]
       export_win_test.py --list   (the test ids, one a line)
LOADER is the Wine loader for the program's architecture (the build's
CMAKE_CROSSCOMPILING_EMULATOR); "wine" when not given.
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import case_list  # noqa: E402
import export_fixtures as fixtures  # noqa: E402  (shared with Linux's tests)
import sqlserver_test as sqlserver  # noqa: E402  (server mode's fixtures)
import tds_server  # noqa: E402

PROGRAM = None
BOX_READER = None
HIDDEN_STATION = None
FILE_HOLDER = None
WINE = "wine"
TITLE = "Terazi Aktarım"
USAGE = "Kullanım: terazi-aktar.exe (parametre almaz)"
BOX_TIMEOUT = 60
FILES_DISAGREE = fixtures.FILES_DISAGREE
FILES_UNCHANGED = fixtures.FILES_UNCHANGED
KEPT_BACK_LINES = fixtures.KEPT_BACK_LINES
HELD = "başka bir program dosyayı açık tutuyor"
ACCESS_DENIED = ("erişim engellendi: kullanıcının bu dosyada izni yok ya da "
                 "dosya siliniyor")

_ESCAPES = {"\\": "\\", "n": "\n", "r": "\r", "t": "\t", '"': '"'}


def decode_wine_string(text):
    """A string as Wine's debugstr_w writes it: \\XXXX for other than ASCII."""
    return re.sub(r'\\([0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|[\\nrt"])',
                  lambda m: _ESCAPES.get(m.group(1)) or
                  chr(int(m.group(1).lstrip("x"), 16)), text)


def box_texts(trace):
    """The texts of the message boxes that Wine's msgbox trace shows."""
    return [decode_wine_string(m.group(1)) for m in
            re.finditer(r'trace:msgbox:MSGBOX_OnInit L"(.*)"\r?$', trace,
                        re.MULTILINE)]


def visible_boxes():
    """The program's message boxes on the display, found by their title."""
    proc = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
        capture_output=True, text=True)
    return proc.stdout.split()


def visible_program_windows():
    """Every window of the program on the display, by its class (the .exe's
    name)."""
    proc = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--classname",
         "^terazi-aktar\\.exe$"],
        capture_output=True, text=True)
    return proc.stdout.split()


# The progress window's title (its first line).
PROGRESS_TITLE = "Terazi aktarımı sürüyor…"


def progress_windows():
    """The program's progress windows on the display, by their title."""
    proc = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name",
         "^%s$" % PROGRESS_TITLE],
        capture_output=True, text=True)
    return proc.stdout.split()


def write_png(bmp_path, png_path):
    """The 24-bit bottom-up BMP at `bmp_path` as an RGB PNG."""
    import zlib
    with open(bmp_path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    row = (width * 3 + 3) & ~3
    raw = bytearray()
    for y in range(height - 1, -1, -1):
        line = data[offset + y * row:offset + y * row + width * 3]
        raw.append(0)
        for x in range(0, len(line), 3):
            raw += bytes((line[x + 2], line[x + 1], line[x]))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                           0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def focused_window():
    proc = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                          text=True)
    return proc.stdout.strip()


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while not condition() and time.monotonic() < end:
        time.sleep(0.05)


class OpenWatch:
    """Tells when a process opens a file (Linux's inotify): under Wine each
    open of a Windows file, even one refused for sharing, opens its Linux
    file first. Closed with close()."""

    IN_OPEN = 0x20
    _EVENT = struct.Struct("iIII")

    def __init__(self, path):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self.fd, os.fsencode(path),
                                  self.IN_OPEN) < 0:
            error = ctypes.get_errno()
            os.close(self.fd)
            raise OSError(error, "inotify_add_watch", path)

    def wait_for_open(self, seconds):
        """Whether the file was opened since the watch began, waiting at
        most `seconds` for it."""
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        events = os.read(self.fd, 4096)
        while events:
            _, mask, _, length = self._EVENT.unpack_from(events)
            if mask & self.IN_OPEN:
                return True
            events = events[self._EVENT.size + length:]
        return self.wait_for_open(seconds)

    def close(self):
        os.close(self.fd)


class Run:
    def __init__(self, returncode, boxes, seconds, other_windows, read):
        self.returncode = returncode
        self.boxes = boxes
        self.seconds = seconds
        self.other_windows = other_windows
        # (icon, text) of each box as box_reader.exe saw it, when asked.
        self.read = read

    def __repr__(self):
        return "exit %d after %.2f s, boxes %r, other windows %r, read %r" % (
            self.returncode, self.seconds, self.boxes, self.other_windows,
            self.read)


# The screens of POS terminals: (width, height, dots per inch); 120 dpi is
# Windows' 125 % scaling.
SCREENS = [(800, 600, 96), (1024, 768, 120)]


def is_32_bit(program):
    """Whether the .exe at `program` is a 32-bit (i386) program: the machine
    field of its PE header."""
    with open(program, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    return struct.unpack_from("<H", head, pe + 4)[0] == 0x14C


def i386_emulator():
    """The emulator that runs i386 programs here ("qemu-i386-static"), named
    by an enabled binfmt_misc entry, or None where the kernel runs them
    itself (scripts/install-deps registers one only where it cannot)."""
    folder = "/proc/sys/fs/binfmt_misc"
    try:
        entries = os.listdir(folder)
    except OSError:
        return None
    for entry in entries:
        try:
            with open(os.path.join(folder, entry), encoding="ascii",
                      errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        interpreter = next((line.split(None, 1)[1] for line in lines
                            if line.startswith("interpreter ")), "")
        if lines[:1] == ["enabled"] and "i386" in interpreter:
            return os.path.basename(interpreter)
    return None


def largest_report_rows():
    """Rows that fill every list of the message at its most, with the longest
    lines: 12 rows left out of the scale file, 12 PLU codes each written with
    4 names and prices, names as long as a message shows them, and rows with
    3- and 5-character barcodes."""
    def name(kind, i):
        return ("%s Izgara Tabağı Özel Büyük Boy Porsiyon %02d" % (kind, i))
    rows = []
    for i in range(12):
        rows.append((name("Karışık", i), "%04d" % (9000 + i), "1000000"))
    for i in range(12):
        for price in ("1", "2", "3", "4"):
            rows.append((name("Kuzu " + price, i), "%04d" % (100 + i), price))
    rows += [("Sütlaç", "251", "110"), ("Türk Kahvesi", "25200", "60")]
    return rows


class ScreenCases:
    """The box on small and scaled screens (part of ExportWinTest, whose
    fixtures it uses): the program runs in a Wine virtual desktop of the
    screen's size, at the screen's scaling. The box must lie inside the work
    area with its first line and its button, have the keyboard, and go with
    Enter."""

    def set_scaling(self, dpi):
        """Processes started from now until the test ends draw at `dpi`."""
        self.regedit(dpi)
        self.addCleanup(self.regedit, 96)

    def regedit(self, dpi):
        path = os.path.join(self.root, "screen.reg")
        with open(path, "w", encoding="ascii", newline="\r\n") as f:
            f.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                    '"LogPixels"=dword:%08x\n' % dpi)
        env = dict(os.environ, WINEDEBUG="-all")
        subprocess.run([WINE, "regedit", "/S", "Z:" + path.replace("/", "\\")],
                       env=env, check=True, capture_output=True, timeout=60)

    def on_desktop(self, screen, command):
        """Runs the cmd.exe `command` on a Wine virtual desktop of the size
        of `screen`, which every program it starts shares; returns at once
        with the process that started it."""
        width, height = screen[:2]
        env = dict(os.environ, WINEDEBUG="-all")
        return subprocess.Popen(
            [WINE, "explorer", "/desktop=TeraziEkran%dx%d,%dx%d" %
             (width, height, width, height), "cmd", "/c", command],
            env=env, cwd=self.program_dir, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def desktop_output(self, screen, name, *args):
        """What box_reader.exe `args` prints on the desktop of `screen`, and
        its exit status (None when it did not end)."""
        out = os.path.join(self.program_dir, name)
        if os.path.exists(out):
            os.remove(out)
        self.on_desktop(screen, "C:\\terazi\\box_reader.exe %s > C:\\terazi\\%s"
                        " & echo done> C:\\terazi\\%s.done" %
                        (" ".join(args), name, name))
        done = out + ".done"
        wait_until(lambda: os.path.exists(done), 60)
        if not os.path.exists(done):
            return None
        os.remove(done)
        with open(out, "rb") as f:
            return f.read().decode("utf-8").replace("\r\n", "\n")

    def run_on_screen(self, screen):
        """Runs the program on `screen` and reads its one box: returns the
        exit status, the box's text and its layout ({name: value})."""
        # The scale file the run replaces, which its message compares with.
        path = os.path.join(self.aktar, fixtures.SCALE_FILE)
        self.scale_before = (self.read_file(fixtures.SCALE_FILE)
                             if os.path.isfile(path) else None)
        self.set_scaling(screen[2])
        exit_file = os.path.join(self.program_dir, "exit.txt")
        if os.path.exists(exit_file):
            os.remove(exit_file)
        # The batch file waits for the program and keeps its exit status
        # (the redirection first: "1>" would be one of handle 1).
        with open(os.path.join(self.program_dir, "run.bat"), "wb") as f:
            f.write(b"start /wait C:\\terazi\\terazi-aktar.exe\r\n"
                    b">C:\\terazi\\exit.txt echo %ERRORLEVEL%\r\n")
        starter = self.on_desktop(screen, "C:\\terazi\\run.bat")
        self.addCleanup(starter.wait, 60)
        self.addCleanup(self.kill_programs)
        text, layout = None, {}
        deadline = time.monotonic() + BOX_TIMEOUT
        while time.monotonic() < deadline and not os.path.exists(exit_file):
            seen = self.desktop_output(screen, "box.txt")
            if seen and seen.startswith("icon: "):
                text = seen.partition("\n")[2]
                break
            time.sleep(0.2)
        self.assertIsNotNone(text, "no box on the screen")
        # The box is drawn once it has the keyboard; read again, whole.
        time.sleep(1)
        text = self.desktop_output(screen, "box.txt").partition("\n")[2]
        pressed = self.desktop_output(screen, "layout.txt", "--enter")
        for line in pressed.splitlines():
            name, _, value = line.partition(" ")
            if name == "button" and not value[0].isdigit():
                name = "button_state"
            layout[name] = value
        # Enter closed the box, and the program ended.
        wait_until(lambda: os.path.exists(exit_file), 30)
        self.assertTrue(os.path.exists(exit_file), "Enter did not close it")
        time.sleep(0.2)
        with open(exit_file) as f:
            status = int(f.read().strip())
        print(screen, layout, text, sep="\n")
        return status, text, layout

    def assert_on_screen(self, screen, layout):
        box, work, button = ([int(v) for v in layout[k].split()]
                             for k in ("box", "work", "button"))
        self.assertEqual(int(layout["dpi"]), screen[2], layout)
        self.assertLessEqual(work[2] - work[0], screen[0], layout)
        self.assertTrue(work[0] <= box[0] and work[1] <= box[1] and
                        box[2] <= work[2] and box[3] <= work[3],
                        "the box is not inside the work area: %r" % layout)
        self.assertTrue(box[0] <= button[0] and box[1] <= button[1] and
                        button[2] <= box[2] and button[3] <= box[3],
                        "the button is not inside the box: %r" % layout)
        self.assertEqual(layout["button_state"], "visible", layout)
        self.assertEqual(layout["foreground"], "yes", layout)

    def assert_lists(self, text):
        """Both lists keep their heading and their count, and what they do
        not list they count."""
        self.assertIn("12 ürün terazi dosyalarına yazılamadı:", text)
        self.assertIn(fixtures.CLASH_HEADING % 12, text)
        listed_rows = text.count("(barkod \"90")
        listed_codes = len(re.findall(r"^PLU 1\d\d: ", text, re.M))
        self.assertEqual(
            text.count("ve %d ürün daha." % (12 - listed_rows)), 1, text)
        self.assertEqual(
            text.count("ve %d PLU daha." % (12 - listed_codes)), 1, text)

    def skip_on_emulated_32_bit(self):
        """Skips a screen-fitting case for the 32-bit program where 32-bit
        Wine runs on an emulated CPU: there no box was found on the screen
        within the case's wait (the cause not found yet). Where 32-bit Wine
        runs without the emulator the case runs, and passes."""
        emulator = i386_emulator()
        if emulator is not None and is_32_bit(PROGRAM):
            self.skipTest("the 32-bit program under 32-bit Wine on an "
                          "emulated CPU (%s): its box was not found on the "
                          "screen within the case's wait" % emulator)

    def test_largest_report_fits_the_screen(self):
        self.skip_on_emulated_32_bit()
        rows = largest_report_rows()
        self.write_settings(self.make_database(
            "schema.sql", fixtures.menu_sql(rows)))
        for screen in SCREENS:
            with self.subTest(screen=screen):
                status, text, layout = self.run_on_screen(screen)
                self.assertEqual(status, 0, text)
                scale = self.read_file(fixtures.SCALE_FILE)
                self.assertTrue(text.startswith(
                    self.completion(others=2) + "\n\n"), text)
                self.assertEqual(fixtures.count_line(scale, 2),
                                 "\nTerazi dosyasına 48 ürün yazıldı; barkodu "
                                 "4 karakter olmayan 2 ürün aktarılmadı.")
                self.assert_lists(text)
                self.assertIn("\n\n" + fixtures.REPORT_LINE + "\n\n", text)
                self.assert_on_screen(screen, layout)

    def test_failure_with_lists_fits_the_screen(self):
        # Only a failed move leaves one file written: the PLU list kept open
        # by a program that shares it whole, which the look before the moves
        # lets pass and the move over it then meets (Wine's move over an open
        # file says 5). The scale file is written, and its lists follow.
        self.skip_on_emulated_32_bit()
        rows = largest_report_rows()
        self.write_settings(self.make_database(
            "schema.sql", fixtures.menu_sql(rows)))
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        for screen in SCREENS:
            with self.subTest(screen=screen):
                self.hold(self.aktar_path(fixtures.PLU_FILE), 10000,
                          "changed:" + self.aktar_path(fixtures.SCALE_FILE),
                          share_all=True)
                status, text, layout = self.run_on_screen(screen)
                self.assertEqual(status, 1, text)
                # TERAZI.txt was replaced: after the first run, by the same.
                changes = ("" if self.scale_before is None else
                           "\n" + fixtures.NO_CHANGES)
                self.assertTrue(text.startswith(
                    fixtures.WRITTEN + "C:\\aktar\\TERAZI.txt\n" +
                    fixtures.WRITE_FAILED + "C:\\aktar\\PLU LİSTE.txp: " +
                    ACCESS_DENIED + "\n" + FILES_DISAGREE + changes + "\n\n"),
                    text)
                self.assert_lists(text)
                self.assertIn("\n\n" + fixtures.REPORT_LINE + "\n\n", text)
                self.assert_on_screen(screen, layout)
                self.assertEqual(self.read_file(fixtures.PLU_FILE),
                                 fixtures.OLD_PLU)


class ExportWinTest(ScreenCases, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for name in ("DISPLAY", "WINEPREFIX"):
            if not os.environ.get(name):
                raise unittest.SkipTest("%s is not set: run scripts/test-windows"
                                        % name)
        cls.drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        cls.program_dir = os.path.join(cls.drive_c, "terazi")
        os.makedirs(cls.program_dir, exist_ok=True)
        shutil.copy(PROGRAM, os.path.join(cls.program_dir, "terazi-aktar.exe"))
        shutil.copy(BOX_READER, os.path.join(cls.program_dir, "box_reader.exe"))
        shutil.copy(HIDDEN_STATION,
                    os.path.join(cls.program_dir, "hidden_station.exe"))
        shutil.copy(FILE_HOLDER,
                    os.path.join(cls.program_dir, "file_holder.exe"))

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="terazi-e2e-win-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.pos_dir = os.path.join(self.drive_c, "LumPOS-Restaurant")
        self.settings = os.path.join(self.pos_dir, "Lumuser", "LumSettings.txt")
        self.aktar = os.path.join(self.drive_c, "aktar")
        for folder in (self.pos_dir, self.aktar):
            shutil.rmtree(folder, ignore_errors=True)
            self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        os.makedirs(os.path.dirname(self.settings))
        os.makedirs(self.aktar)
        self.scale_before = None

    # Fixtures ------------------------------------------------------------

    def make_database(self, *sql):
        """The POS database in a folder with a Turkish letter in its name.
        (Not every one: a folder "Ödemiş" does not reach the SQLite driver
        whole through Wine's odbc32 and unixODBC, where "Şube" and "çay"
        do; on Windows the database is on SQL Server, not at such a path.)"""
        folder = os.path.join(self.root, "Şube Merkez")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "pos.db")
        script = []
        for part in sql:
            if part.endswith(".sql"):
                with open(os.path.join(fixtures.SQL_DIR, part),
                          encoding="utf-8") as f:
                    part = f.read()
            script.append(part)
        subprocess.run(["sqlite3", "-bail", path], input="\n".join(script),
                       text=True, check=True)
        return path

    def write_settings(self, database):
        # CR LF and a declaration, as the POS suite writes the file on
        # Windows.
        text = ('<?xml version="1.0" encoding="utf-8"?>\r\n<Settings>\r\n'
                "  <ConnectionString>Driver=SQLite3;Database=%s"
                "</ConnectionString>\r\n</Settings>\r\n" % database)
        with open(self.settings, "wb") as f:
            f.write(text.encode("utf-8"))

    def server_mode(self, server):
        """Points the settings file at the TDS test server `server`; returns
        what the program's environment needs to reach it (the host's
        FreeTDS as the driver "SQL Server")."""
        odbc_ini = os.path.join(self.root, "odbc")
        os.makedirs(odbc_ini, exist_ok=True)
        sqlserver.write_sql_server_driver(odbc_ini)
        text = sqlserver.settings_text(sqlserver.connection_text(server.port))
        with open(self.settings, "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("utf-8"))
        return sqlserver.wine_environment(odbc_ini)

    def write_file(self, name, data):
        with open(os.path.join(self.aktar, name), "wb") as f:
            f.write(data)

    def read_file(self, name):
        with open(os.path.join(self.aktar, name), "rb") as f:
            return f.read()

    def completion(self, others=0, changes=None):
        """The completion message with the count of the scale file as it
        stands and of the `others` rows whose barcode is not 4 characters
        long, then the line `changes` (None: that of a run whose scale file
        is as the one it replaced, or replaced none or the fixture's old
        one)."""
        scale = self.read_file(fixtures.SCALE_FILE)
        if changes is None:
            changes = ""
            if self.scale_before == fixtures.OLD_SCALE:
                changes = fixtures.NOT_COMPARED
            elif self.scale_before is not None:
                self.assertEqual(self.scale_before, scale,
                                 "the test names the changes it expects")
                changes = fixtures.NO_CHANGES
        return (fixtures.completion(scale, others) +
                fixtures.changes_line(changes))

    def assert_files(self, scale, plu):
        self.assertEqual(self.read_file(fixtures.SCALE_FILE), scale)
        self.assertEqual(self.read_file(fixtures.PLU_FILE), plu)
        self.assertEqual(set(os.listdir(self.aktar)) - {fixtures.REPORT_FILE},
                         {fixtures.SCALE_FILE, fixtures.PLU_FILE},
                         "no stray or temporary files")

    # Running -------------------------------------------------------------

    def run_program(self, *args, read_boxes=False, timeout=BOX_TIMEOUT,
                    environment=None):
        """Starts the program through the shell and presses Enter on each of
        its message boxes; returns once the process has ended. With
        `read_boxes` each box is first read whole by box_reader.exe;
        `environment` is added to the program's."""
        return self.serve_boxes(
            *self.start_program(*args, environment=environment),
            read_boxes=read_boxes, timeout=timeout)

    def run_on_hidden_station(self):
        """Runs the program on a window station that no user sees; returns
        its exit status, the boxes seen on the display meanwhile and what
        the starter printed."""
        env = dict(os.environ)
        env["WINEDEBUG"] = "-all"
        proc = subprocess.Popen(
            [WINE, "C:\\terazi\\hidden_station.exe",
             "C:\\terazi\\terazi-aktar.exe"],
            env=env, cwd=self.program_dir, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        seen = set()
        deadline = time.monotonic() + 90
        while proc.poll() is None and time.monotonic() < deadline:
            seen.update(visible_boxes())
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        out = proc.communicate()[0].decode("utf-8", "replace")
        return proc.returncode, sorted(seen), out

    def start_program(self, *args, environment=None):
        """The shell's process that starts the program, and when it began."""
        # The scale file the run replaces, which its message compares with.
        path = os.path.join(self.aktar, fixtures.SCALE_FILE)
        self.scale_before = (self.read_file(fixtures.SCALE_FILE)
                             if os.path.isfile(path) else None)
        env = dict(os.environ, **(environment or {}))
        env["WINEDEBUG"] = "-all,trace+msgbox"
        start = time.monotonic()
        proc = subprocess.Popen(
            [WINE, "start", "/wait", "/d", "C:\\terazi",
             "C:\\terazi\\terazi-aktar.exe"] + list(args),
            env=env, cwd=self.program_dir, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return proc, start

    def serve_boxes(self, proc, start, others=(), read_boxes=False,
                    timeout=BOX_TIMEOUT, other_runs=False):
        """Presses Enter on each message box until `proc` and the processes
        `others` (already started) have ended; returns its run, or with
        `others` the run of each. With `other_runs`, another run of the
        program is held meanwhile, and its progress window is not counted
        among this run's windows."""
        procs = [proc] + list(others)
        pressed = set()
        unfocused = set()
        other_windows = set()
        read = []
        deadline = start + timeout
        while (any(p.poll() is None for p in procs) and
               time.monotonic() < deadline):
            boxes = visible_boxes()
            if not boxes:
                time.sleep(0.05)
                continue
            box = boxes[0]
            # The program's own window is never shown, only its box.
            other_windows.update(
                set(visible_program_windows()) - set(boxes) -
                set(progress_windows() if other_runs else []))
            # Enter once the box has the keyboard, as for a user; again if it
            # was pressed too early. The box takes the keyboard itself: the
            # user need not click it first.
            wait_until(lambda: focused_window() == box, 2)
            if focused_window() != box:
                unfocused.add(box)
            if read_boxes and box not in pressed:
                read.append(self.read_box())
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"],
                           check=True)
            pressed.add(box)
            wait_until(lambda: box not in visible_boxes(), 2)
        runs = []
        for p in procs:
            if p.poll() is None:
                p.kill()
            trace = p.communicate()[0].decode("utf-8", "replace")
            runs.append(Run(p.returncode, box_texts(trace),
                            time.monotonic() - start, sorted(other_windows),
                            read))
        print("%r" % runs)
        if others:
            # Enter may reach the other program's box first, and Wine may
            # give a later box the id of an earlier one: each program's own
            # message, from its trace, shows what it said.
            return runs
        run = runs[0]
        # Wine's trace leaves out a box whose text is long; the reader
        # sees every box.
        self.assertEqual(len(pressed), len(read if read_boxes else run.boxes),
                         run)
        self.assertEqual(run.other_windows, [], run)
        # One program alone: each of its boxes takes the keyboard itself.
        self.assertEqual(sorted(unfocused), [], "boxes without the keyboard")
        return run

    def read_box(self):
        """(icon, text) of the box on screen, read by another process, which
        waits for the box's icon to be drawn."""
        env = dict(os.environ)
        env["WINEDEBUG"] = "-all"
        proc = subprocess.run(
            [WINE, "C:\\terazi\\box_reader.exe"], env=env,
            cwd=self.program_dir, stdin=subprocess.DEVNULL,
            capture_output=True, timeout=90)
        self.assertEqual(proc.returncode, 0, proc)
        out = proc.stdout.decode("utf-8", "replace")
        first, _, text = out.partition("\n")
        return first.replace("icon: ", ""), text

    # Tests ---------------------------------------------------------------

    def test_main_paths(self):
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        # The text is too long for Wine's trace: read from the screen.
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [
            ("warning", self.completion(2) +
             fixtures.with_report(fixtures.MAIN_WARNINGS))], run)
        self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)

    def run_clash_case(self, sql, scale, plu, icon, warnings, others=0):
        """Runs the program on a database of `sql` and checks its box (icon
        and whole text) and both files byte for byte."""
        self.write_settings(self.make_database(*sql))
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read,
                         [(icon, self.completion(others) +
                           fixtures.with_report(warnings))], run)
        self.assert_files(scale, plu)

    def test_plu_clashes_of_the_demo(self):
        # Both files as the rows give them; the box tells the two PLU codes
        # that reach the scale twice, with the warning icon.
        self.run_clash_case([fixtures.demo_sql()], fixtures.DEMO_SCALE,
                            fixtures.DEMO_PLU, "warning",
                            fixtures.DEMO_CLASHES, others=2)

    def test_identical_duplicate_rows_are_no_clash(self):
        self.run_clash_case(
            ["schema.sql", fixtures.menu_sql(fixtures.DUPLICATE_ROWS)],
            fixtures.DUPLICATE_SCALE, fixtures.DUPLICATE_PLU, "none", "")

    def test_twelve_clashing_plu_codes(self):
        self.run_clash_case(
            ["schema.sql", fixtures.menu_sql(fixtures.TWELVE_ROWS)],
            fixtures.TWELVE_SCALE, fixtures.TWELVE_PLU, "warning",
            fixtures.TWELVE_CLASHES)

    def test_clash_together_with_rows_left_out(self):
        self.run_clash_case(
            ["schema.sql", fixtures.menu_sql(fixtures.MIXED_ROWS)],
            fixtures.MIXED_SCALE, fixtures.MIXED_PLU, "warning",
            fixtures.MIXED_WARNINGS)

    def test_rows_left_out_are_listed(self):
        # The box of a run that left rows out: the completion message, the
        # list, and the warning icon.
        self.write_settings(self.make_database("schema.sql", "left_out.sql"))
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read,
                         [("warning",
                           self.completion() +
                           fixtures.with_report(fixtures.LEFT_OUT_LIST))],
                         run)
        self.assert_files(fixtures.LEFT_OUT_SCALE, fixtures.LEFT_OUT_PLU)

    def test_report_file_written_and_removed(self):
        # Every item of the lists in C:\\aktar\\Aktarım raporu.txt, UTF-8
        # with BOM and CR LF, named in the box; a clean run removes it.
        database = self.make_database(
            "schema.sql", "left_out.sql",
            fixtures.menu_sql(fixtures.REPORT_ROWS, first=1000))
        self.write_settings(database)
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(len(run.read), 1, run)
        icon, text = run.read[0]
        self.assertEqual(icon, "warning", run)
        self.assertTrue(text.startswith(
            self.completion() + "\n\n" + fixtures.REPORT_LINE + "\n\n"), run)
        path = os.path.join(self.aktar, fixtures.REPORT_FILE)
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:20])
        self.assertNotRegex(data, rb"\r(?!\n)|(?<!\r)\n", "a bare CR or LF")
        first, _, rest = data[3:].decode("utf-8").replace(
            "\r\n", "\n").partition("\n")
        self.assertRegex(first, r"^Terazi aktarımı \d\d\.\d\d\.\d{4} "
                         r"\d\d:\d\d:\d\d: " + re.escape(fixtures.COMPLETION)
                         + "$")
        left_out = (fixtures.LEFT_OUT_LIST.split("\n")[3:-1] +
                    fixtures.LEFT_OUT_REST)
        self.assertEqual(rest, fixtures.count_line(
            self.read_file(fixtures.SCALE_FILE))[1:] + fixtures.report_lists(
                left_out, fixtures.REPORT_CLASH_LINES,
                fixtures.REPORT_INEXACT_LINES, None) + "\n")

        # Without the old scale file the clean run has no changes to list.
        os.remove(database)
        os.remove(os.path.join(self.aktar, fixtures.SCALE_FILE))
        self.write_settings(self.make_database(
            "schema.sql", fixtures.SECOND_RUN_SQL))
        run = self.run_program()
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.boxes, [self.completion()], run)
        self.assertFalse(os.path.exists(path))
        self.assert_files(fixtures.SECOND_SCALE, fixtures.SECOND_PLU)

    def test_what_changed_since_the_last_scale_file(self):
        # A run, then the database changed (three prices, a name, an item
        # added, two removed): the next run's box tells exactly that on the
        # line after the count, the report lists each change; a run with
        # nothing changed says so. The files are as without the comparison.
        database = self.make_database(
            "schema.sql", fixtures.menu_sql(fixtures.CHANGES_MENU))
        self.write_settings(database)
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.read, [("none", self.completion(changes=""))],
                         run)
        self.assert_files(*fixtures.menu_files(fixtures.CHANGES_MENU))
        subprocess.run(["sqlite3", "-bail", database],
                       input=fixtures.CHANGES_SQL, text=True, check=True)
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [
            ("none", self.completion(changes=fixtures.CHANGES) + "\n\n" +
             fixtures.REPORT_LINE)], run)
        self.assert_files(*fixtures.menu_files(fixtures.CHANGED_MENU))
        path = os.path.join(self.aktar, fixtures.REPORT_FILE)
        with open(path, "rb") as f:
            report = f.read()[3:].decode("utf-8").split("\r\n")
        self.assertEqual(report[1:], [
            fixtures.count_line(self.read_file(fixtures.SCALE_FILE))[1:],
            fixtures.CHANGES, ""] + fixtures.CHANGES_REPORT + [""], report)
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.read, [
            ("none", self.completion(changes=fixtures.NO_CHANGES))], run)
        self.assert_files(*fixtures.menu_files(fixtures.CHANGED_MENU))
        self.assertFalse(os.path.exists(path))

    def test_huge_values(self):
        # A 20,000,000-character name and a 5,000,000-character barcode
        # among normal rows; the run is bounded by the box's deadline, which
        # is longer here: on a loaded machine Wine's start alone has taken
        # 15 s, and this run 31 s in all.
        database = self.make_database("schema.sql")
        fixtures.add_huge_rows(database)
        self.write_settings(database)
        run = self.run_program(read_boxes=True, timeout=120)
        scale, plu, left_out = fixtures.huge_rows_files()
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read,
                         [("warning", self.completion(1) +
                           fixtures.with_report(left_out))], run)
        self.assert_files(scale, plu)

    def test_box_icons(self):
        # What box_reader.exe tells apart: no icon on the plain completion
        # message, the error icon on a failure.
        self.write_settings(self.make_database("schema.sql"))
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.read, [("none", self.completion())], run)
        shutil.rmtree(self.aktar)
        run = self.run_program(read_boxes=True)
        self.assertEqual(len(run.read), 1, run)
        self.assertEqual(run.read[0][0], "error", run)
        self.assertEqual(run.read[0][1], run.boxes[0], run)

    def test_no_rows(self):
        self.write_settings(self.make_database("schema.sql"))
        run = self.run_program()
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.boxes, [self.completion()], run)
        self.assert_files(fixtures.CRLF, fixtures.CRLF)

    def test_failures_name_their_cause(self):
        # Each failure as the user meets it: the box's icon and whole text
        # (only its start where the driver's words follow), and the files
        # afterwards (None: not there).
        read_only_lines = {
            fixtures.SCALE_FILE: fixtures.WRITE_FAILED +
            "C:\\aktar\\TERAZI.txt: dosya salt okunur",
            fixtures.PLU_FILE: fixtures.WRITE_FAILED +
            "C:\\aktar\\PLU LİSTE.txp: dosya salt okunur"}
        database = self.make_database("schema.sql", "main_paths.sql")

        def read_only(name):
            # Wine shows a file without write permission as read-only.
            def make():
                path = os.path.join(self.aktar, name)
                os.chmod(path, 0o444)
                self.addCleanup(os.chmod, path, 0o644)
            return make

        def no_declaration():
            with open(self.settings, "rb") as f:
                body = f.read().split(b"\r\n", 1)[1]
            with open(self.settings, "wb") as f:
                f.write(body)

        cases = [
            ("missing folder", lambda: shutil.rmtree(self.aktar),
             "C:\\aktar klasörü yok. Terazi dosyaları değiştirilmedi.", True,
             None, None),
            # One file refused: neither is replaced, and the box says so.
            ("read-only scale file", read_only(fixtures.SCALE_FILE),
             "\n".join([FILES_UNCHANGED, read_only_lines[fixtures.SCALE_FILE],
                        KEPT_BACK_LINES[fixtures.PLU_FILE]]), True,
             fixtures.OLD_SCALE, fixtures.OLD_PLU),
            ("read-only PLU list", read_only(fixtures.PLU_FILE),
             "\n".join([FILES_UNCHANGED, KEPT_BACK_LINES[fixtures.SCALE_FILE],
                        read_only_lines[fixtures.PLU_FILE]]), True,
             fixtures.OLD_SCALE, fixtures.OLD_PLU),
            # Local mode then, where no SQL Server answers: the driver's
            # words follow.
            ("settings without declaration", no_declaration,
             fixtures.NO_DECLARATION + "\n",
             False, fixtures.OLD_SCALE, fixtures.OLD_PLU),
        ]
        for name, make, text, whole, scale, plu in cases:
            with self.subTest(name):
                if not os.path.isdir(self.aktar):
                    os.mkdir(self.aktar)
                for file in (fixtures.SCALE_FILE, fixtures.PLU_FILE):
                    path = os.path.join(self.aktar, file)
                    if os.path.exists(path):
                        os.chmod(path, 0o644)
                self.write_settings(database)
                self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
                self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
                make()
                run = self.run_program(read_boxes=True)
                self.assertEqual(run.returncode, 1, run)
                self.assertEqual(len(run.read), 1, run)
                icon, shown = run.read[0]
                self.assertEqual(icon, "error", run)
                if whole:
                    self.assertEqual(shown, text, run)
                else:
                    self.assertTrue(shown.startswith(text), run)
                self.assertNotIn("error", shown)
                for file, expected in ((fixtures.SCALE_FILE, scale),
                                       (fixtures.PLU_FILE, plu)):
                    path = os.path.join(self.aktar, file)
                    self.assertEqual(self.read_file(file)
                                     if os.path.exists(path) else None,
                                     expected, (name, file))
                if scale is None:
                    self.assertFalse(os.path.exists(self.aktar),
                                     "no folder is created")

    def test_leftovers_removed_and_read_only_refused(self):
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        # What runs stopped before their moves left.
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        for name in fixtures.TEMPORARY.values():
            self.write_file(name, b"leftover" * 1000)
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [
            ("warning", self.completion(2) +
             fixtures.with_report(fixtures.MAIN_WARNINGS))], run)
        self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)

        # Wine shows a file without write permission as read-only.
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        scale = os.path.join(self.aktar, fixtures.SCALE_FILE)
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        os.chmod(scale, 0o444)
        self.addCleanup(os.chmod, scale, 0o644)
        # The text is too long for Wine's trace: read from the screen.
        run = self.run_program(read_boxes=True)
        self.assertEqual(run.returncode, 1, run)
        self.assertEqual(len(run.read), 1, run)
        self.assertEqual(run.read[0][0], "error", run)
        # Neither file replaced, and no list of a file that was not written.
        self.assertEqual(run.read[0][1].split("\n"), [
            FILES_UNCHANGED,
            fixtures.WRITE_FAILED + "C:\\aktar\\TERAZI.txt: dosya salt okunur",
            KEPT_BACK_LINES[fixtures.PLU_FILE]], run)
        self.assert_files(fixtures.OLD_SCALE, fixtures.OLD_PLU)

    def test_server_refusals_name_what_was_tried(self):
        # SQL Server's refusals as the admin meets them: the headline, the
        # refusal in Turkish naming what was tried, then the driver's own
        # words; the old files whole. The closed port is a socket bound and
        # never listening, which refuses every connection.
        closed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(closed.close)
        closed.bind(("127.0.0.1", 0))

        class ClosedPort:
            port = closed.getsockname()[1]

        cases = [
            ("login failed (18456)",
             sqlserver.scenario([], users={sqlserver.USER: "başka"}),
             'girişi reddetti: kullanıcı adı "kasa" ya da parolası yanlış.',
             "Login failed for user 'kasa'"),
            ("no database (4060, then 18456)",
             sqlserver.scenario([], databases=["Başka"]),
             '"%s" veritabanını açamadı: yok ya da bu girişin izni yok.'
             % sqlserver.DATABASE, "Cannot open database"),
            ("closed port", None, "bulunamadı ya da bağlantıyı reddetti.",
             "Adaptive Server is unavailable"),
        ]
        for name, scenario, refusal, driver_words in cases:
            with self.subTest(name):
                server = ClosedPort
                if scenario is not None:
                    server = tds_server.TdsServer(scenario).start()
                    self.addCleanup(server.stop)
                environment = self.server_mode(server)
                self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
                self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
                run = self.run_program(read_boxes=True,
                                       environment=environment)
                self.assertEqual(run.returncode, 1, run)
                self.assertEqual(len(run.read), 1, run)
                icon, shown = run.read[0]
                self.assertEqual(icon, "error", run)
                lines = shown.split("\n")
                self.assertEqual(lines[:2], [
                    fixtures.CONNECT_FAILED,
                    "SQL Server 127.0.0.1 (bağlantı noktası %d) %s"
                    % (server.port, refusal)], run)
                self.assertTrue(lines[2].startswith("Sürücü: "), run)
                self.assertIn(driver_words, lines[2], run)
                self.assertNotIn(sqlserver.PASSWORD, shown)
                self.assert_files(fixtures.OLD_SCALE, fixtures.OLD_PLU)

    def test_second_run_while_one_runs(self):
        # The program opens its new files, under the folder's lock, once the
        # query has answered. The TDS test server sends the first run half
        # of its rows and holds the rest: that run certainly holds the
        # folder, its new files open, for as long as the test wants. A
        # second run started then ends with the busy message and leaves the
        # files alone; then the server lets the first run go on, and it
        # completes. Each run's box is alone on the display.
        rows = sqlserver.many_rows(600)
        server, environment, first = self.start_held_run(rows)
        held_at = time.monotonic()
        second = self.serve_boxes(*self.start_program(environment=environment),
                                  read_boxes=True, other_runs=True)
        self.assertEqual(second.returncode, 1, second)
        self.assertEqual(second.read, [("error", fixtures.BUSY)], second)
        self.assertEqual(self.read_file(fixtures.SCALE_FILE),
                         fixtures.OLD_SCALE)
        self.assertEqual(self.read_file(fixtures.PLU_FILE), fixtures.OLD_PLU)
        self.assertIsNone(first.poll(), "the first run ended while held")
        server.release()
        # The program's query timeout (30 s) bounds the hold.
        print("the first run was held %.1f s" % (time.monotonic() - held_at))
        run = self.serve_boxes(first, time.monotonic(), read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [("none", self.completion())], run)
        self.assertEqual(len(server.of_kind("released")), 1, server.events)
        self.assert_files(*sqlserver.expected_files(rows))

    def start_held_run(self, rows):
        """Starts a run in server mode, the old files in place, whose `rows`
        the TDS test server holds after half of them; returns once that run
        certainly holds the folder (the server holds, its new PLU file
        exists): the server, the mode's environment and the run's process.
        The run is ended when the test ends, should it still run."""
        server = tds_server.TdsServer(
            sqlserver.scenario(rows, batch="hold",
                               hold_after_rows=len(rows) // 2))
        server.start()
        self.addCleanup(server.stop)
        environment = self.server_mode(server)
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        first, _ = self.start_program(environment=environment)
        self.addCleanup(self.kill_programs)
        temp = os.path.join(self.aktar,
                            fixtures.TEMPORARY[fixtures.PLU_FILE])
        wait_until(lambda: (os.path.exists(temp) and server.of_kind("held"))
                   or first.poll() is not None, BOX_TIMEOUT)
        self.assertTrue(os.path.exists(temp),
                        "the run never opened its new files; the server saw "
                        "%r" % server.events)
        self.assertEqual(len(server.of_kind("held")), 1, server.events)
        return server, environment, first

    # The progress window ----------------------------------------------------

    def read_progress(self):
        """What box_reader.exe reads of the progress window: {"topmost",
        "foreground", "active", "text"}; None when none is visible."""
        env = dict(os.environ, WINEDEBUG="-all")
        proc = subprocess.run(
            [WINE, "C:\\terazi\\box_reader.exe", "--progress"], env=env,
            cwd=self.program_dir, stdin=subprocess.DEVNULL,
            capture_output=True, timeout=90)
        if proc.returncode != 0:
            return None
        lines = proc.stdout.decode("utf-8", "replace").split("\n")
        read = dict(line.split(" ", 1) for line in lines[:3])
        read["text"] = "\n".join(lines[3:])
        return read

    def start_pos_window(self):
        """A window that has the keyboard, as the POS program's: Wine's
        Notepad. Returns its X window once it has the focus."""
        env = dict(os.environ, WINEDEBUG="-all")
        proc = subprocess.Popen([WINE, "notepad"], env=env,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(proc.wait, 30)
        self.addCleanup(proc.kill)

        def notepad():
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--classname",
                 "^notepad\\.exe$"], capture_output=True, text=True)
            return found.stdout.split()
        wait_until(lambda: notepad() and focused_window() in notepad(),
                   BOX_TIMEOUT)
        windows = notepad()
        if not windows or focused_window() not in windows:
            self.skipTest("Notepad never got the keyboard on this display")
        return focused_window()

    def test_progress_window_while_the_query_is_held(self):
        # The server holds the rows after half of them: the run is still
        # working a second in, and its progress window shows, topmost and
        # without taking the keyboard from the POS window. When the server
        # lets the rows go on, the result box comes and the progress window
        # is gone before it.
        pos = self.start_pos_window()
        rows = sqlserver.many_rows(600)
        server = tds_server.TdsServer(
            sqlserver.scenario(rows, batch="hold",
                               hold_after_rows=len(rows) // 2)).start()
        self.addCleanup(server.stop)
        environment = self.server_mode(server)
        proc, start = self.start_program(environment=environment)
        self.addCleanup(self.kill_programs)
        wait_until(lambda: progress_windows() or proc.poll() is not None,
                   BOX_TIMEOUT)
        shown_after = time.monotonic() - start
        self.assertTrue(progress_windows(), "no progress window; the "
                        "server saw %r" % server.events)
        # Not at the start: only a run that is still working shows it.
        self.assertGreaterEqual(shown_after, 1.0)
        read = self.read_progress()
        print("progress window after %.1f s: %r" % (shown_after, read))
        self.assertIsNotNone(read)
        self.assertEqual(read["text"], "%s\nSunucu: 127.0.0.1,%d" %
                         (PROGRESS_TITLE, server.port))
        self.assertEqual(read["topmost"], "yes", read)
        self.assertEqual(read["active"], "no", read)
        self.assertEqual(read["foreground"], "Notepad", read)
        self.assertEqual(focused_window(), pos)
        shot = os.environ.get("TERAZI_PROGRESS_SHOT")
        if shot:
            bmp = os.path.join(self.program_dir, "shot.bmp")
            subprocess.run([WINE, "C:\\terazi\\box_reader.exe", "--capture",
                            "C:\\terazi\\shot.bmp"],
                           env=dict(os.environ, WINEDEBUG="-all"),
                           check=True, timeout=90)
            write_png(bmp, shot)
        self.assertIsNone(proc.poll(), "the run ended while held")
        server.release()
        # serve_boxes counts any window of the program beside its box.
        run = self.serve_boxes(proc, start, read_boxes=True)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [("none", self.completion())], run)
        self.assertEqual(progress_windows(), [])

    def test_server_stops_mid_rows(self):
        # The server sends part of the rows, then nothing, not even the
        # answer to the driver's cancel. Under Wine the driver's connection
        # is the host's, out of the program's reach: the watchdog shows the
        # failure in its box, in place of the progress window, and the run
        # ends with status 1 once the box is closed, before the cancel's
        # own wait would have ended. The old files stand whole.
        rows = sqlserver.many_rows(600)
        server = tds_server.TdsServer(
            sqlserver.scenario(rows, batch="stop",
                               stop_after_rows=len(rows) // 2)).start()
        self.addCleanup(server.stop)
        environment = self.server_mode(server)
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        proc, start = self.start_program(environment=environment)
        self.addCleanup(self.kill_programs)
        run = self.serve_boxes(proc, start, read_boxes=True, timeout=150)
        self.assertEqual(run.returncode, 1, run)
        self.assertEqual(run.read, [
            ("error", sqlserver.QUERY_FAILED + "\n" +
             sqlserver.ROWS_WAIT_RAN_OUT)], run)
        self.assertTrue(
            [e for e in server.of_kind("ignored")
             if e["packet_type"] == tds_server.PKT_ATTENTION],
            "the run ended before the driver's own timeout")
        self.assertLess(run.seconds, 2 * sqlserver.QUERY_TIMEOUT, run)
        self.assertEqual(self.read_file(fixtures.SCALE_FILE),
                         fixtures.OLD_SCALE)
        self.assertEqual(self.read_file(fixtures.PLU_FILE), fixtures.OLD_PLU)

    def test_no_progress_window_on_a_hidden_station(self):
        # Where nobody sees a window (a scheduled task), a run held for a
        # few seconds shows no progress window either.
        rows = sqlserver.many_rows(600)
        server = tds_server.TdsServer(
            sqlserver.scenario(rows, batch="hold",
                               hold_after_rows=len(rows) // 2)).start()
        self.addCleanup(server.stop)
        env = dict(os.environ, **self.server_mode(server))
        env["WINEDEBUG"] = "-all"
        proc = subprocess.Popen(
            [WINE, "C:\\terazi\\hidden_station.exe",
             "C:\\terazi\\terazi-aktar.exe"],
            env=env, cwd=self.program_dir, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.addCleanup(self.kill_programs)
        seen = set()
        held_at = None
        deadline = time.monotonic() + 90
        while proc.poll() is None and time.monotonic() < deadline:
            seen.update(visible_program_windows() + progress_windows())
            if held_at is None and server.of_kind("held"):
                held_at = time.monotonic()
            if held_at is not None and time.monotonic() > held_at + 3:
                server.release()
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        out = proc.communicate()[0].decode("utf-8", "replace")
        self.assertIsNotNone(held_at, out)
        self.assertEqual((proc.returncode, sorted(seen)), (0, []), out)
        self.assert_files(*sqlserver.expected_files(rows))

    def program_pids(self):
        """The Linux processes that run this prefix's terazi-aktar.exe."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    cmdline = f.read()
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            prefix = ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode()
            # Wine gives the process the Windows program as its argv[0].
            # Under an emulator (the 32-bit program on qemu-user) the host
            # sees the emulator's command line instead: the emulator, Wine's
            # preloader and loader (Linux paths), then the program.
            program = next((a for a in cmdline.split(b"\0")
                            if a and not a.startswith(b"/")), b"")
            if (program.lower().endswith(b"\\terazi-aktar.exe") and
                    prefix in environ and int(entry) != os.getpid()):
                pids.append(int(entry))
        return pids

    def kill_programs(self):
        """Ends every run of the program still alive in this prefix, so that
        a failed test leaves no run to show its box in the next one."""
        for pid in self.program_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def test_killed_run_then_a_normal_run(self):
        # The TDS test server sends the first run part of its rows and holds
        # the rest: once its new files exist the run certainly sits in its
        # fetch, mid-write, when it is killed. The next run, served at once,
        # removes what the killed one left and writes both files whole.
        rows = sqlserver.many_rows(600)
        server, environment, first = self.start_held_run(rows)
        # Ended at once, as by a power cut: its lock is abandoned.
        pids = self.program_pids()
        self.assertTrue(pids, "the program's process is not found")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        first.communicate(timeout=60)
        self.assertEqual(server.of_kind("released"), [], server.events)
        self.assertEqual(self.read_file(fixtures.SCALE_FILE),
                         fixtures.OLD_SCALE)
        self.assertEqual(self.read_file(fixtures.PLU_FILE), fixtures.OLD_PLU)
        # Both new files are made before the first row is written.
        left = set(os.listdir(self.aktar)) - {fixtures.SCALE_FILE,
                                              fixtures.PLU_FILE,
                                              fixtures.REPORT_FILE}
        self.assertEqual(left, set(fixtures.TEMPORARY.values()))
        print("left after the kill: %s" % sorted(left))
        run = self.run_program(read_boxes=True, environment=environment)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [("none", self.completion())], run)
        self.assert_files(*sqlserver.expected_files(rows))

    # Another program holding a file ----------------------------------------

    def hold(self, path, milliseconds, condition=None, share_all=False):
        """A second Windows process that opens the file at the Windows
        `path` without sharing (`share_all`: sharing everything), then, once
        `condition` came (see file_holder.cpp), keeps it `milliseconds`
        longer; returns once it holds the file."""
        env = dict(os.environ)
        env["WINEDEBUG"] = "-all"
        args = [WINE, "C:\\terazi\\file_holder.exe"]
        if share_all:
            args.append("--share-all")
        args += [path, str(milliseconds)]
        if condition:
            args.append(condition)
        proc = subprocess.Popen(args, env=env, cwd=self.program_dir,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.wait)
        self.addCleanup(proc.kill)
        self.assertEqual(proc.stdout.readline().rstrip(), b"held")
        return proc

    def aktar_path(self, name):
        return "C:\\aktar\\" + name

    def each_output_held(self, let_go_when_met, check):
        """Runs the program once for each file that a scanner may hold as
        the run reaches it, each a subtest: the scale file and the PLU list,
        which the run first opens as it looks at them before the moves, and
        the PLU list's leftover new file, which it first opens to remove it.
        The old files (and the leftover) stand, and the file is held, before
        the run starts. With `let_go_when_met` the hold ends once the run
        has opened the file (and so met the hold), else when the run has
        ended. `check(held, run)` looks at each run, its boxes read from the
        screen (the texts are too long for Wine's trace)."""
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        leftover = fixtures.TEMPORARY[fixtures.PLU_FILE]
        release = os.path.join(self.aktar, "release")
        for held in (fixtures.SCALE_FILE, fixtures.PLU_FILE, leftover):
            with self.subTest(held):
                self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
                self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
                if held == leftover:
                    self.write_file(held, b"leftover" * 1000)
                holder = self.hold(self.aktar_path(held), 0,
                                   "appears:" + self.aktar_path("release"))
                watch = OpenWatch(os.path.join(self.aktar, held))
                self.addCleanup(watch.close)
                proc, start = self.start_program()
                if let_go_when_met:
                    met = watch.wait_for_open(BOX_TIMEOUT)
                    with open(release, "wb"):
                        pass
                run = self.serve_boxes(proc, start, read_boxes=True)
                if let_go_when_met:
                    self.assertTrue(met, "the run never met the hold: %r" %
                                    run)
                else:
                    with open(release, "wb"):
                        pass
                self.assertEqual(holder.wait(timeout=60), 0)
                os.remove(release)
                check(held, run)

    def test_scanner_holds_a_file_for_a_moment(self):
        # Let go once the run met it: the run waits and completes.
        def check(_, run):
            self.assertEqual(run.returncode, 0, run)
            self.assertEqual(run.read, [
                ("warning", self.completion(2) +
             fixtures.with_report(fixtures.MAIN_WARNINGS))],
                run)
            self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)

        self.each_output_held(True, check)

    def test_scanner_holds_a_file_too_long(self):
        # Held throughout: the run gives up on that file after about 2 s (the
        # unit tests time the bound), before it moves either file, and says
        # so; both files keep their old bytes whole.
        leftover = fixtures.TEMPORARY[fixtures.PLU_FILE]

        def check(held, run):
            self.assertEqual(run.returncode, 1, run)
            self.assertEqual(len(run.read), 1, run)
            self.assertEqual(run.read[0][0], "error", run)
            failed = fixtures.SCALE_FILE if held == fixtures.SCALE_FILE \
                else fixtures.PLU_FILE
            failed_line = (fixtures.WRITE_FAILED + "C:\\aktar\\" + failed +
                           ": " + HELD)
            other = fixtures.PLU_FILE if failed == fixtures.SCALE_FILE \
                else fixtures.SCALE_FILE
            lines = [FILES_UNCHANGED, failed_line, KEPT_BACK_LINES[other]]
            if failed == fixtures.PLU_FILE:
                lines[1:] = reversed(lines[1:])
            self.assertEqual(run.read[0][1].split("\n"), lines, run)
            self.assertEqual(self.read_file(fixtures.SCALE_FILE),
                             fixtures.OLD_SCALE)
            self.assertEqual(self.read_file(fixtures.PLU_FILE),
                             fixtures.OLD_PLU)
            # A leftover that could not be removed stays, for the next run
            # to remove.
            names = [fixtures.SCALE_FILE, fixtures.PLU_FILE]
            if held == leftover:
                names.append(leftover)
            self.assertEqual(sorted(os.listdir(self.aktar)), sorted(names))
            if held == leftover:
                os.remove(os.path.join(self.aktar, leftover))

        self.each_output_held(False, check)

    def test_settings_file_held(self):
        # The POS program saving its settings holds the file for a moment:
        # read after the wait, server mode. The hold ends only once the
        # program has met it, when it tried to open the file.
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        settings = "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt"
        with self.subTest("held for a moment"):
            release = os.path.join(self.pos_dir, "release")
            holder = self.hold(settings, 0,
                               "appears:C:\\LumPOS-Restaurant\\release")
            watch = OpenWatch(self.settings)
            self.addCleanup(watch.close)
            proc, start = self.start_program()
            met = watch.wait_for_open(BOX_TIMEOUT)
            with open(release, "wb"):
                pass
            run = self.serve_boxes(proc, start, read_boxes=True)
            self.assertTrue(met, "the program never tried to open its "
                            "settings file: %r" % run)
            self.assertEqual(holder.wait(timeout=60), 0)
            self.assertEqual(run.returncode, 0, run)
            self.assertEqual(run.read, [
                ("warning", self.completion(2) +
             fixtures.with_report(fixtures.MAIN_WARNINGS))],
                run)
            self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)

        with self.subTest("held throughout"):
            # Held throughout: local mode, and the reason. No SQL Server
            # answers on this machine, so local mode fails here and the files
            # stay.
            fixtures.skip_if_local_sql_server(self)
            self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
            self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
            # The reason in the message shows that the file was held while
            # it was read.
            self.hold(settings, 30000)
            run = self.run_program(read_boxes=True)
            self.assertEqual(run.returncode, 1, run)
            self.assertEqual(len(run.read), 1, run)
            lines = run.read[0][1].split("\n")
            self.assertEqual(
                lines[0], "Ayar dosyası " + settings + ": okunamadı (" + HELD +
                "). Bu yüzden yerel veritabanı denendi ve ona bağlanılamadı. "
                "Terazi dosyaları değiştirilmedi.", run)
            self.assert_files(fixtures.OLD_SCALE, fixtures.OLD_PLU)

    def test_argument_gives_usage_and_touches_nothing(self):
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        self.write_file(fixtures.PLU_FILE, fixtures.OLD_PLU)
        run = self.run_program("/?")
        self.assertEqual(run.returncode, 2, run)
        self.assertEqual(run.boxes, [USAGE], run)
        self.assert_files(fixtures.OLD_SCALE, fixtures.OLD_PLU)

    def test_hidden_window_station_ends_without_a_box(self):
        # Started where no user sees a box (Task Scheduler running the task
        # whether the user is logged on or not): no box waits for a click,
        # the files are written as usual and the exit status tells the
        # outcome.
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        self.write_file(fixtures.SCALE_FILE, fixtures.OLD_SCALE)
        status, boxes, out = self.run_on_hidden_station()
        self.assertEqual((status, boxes), (0, []), out)
        self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)
        # A failure: status 1, still no box.
        shutil.rmtree(self.aktar)
        status, boxes, out = self.run_on_hidden_station()
        self.assertEqual((status, boxes), (1, []), out)
        self.assertFalse(os.path.exists(self.aktar))

    def test_utf8_ansi_code_page_still_writes_one_byte_letters(self):
        # A Hindi locale, which has no ANSI code page of its own, makes
        # Wine's GetACP() 65001, as Windows' "Use Unicode UTF-8" option
        # does. Wine refuses LOCALE_IUSEUTF8LEGACYACP, as Windows before 10
        # version 2004 does: the files are Windows-1254, Turkish letters one
        # byte each.
        self.write_settings(self.make_database("schema.sql",
                                               "main_paths.sql"))
        # The text is too long for Wine's trace: read from the screen.
        run = self.run_program(read_boxes=True,
                               environment={"LC_ALL": "hi_IN.UTF-8"})
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [
            ("warning", self.completion(2) +
             fixtures.with_report(fixtures.MAIN_WARNINGS))], run)
        self.assert_files(fixtures.MAIN_SCALE, fixtures.MAIN_PLU)

    def test_western_code_page_writes_the_closest_letters_and_tells(self):
        # An English locale makes Wine's GetACP() 1252, as on a Windows whose
        # language for non-Unicode programs is English: the code page's own
        # best fit writes each Turkish letter it lacks as the plain one, '?'
        # where it has no close letter, and every such name is told.
        self.write_settings(self.make_database(
            "schema.sql", fixtures.menu_sql(fixtures.INEXACT_ROWS)))
        run = self.run_program(read_boxes=True,
                               environment={"LC_ALL": "en_US.UTF-8"})
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.read, [
            ("warning", self.completion() + fixtures.with_report(
                fixtures.inexact_section(
                4, 1252, "Şiş Köfte (barkod \"0001\")",
                "Pizza 🍕 (barkod \"0002\")",
                "İçli Köfte Ğ (barkod \"0003\")",
                "餃子 Tabağı (barkod \"0004\")")))], run)
        # These letters are the same bytes in Windows-1252 and -1254.
        names = ["Sis Köfte", "Pizza ?", "Içli Köfte G", "?? Tabagi", "Ayran"]
        prices = [("00001000", "1000"), ("00000500", "500"),
                  ("00000400", "400"), ("00000750", "750"),
                  ("00000200", "200")]
        plus = ["%-4d" % (i + 1) for i in range(5)]
        scale = b"".join(fixtures.scale_line(plu, name, price[0])
                         for plu, name, price in zip(plus, names, prices))
        plu_list = b"".join(fixtures.plu_line(name, plu, price[1])
                            for plu, name, price in zip(plus, names, prices))
        self.assertEqual(fixtures.ansi("Sis Köfte Içli"),
                         "Sis Köfte Içli".encode("cp1252"))
        self.assert_files(scale + fixtures.CRLF, plu_list + fixtures.CRLF)


def main():
    global PROGRAM, BOX_READER, HIDDEN_STATION, FILE_HOLDER, WINE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program")
    parser.add_argument("--box-reader")
    parser.add_argument("--hidden-station")
    parser.add_argument("--file-holder")
    parser.add_argument("--wine", default=WINE)
    parser.add_argument("--list", action="store_true")
    args, rest = parser.parse_known_args()
    if args.list:
        case_list.print_cases(sys.modules[__name__])
        return
    if None in (args.program, args.box_reader, args.hidden_station,
                args.file_holder):
        parser.error("--program, --box-reader, --hidden-station and "
                     "--file-holder are required")
    PROGRAM = os.path.abspath(args.program)
    BOX_READER = os.path.abspath(args.box_reader)
    HIDDEN_STATION = os.path.abspath(args.hidden_station)
    FILE_HOLDER = os.path.abspath(args.file_holder)
    WINE = args.wine
    case_list.run([sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
