#!/usr/bin/env python3
"""Checks the package that scripts/package builds for a restaurant's admin.

The zip holds the two programs, each for its Windows, and the Turkish guide;
its entries carry nothing of the machine that built it (sorted, one fixed
date, no Unix modes, no extra fields). Both programs start on Windows 7 SP1
(POSReady 7, on many 32-bit POS terminals): they import only DLLs that every
Windows has and none of the functions that came with a later Windows, which
the program finds at run time where it uses them. The guide is what Notepad
shows on any Windows (UTF-8 with BOM, CR LF), fits three pages as Notepad
prints them (about 50 lines of 78 columns a page at its default font and
margins, not 66), and explains every message the program can show: the
texts are taken from the one list of them in the program's sources
(src/texts/texts.h), so a new text without its explanation fails here.

Usage: package_test.py --zip dist/terazi-aktar-<version>.zip [unittest args]
       package_test.py GuideTextsTest   (the guide in package/ against the
                                         list, without a package)
"""

import argparse
import glob
import os
import re
import struct
import sys
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
ZIP = None

EXES = {"32-bit/terazi-aktar.exe": 0x014C,   # IMAGE_FILE_MACHINE_I386
        "64-bit/terazi-aktar.exe": 0x8664}   # IMAGE_FILE_MACHINE_AMD64
GUIDE = "KULLANIM.txt"
PAGE_LINES = 50
PAGES = 3
PAGE_COLUMNS = 78


def pe_machine_and_subsystem(image):
    """(machine, subsystem) of a PE image, or None when it is none."""
    if image[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None
    machine = struct.unpack_from("<H", image, pe + 4)[0]
    optional = pe + 24
    subsystem = struct.unpack_from("<H", image, optional + 68)[0]
    return machine, subsystem


def pe_imports(image):
    """{DLL name upper-cased: [function names]} of a PE image's import table
    (PE32 and PE32+), and whether it has delay-loaded imports."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    wide = struct.unpack_from("<H", image, optional)[0] == 0x20B  # PE32+
    directories = optional + (112 if wide else 96)
    import_rva = struct.unpack_from("<I", image, directories + 8)[0]
    delay_rva = struct.unpack_from("<I", image, directories + 13 * 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<II4xI", image, table + 40 * i + 8)
             for i in range(sections)]  # virtual size, address, raw offset

    def offset(rva):
        for size, address, raw in spans:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} in no section")

    def c_string(rva):
        start = offset(rva)
        return image[start:image.index(b"\0", start)].decode("ascii")

    thunk_size, ordinal_flag = (8, 1 << 63) if wide else (4, 1 << 31)
    imports = {}
    descriptor = offset(import_rva) if import_rva else None
    while descriptor is not None:
        lookup, _, _, name, first = struct.unpack_from("<5I", image,
                                                       descriptor)
        if not (lookup or name or first):
            break
        functions = imports.setdefault(c_string(name).upper(), [])
        thunk = offset(lookup or first)
        while True:
            value = int.from_bytes(image[thunk:thunk + thunk_size], "little")
            if value == 0:
                break
            if not value & ordinal_flag:
                functions.append(c_string(value + 2))  # past the hint
            thunk += thunk_size
        descriptor += 20
    return imports, delay_rva != 0


# The system DLLs that every Windows has, from Windows 7 SP1 on.
WINDOWS_DLLS = {"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL", "GDI32.DLL",
                "ODBC32.DLL", "ADVAPI32.DLL"}

# Functions of those DLLs that Windows 7 SP1 lacks, with the Windows that
# brought each (Microsoft's documentation, "Minimum supported client"): an
# import of any of them keeps the program from starting there. The mingw-w64
# runtime that is linked in (winpthreads) finds GetSystemTimePreciseAsFileTime
# at run time, as the program finds the DPI functions.
LATER_THAN_WINDOWS_7 = {
    # kernel32
    "AddDllDirectory": "8",  # 7 only with KB2533623
    "CopyFile2": "8",
    "CreateFile2": "8",
    "CreateFileMappingFromApp": "10",
    "DeleteSynchronizationBarrier": "8",
    "DiscardVirtualMemory": "8.1",
    "EnterSynchronizationBarrier": "8",
    "GetCurrentPackageFullName": "8",
    "GetCurrentPackageId": "8",
    "GetCurrentThreadStackLimits": "8",
    "GetFirmwareType": "8",
    "GetOverlappedResultEx": "8",
    "GetProcessInformation": "8",
    "GetProcessMitigationPolicy": "8",
    "GetSystemTimePreciseAsFileTime": "8",
    "GetTempPath2A": "11",
    "GetTempPath2W": "11",
    "GetThreadDescription": "10 1607",
    "GetThreadInformation": "8",
    "InitializeSynchronizationBarrier": "8",
    "MapViewOfFile3": "10 1803",
    "OfferVirtualMemory": "8.1",
    "PrefetchVirtualMemory": "8",
    "QueryInterruptTime": "10",
    "QueryUnbiasedInterruptTimePrecise": "10",
    "ReclaimVirtualMemory": "8.1",
    "RemoveDllDirectory": "8",  # 7 only with KB2533623
    "SetDefaultDllDirectories": "8",  # 7 only with KB2533623
    "SetProcessInformation": "8",
    "SetProcessMitigationPolicy": "8",
    "SetThreadDescription": "10 1607",
    "SetThreadInformation": "8",
    "VirtualAlloc2": "10 1803",
    "WaitOnAddress": "8",
    "WakeByAddressAll": "8",
    "WakeByAddressSingle": "8",
    # user32
    "AdjustWindowRectExForDpi": "10 1607",
    "AreDpiAwarenessContextsEqual": "10 1607",
    "EnableMouseInPointer": "8",
    "EnableNonClientDpiScaling": "10 1607",
    "GetAwarenessFromDpiAwarenessContext": "10 1607",
    "GetDpiForSystem": "10 1607",
    "GetDpiForWindow": "10 1607",
    "GetDpiFromDpiAwarenessContext": "10 1803",
    "GetPointerInfo": "8",
    "GetPointerType": "8",
    "GetSystemDpiForProcess": "10 1803",
    "GetSystemMetricsForDpi": "10 1607",
    "GetThreadDpiAwarenessContext": "10 1607",
    "GetWindowDpiAwarenessContext": "10 1607",
    "IsValidDpiAwarenessContext": "10 1607",
    "LogicalToPhysicalPointForPerMonitorDPI": "8.1",
    "PhysicalToLogicalPointForPerMonitorDPI": "8.1",
    "SetCoalescableTimer": "8",
    "SetProcessDpiAwarenessContext": "10 1703",
    "SetThreadDpiAwarenessContext": "10 1607",
    "SetThreadDpiHostingBehavior": "10 1803",
    "SystemParametersInfoForDpi": "10 1607",
    # shcore (Windows 8.1), were one of them imported from another DLL
    "GetDpiForMonitor": "8.1",
    "GetProcessDpiAwareness": "8.1",
    "GetScaleFactorForMonitor": "8.1",
    "SetProcessDpiAwareness": "8.1",
}


def c_string_literals(text):
    """The concatenated value of adjacent C string literals."""
    escapes = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    return "".join(re.sub(r"\\(.)", lambda m: escapes[m.group(1)], p)
                   for p in parts)


TEXTS = os.path.join("src", "texts", "texts.h")
LITERALS = r'(?:"(?:[^"\\]|\\.)*"\s*)+'


def program_texts():
    """The one list of the texts the program shows: {constant: text}."""
    with open(os.path.join(SOURCE, TEXTS), encoding="utf-8") as f:
        source = f.read()
    return {m.group(1): c_string_literals(m.group(2))
            for m in re.finditer(r"inline constexpr char (k\w+)\[\]\s*=\s*"
                                 f"({LITERALS});", source)}


def program_sources():
    """{path relative to the source: text} of every source of the program
    but the list itself and the tests."""
    sources = {}
    for path in sorted(glob.glob(os.path.join(SOURCE, "src", "**", "*.*"),
                                 recursive=True)):
        relative = os.path.relpath(path, SOURCE)
        if (not path.endswith((".cpp", ".h")) or relative == TEXTS
                or path.endswith("_test.cpp")):
            continue
        with open(path, encoding="utf-8") as f:
            sources[relative] = f.read()
    return sources


# Sources whose own Status texts no box shows, and why.
STATUS_TEXTS_NEVER_SHOWN = {
    # The list-box routines of ayarmodul, which the program does not link.
    os.path.join("src", "platform", "desktop", "listbox_win32.cpp"),
    # The settings' reader tells each problem of ReadSmallFile in its own
    # words (SmallFileProblem); only the system's words pass through.
    os.path.join("src", "platform", "small_file.cpp"),
    os.path.join("src", "platform", "small_file_posix.cpp"),
    os.path.join("src", "platform", "small_file_win32.cpp"),
    # The old scale file's reading: the message tells only whether the file
    # was compared (ScaleChanges::Line), never why not.
    os.path.join("src", "platform", "file_pieces_posix.cpp"),
    os.path.join("src", "platform", "file_pieces_win32.cpp"),
    # The output folder's answers for a file used out of order (never
    # opened, prepared or replaced twice): a fault of the program itself,
    # which its tests hold never happens; and that of a file kept back for
    # another's failure, which the message tells by its state.
    os.path.join("src", "platform", "output_folder.cpp"),
}


def all_sources():
    """{path relative to the source: text} of every C++ source, tests
    included."""
    sources = {}
    for path in sorted(glob.glob(os.path.join(SOURCE, "src", "**", "*.*"),
                                 recursive=True)):
        if path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8") as f:
                sources[os.path.relpath(path, SOURCE)] = f.read()
    return sources


def fill_text_calls(source):
    """(text constant, [placeholder names given]) of each FillText call
    whose text is a constant."""
    calls = []
    for m in re.finditer(r"\bFillText\(\s*(k\w+)\s*,", source):
        depth, i = 1, m.end()
        while depth and i < len(source):
            depth += {"(": 1, ")": -1}.get(source[i], 0)
            i += 1
        arguments = source[m.end():i]
        calls.append((m.group(1),
                      re.findall(r'\{\s*"([^"]*)"\s*,', arguments)))
    return calls


def guide_pattern(text):
    """What quotes `text` in the guide (whitespace as words() leaves it): the
    text in double quotes, each "{...}" of it shown as "…" or "<what>"."""
    parts = re.split(r"\{[^}]*\}", words(text))
    return ('"' + r"(?:…|<[^<>\"]+>)".join(re.escape(p) for p in parts) +
            '"')


def words(text):
    return " ".join(text.split())


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(ZIP)
        cls.version = re.fullmatch(r"terazi-aktar-(\d+\.\d+\.\d+)\.zip",
                                   os.path.basename(ZIP)).group(1)
        cls.guide_bytes = cls.zip.read(GUIDE)

    def test_listing(self):
        names = [i.filename for i in self.zip.infolist()]
        self.assertEqual(names, sorted(EXES) + [GUIDE])

    def test_entries_carry_nothing_of_the_build_machine(self):
        infos = self.zip.infolist()
        for info in infos:
            self.assertEqual(info.date_time, infos[0].date_time, info)
            self.assertEqual(info.create_system, 0, info)
            self.assertEqual(info.external_attr, 0x20, info)  # archive bit
            self.assertEqual(info.extra, b"", info)
            self.assertEqual(info.comment, b"", info)
        self.assertEqual(self.zip.comment, b"")

    def test_each_exe_is_a_windows_program_for_its_folder(self):
        for name, machine in EXES.items():
            self.assertEqual(pe_machine_and_subsystem(self.zip.read(name)),
                             (machine, 2),  # IMAGE_SUBSYSTEM_WINDOWS_GUI
                             name)

    def test_each_exe_starts_on_windows_7(self):
        for name in EXES:
            imports, delayed = pe_imports(self.zip.read(name))
            # The table is read at all: calls that every build makes.
            self.assertIn("MessageBoxW", imports.get("USER32.DLL", []), name)
            self.assertIn("CreateFileW", imports.get("KERNEL32.DLL", []),
                          name)
            # A delay-loaded import would be missed here.
            self.assertFalse(delayed, name)
            self.assertLessEqual(set(imports), WINDOWS_DLLS, name)
            later = {f"{dll}!{f} (Windows {LATER_THAN_WINDOWS_7[f]})"
                     for dll, functions in imports.items()
                     for f in functions if f in LATER_THAN_WINDOWS_7}
            self.assertEqual(later, set(), name)

    def test_guide_is_utf8_with_bom_and_crlf_on_three_pages(self):
        data = self.guide_bytes
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:8])
        text = data[3:].decode("utf-8")
        self.assertTrue(text.endswith("\r\n"))
        self.assertNotRegex(text, r"\r(?!\n)|(?<!\r)\n",
                            "a bare CR or LF")
        lines = text.split("\r\n")[:-1]
        self.assertLessEqual(len(lines), PAGES * PAGE_LINES)
        for line in lines:
            self.assertLessEqual(len(line), PAGE_COLUMNS, line)
        self.assertIn(self.version, lines[0])
        self.assertNotIn("@", text, "a placeholder left in the guide")

    def test_guide_names_both_programs_the_driver_and_the_files(self):
        text = words(self.guide_bytes[3:].decode("utf-8"))
        for needed in ["64-bit\\terazi-aktar.exe", "32-bit\\terazi-aktar.exe",
                       "ODBC", '"SQL Server"', "C:\\aktar\\TERAZI.txt",
                       "C:\\aktar\\PLU LİSTE.txp",
                       "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt"]:
            self.assertIn(needed, text)



class GuideTextsTest(unittest.TestCase):
    """The guide against the one list of texts: the guide of the package
    when one is given, else package/KULLANIM.txt."""

    @classmethod
    def setUpClass(cls):
        if ZIP:
            with zipfile.ZipFile(ZIP) as z:
                text = z.read(GUIDE)[3:].decode("utf-8")
        else:
            with open(os.path.join(SOURCE, "package", GUIDE),
                      encoding="utf-8") as f:
                text = f.read()
        cls.guide = words(text)
        cls.texts = program_texts()
        cls.sources = program_sources()

    def users(self, name):
        return [path for path, source in self.sources.items()
                if re.search(rf"\b{name}\b", source)]

    def test_guide_explains_every_text_of_the_program(self):
        self.assertGreaterEqual(len(self.texts), 30, self.texts)
        explained = 0
        for name, text in sorted(self.texts.items()):
            users = self.users(name)
            self.assertTrue(users, f"{name} is in the list but never shown")
            # Only the Linux program shows a text used by *_posix.cpp alone;
            # the guide is for the Windows package.
            if all(re.search(r"_posix\.(cpp|h)$", u) for u in users):
                continue
            explained += 1
            self.assertTrue(re.search(guide_pattern(text), self.guide),
                            f"{name} {text!r} is not quoted in the guide")
        self.assertGreaterEqual(explained, 30)

    def test_no_text_outside_the_list(self):
        # A text shown to the user has letters beyond ASCII (Turkish) where
        # the list's have; a Windows path may have them too.
        for path, source in sorted(self.sources.items()):
            code = re.sub(r"'(?:[^'\\\n]|\\.)+'", "", source)
            code = re.sub(r"//[^\n]*", "", code)
            # The names of FillText's placeholders are the list's own words.
            code = re.sub(r'\{\s*"[^"\n]*"\s*,', "{", code)
            for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', code):
                literal = m.group(1)
                if re.match(r"[A-Z]:\\\\", literal):
                    continue
                self.assertTrue(literal.isascii(),
                                f"{path}: {literal!r} belongs in {TEXTS}")

    def test_every_fill_names_the_placeholders_of_its_text(self):
        # FillText puts values by name: each call gives exactly the names of
        # its text's placeholders, so that no placeholder shows as it
        # stands and no value is lost.
        calls = 0
        for path, source in sorted(all_sources().items()):
            for text_name, names in fill_text_calls(source):
                if text_name not in self.texts:
                    continue
                calls += 1
                wanted = sorted(set(re.findall(r"\{([^}]*)\}",
                                               self.texts[text_name])))
                self.assertEqual(sorted(names), wanted,
                                 f"{path}: FillText({text_name}, ...)")
        self.assertGreaterEqual(calls, 15)

    def test_no_status_text_outside_the_list(self):
        # A reason the program writes itself reaches the user's box after
        # the headline, so it comes from the list, in Turkish; the system's
        # and the driver's own words come from them.
        for path, source in sorted(self.sources.items()):
            if path in STATUS_TEXTS_NEVER_SHOWN:
                continue
            code = re.sub(r"//[^\n]*", "", source)
            for m in re.finditer(r"Status::Error\(\s*(\"|std::string\(\")",
                                 code):
                line = code[:m.start()].count("\n") + 1
                self.fail(f"{path}:{line}: a Status text belongs in {TEXTS}")

    def test_placeholders_are_shown_as_the_guide_quotes_them(self):
        pattern = guide_pattern("PLU {plu}: {fiyatlar}")
        for quoted in ['"PLU …: …"', '"PLU <kod>: <adlar ve fiyatlar>"']:
            self.assertRegex(quoted, pattern)
        self.assertNotRegex('"PLU 7: …"', pattern)


def main():
    global ZIP
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--zip")
    args, rest = parser.parse_known_args()
    if args.zip:
        ZIP = os.path.abspath(args.zip)
    elif not rest:
        rest = ["GuideTextsTest"]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
