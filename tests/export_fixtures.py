"""What the end-to-end tests of the program on Linux (tests/e2e/export_test.py)
and under Wine (tests/e2e_win/export_win_test.py) both expect: the
messages, the files' lines byte for byte, the POS databases that give them
and the checks around them. No test of its own."""

import decimal
import os
import re
import socket
import sqlite3

_HERE = os.path.dirname(os.path.abspath(__file__))

# The folder of the Linux tests' SQL files (schema.sql and the others).
SQL_DIR = os.path.join(_HERE, "e2e")
MAKE_POS_DB = os.path.join(_HERE, "..", "bench", "make_pos_db.py")
DEMO = os.path.join(_HERE, "..", "scripts", "demo")

COMPLETION = ("TERAZİ DOSYANIZ C:\\aktar\\  klasorunde oluşturuldu."
              "Terazi programından terazinize yolayabilirsiniz")


def count_line(scale, others=0):
    """The line after the completion text, after its line end: the items in
    the scale file of bytes `scale` (its lines that are not empty) and the
    rows of the product list whose barcode is not 4 characters long."""
    items = sum(1 for line in scale.split(CRLF) if line)
    if not others:
        return "\nTerazi dosyasına %d ürün yazıldı." % items
    return ("\nTerazi dosyasına %d ürün yazıldı; barkodu 4 karakter olmayan "
            "%d ürün aktarılmadı." % (items, others))


def completion(scale, others=0):
    """The message of a run that wrote both files, before any warning."""
    return COMPLETION + count_line(scale, others)


CONNECT_FAILED = ("POS veritabanına bağlanılamadı. "
                  "Terazi dosyaları değiştirilmedi.")
QUERY_FAILED = "Ürün listesi okunamadı. Terazi dosyaları değiştirilmedi."
WRITE_FAILED = "Terazi dosyası yazılamadı: "
WRITTEN = "Terazi dosyası yazıldı: "
FILES_UNCHANGED = "Terazi dosyaları değiştirilmedi."
KEPT_BACK = "Terazi dosyası değiştirilmedi: "
KEPT_BACK_LINES = {
    "TERAZI.txt": KEPT_BACK + "C:\\aktar\\TERAZI.txt: diğer dosya yazılamadı",
    "PLU LİSTE.txp": KEPT_BACK + "C:\\aktar\\PLU LİSTE.txp: diğer dosya "
                     "yazılamadı"}
FILES_DISAGREE = ("TERAZI.txt ile PLU LİSTE.txp artık birbirini tutmuyor: "
                  "sorunu giderip aktarımı yeniden çalıştırın.")
SETTINGS_FILE = "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt"
# The headline of a local mode that could not connect: no settings file (a
# PC with its own SQL Server), or the file's state, the cause, first.
LOCAL_NO_SETTINGS = ("Ayar dosyası %s yok; bu yüzden yerel veritabanı (bu "
                     "bilgisayarın SQL Server'ı) denendi ve ona "
                     "bağlanılamadı. Terazi dosyaları değiştirilmedi."
                     % SETTINGS_FILE)


def local_failed(state):
    return ("Ayar dosyası %s: %s. Bu yüzden yerel veritabanı denendi ve ona "
            "bağlanılamadı. Terazi dosyaları değiştirilmedi."
            % (SETTINGS_FILE, state))


NO_DECLARATION = local_failed('ilk satırı (<?xml version="1.0"?> gibi XML '
                              "bildirimi) eksik")
# Local mode's server, where nothing answers on this machine.
LOCAL_UNREACHABLE = "SQL Server localhost bulunamadı ya da bağlantıyı reddetti."
BUSY = ("Başka bir terazi aktarımı sürüyor. "
        "Terazi dosyaları değiştirilmedi.")

SCALE_FILE = "TERAZI.txt"
PLU_FILE = "PLU LİSTE.txp"
PASSWORD = "Gizli&Şifre-7731"
CRLF = b"\r\n"


# Where local mode looks for SQL Server: its default port on this machine.
LOCAL_SQL_SERVER = [(socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")]
SQL_SERVER_PORT = 1433


def local_sql_server_answers():
    """Whether something takes connections where local mode connects, which
    the tests that see local mode fail need to be refused."""
    for family, address in LOCAL_SQL_SERVER:
        try:
            sock = socket.socket(family, socket.SOCK_STREAM)
        except OSError:
            continue
        with sock:
            sock.settimeout(5)
            try:
                sock.connect((address, SQL_SERVER_PORT))
            except OSError:
                continue
        return True
    return False


def skip_if_local_sql_server(test):
    """Skips `test` when local mode would reach a SQL Server here."""
    if local_sql_server_answers():
        test.skipTest("something listens on port %d of this machine, where "
                      "local mode connects: it would not fail"
                      % SQL_SERVER_PORT)


def ansi(text):
    return text.encode("cp1254")


def scale_line(plu, name, price):
    """The 56-character scale line from its already cut pieces."""
    assert len(plu) == 4 and len(price) == 8 and len(name) <= 21
    line = "270" + plu + "    " + name.ljust(21) + plu + price + "010000100004"
    assert len(line) == 56
    return ansi(line) + CRLF


def plu_line(name, plu, price):
    """The 21-field PLU list line from its already cut pieces."""
    fields = ["0", name, "0", plu, "7", price, "4", "27", " 0.000", "14", "0",
              " 0.000", "5", "0", "0", "0", "0", "0", "0", "", "0"]
    return ansi("\t".join(fields)) + CRLF


LONG_NAME = "İskender Kebap Özel Tabağı Büyük"

# The files the rows of main_paths.sql give, in query order.
MAIN_SCALE = b"".join([
    scale_line("1   ", "Çay", "00001250"),
    scale_line("123 ", "Şiş Köfte", "00018500"),
    scale_line("123 ", "Şiş Köfte", "00009250"),
    # "123" and "12345" have no line.
    scale_line("1234", LONG_NAME[:21], "00123456"),
    scale_line("42  ", "", "00000725"),  # null name
    CRLF,  # a null price fails the line
    scale_line("12  ", "Soda", "00000013"),  # blanks around the digits
    # A null barcode is not among the rows.
    scale_line("    ", "Boş Fiyat", "00000000"),
    scale_line("555 ", "Tab İçeren", "00000300"),  # a tab becomes a blank
    scale_line("777 ", "Kahve ?", "00002000"),  # not in Windows-1254
    CRLF,  # an inner blank is no number
    CRLF,
])
MAIN_PLU = b"".join([
    plu_line("Çay", "1   ", "1250"),
    plu_line("Şiş Köfte", "123 ", "18500"),
    plu_line("Şiş Köfte", "123 ", "9250"),
    plu_line(LONG_NAME[:25], "1234", "123456"),
    plu_line("", "42  ", "725"),
    CRLF,
    plu_line("Soda", "12  ", "13"),
    plu_line("Boş Fiyat", "    ", ""),
    plu_line("Tab İçeren", "555 ", "300"),
    plu_line("Kahve ?", "777 ", "2000"),
    CRLF,
    CRLF,
])

SECOND_RUN_SQL = """
INSERT INTO MenuItems VALUES (1, 'Mercimek Çorbası', '0305');
INSERT INTO MenuItemPortions VALUES (1, 1, 'Normal');
INSERT INTO MenuItemPrices VALUES (1, 1, 45.5);
"""
SECOND_SCALE = scale_line("305 ", "Mercimek Çorbası", "00004550") + CRLF
SECOND_PLU = plu_line("Mercimek Çorbası", "305 ", "4550") + CRLF

# The completion message's list of rows left out of a file, after an empty
# line.
MAIN_LEFT_OUT = ("\n\n2 ürün terazi dosyalarına yazılamadı:\n"
                 "Su (barkod \"0007\"): fiyat yok\n"
                 "Tost (barkod \"1 23\"): barkod sayı değil")

# The section on PLU codes written with more than one price or name, after an
# empty line; then one line per PLU code.
CLASH_HEADING = ("%d PLU kodu terazi dosyalarında birden çok fiyatla ya da "
                 "adla var. Terazi bir PLU kodu için bunlardan yalnız birini "
                 "tutar; etikete yanlış fiyat çıkabilir:")


def clash_section(count, *lines):
    return "\n\n" + "\n".join([CLASH_HEADING % count] + list(lines))


# The section on names whose letters the files' code page lacks, after an
# empty line; then one line per name.
INEXACT_HEADING = ("%d ürünün adında %d kod sayfasında olmayan harfler var; "
                   "bu harfler terazi dosyalarına en yakın harfle ya da "
                   "\"?\" olarak yazıldı:")


# Its last line: what to do, by the files' code page.
INEXACT_ACTION = {
    1254: "Bu harfleri POS'ta ürün adlarından silin.",
    None: ("Windows'un sistem yerel ayarını Türkçe (Türkiye) yapın; adımlar "
           "KULLANIM.txt'de."),
}


def inexact_section(count, code_page, *lines):
    return "\n\n" + "\n".join(
        [INEXACT_HEADING % (count, code_page)] + list(lines) +
        [INEXACT_ACTION.get(code_page, INEXACT_ACTION[None])])


# The report file that holds every item of the lists, and the message's line
# that names it, before the lists.
REPORT_FILE = "Aktarım raporu.txt"
REPORT_TEMPORARY = REPORT_FILE + ".terazi-aktar.tmp"
REPORT_LINE = "Listelerin tamamı: C:\\aktar\\Aktarım raporu.txt"
REPORT_NOT_WRITTEN = "Aktarım raporu yazılamadı: C:\\aktar\\Aktarım raporu.txt: "
REPORT_NOT_REMOVED = ("Eski aktarım raporu silinemedi: "
                      "C:\\aktar\\Aktarım raporu.txt: ")


def with_report(lists, changes=""):
    """The lists after the completion message (each after an empty line),
    led by the line that names the report file, which is also written when
    the `changes` line tells of changes; "" without either."""
    if lists or changes.startswith(CHANGES_PREFIX):
        return "\n\n" + REPORT_LINE + lists
    return ""


# The line after the count when TERAZI.txt was replaced: what changed against
# the scale file it replaced, that nothing did, or that the old file was no
# scale file. A run without an old file has none.
CHANGES_PREFIX = "Önceki terazi dosyasına göre: "
NO_CHANGES = "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok."
NOT_COMPARED = "Önceki terazi dosyası okunamadı; değişenler gösterilmedi."


def changes_line(changes):
    return "\n" + changes if changes else ""


# A menu, and the database changed after a run: three prices, a name, an
# item added and two removed; what the next run tells of it, in the box and
# in the report (each kind in the order of the PLU codes).
CHANGES_MENU = [("Ayran", "1001", "12.50"), ("Kola", "1002", "10"),
                ("Su", "1003", "5"), ("Çay", "1004", "7"),
                ("Soda", "1005", "6"), ("Tost", "1006", "40")]
CHANGES_SQL = """
UPDATE MenuItemPrices SET Price = 13 WHERE Id = 1;
UPDATE MenuItemPrices SET Price = 11 WHERE Id = 2;
UPDATE MenuItemPrices SET Price = 6 WHERE Id = 3;
UPDATE MenuItems SET Name = 'Karışık Tost' WHERE Id = 6;
DELETE FROM MenuItemPrices WHERE Id IN (4, 5);
INSERT INTO MenuItems VALUES (7, 'Kahve', '1007');
INSERT INTO MenuItemPortions VALUES (7, 7, 'N');
INSERT INTO MenuItemPrices VALUES (7, 7, 30);
"""
CHANGED_MENU = [("Ayran", "1001", "13"), ("Kola", "1002", "11"),
                ("Su", "1003", "6"), ("Karışık Tost", "1006", "40"),
                ("Kahve", "1007", "30")]
CHANGES = (CHANGES_PREFIX + "3 ürünün fiyatı değişti, 1 ürünün adı "
           "değişti, 1 yeni PLU, 2 PLU çıkarıldı.")
CHANGES_REPORT = [
    "Önceki terazi dosyasına göre değişen 7 PLU kodu:",
    "Fiyatı değişti: PLU 1001 Ayran: 12,50 → 13,00",
    "Fiyatı değişti: PLU 1002 Kola: 10,00 → 11,00",
    "Fiyatı değişti: PLU 1003 Su: 5,00 → 6,00",
    "Adı değişti: PLU 1006: Tost → Karışık Tost",
    "Yeni: PLU 1007: Kahve 30,00",
    "Çıkarıldı: PLU 1004: Çay 7,00",
    "Çıkarıldı: PLU 1005: Soda 6,00",
]


def menu_files(rows):
    """Both files of `rows` (name, 4-digit barcode without leading zeros,
    price with at most two decimals) as the program writes them."""
    scale, plu = [], []
    for name, barcode, price in rows:
        hundredths = round(float(price) * 100)
        scale.append(scale_line(barcode, name, "%08d" % hundredths))
        plu.append(plu_line(name, barcode, str(hundredths)))
    return b"".join(scale) + CRLF, b"".join(plu) + CRLF


# main_paths.sql: after the rows left out, the two portions of Şiş Köfte,
# then the coffee cup that Windows-1254 lacks.
MAIN_WARNINGS = MAIN_LEFT_OUT + clash_section(
    1, "PLU 123: Şiş Köfte 185,00 / 92,50") + inexact_section(
        1, 1254, "Kahve ☕ (barkod \"0777\")")

# Names with letters Windows-1254 lacks among Turkish ones.
INEXACT_ROWS = [("Şiş Köfte", "0001", "10"), ("Pizza 🍕", "0002", "5"),
                ("İçli Köfte Ğ", "0003", "4"), ("餃子 Tabağı", "0004", "7.5"),
                ("Ayran", "0005", "2")]
INEXACT_WARNINGS = inexact_section(2, 1254, "Pizza 🍕 (barkod \"0002\")",
                                   "餃子 Tabağı (barkod \"0004\")")
INEXACT_SCALE = b"".join([
    scale_line("1   ", "Şiş Köfte", "00001000"),
    scale_line("2   ", "Pizza ?", "00000500"),
    scale_line("3   ", "İçli Köfte Ğ", "00000400"),
    scale_line("4   ", "?? Tabağı", "00000750"),
    scale_line("5   ", "Ayran", "00000200"),
    CRLF,
])
INEXACT_PLU = b"".join([
    plu_line("Şiş Köfte", "1   ", "1000"),
    plu_line("Pizza ?", "2   ", "500"),
    plu_line("İçli Köfte Ğ", "3   ", "400"),
    plu_line("?? Tabağı", "4   ", "750"),
    plu_line("Ayran", "5   ", "200"),
    CRLF,
])

# The demo's database (scripts/demo): two portions of İskender Kebap, and
# Çay at 15.00 and 0.125.
DEMO_SCALE = b"".join([
    scale_line("101 ", "Mercimek Çorbası", "00006500"),
    scale_line("102 ", "İskender Kebap", "00028000"),
    scale_line("102 ", "İskender Kebap", "00039550"),
    scale_line("103 ", "Adana Kebap", "00025000"),
    scale_line("104 ", "Lahmacun", "00001250"),
    scale_line("105 ", "Kıymalı Pide", "00014000"),
    scale_line("106 ", "Çoban Salata", "00007500"),
    scale_line("1234", "Şiş Köfte Porsiyonu B", "00123456"),
    scale_line("250 ", "Künefe", "00011000"),
    scale_line("7   ", "Çay", "00001500"),
    scale_line("7   ", "Çay", "00000013"),
    scale_line("8   ", "Su", "00000000"),
    CRLF,
])
DEMO_PLU = b"".join([
    plu_line("Mercimek Çorbası", "101 ", "6500"),
    plu_line("İskender Kebap", "102 ", "28000"),
    plu_line("İskender Kebap", "102 ", "39550"),
    plu_line("Adana Kebap", "103 ", "25000"),
    plu_line("Lahmacun", "104 ", "1250"),
    plu_line("Kıymalı Pide", "105 ", "14000"),
    plu_line("Çoban Salata", "106 ", "7500"),
    plu_line("Şiş Köfte Porsiyonu Büyük", "1234", "123456"),
    plu_line("Künefe", "250 ", "11000"),
    plu_line("Çay", "7   ", "1500"),
    plu_line("Çay", "7   ", "13"),
    plu_line("Su", "8   ", ""),
    CRLF,
])
DEMO_CLASHES = clash_section(2, "PLU 102: İskender Kebap 280,00 / 395,50",
                             "PLU 7: Çay 15,00 / 0,13")


def demo_sql():
    """The SQL with which scripts/demo makes its database."""
    with open(DEMO, encoding="utf-8") as f:
        m = re.search(r"<<'SQL'\n(.*?)\nSQL\n", f.read(), re.S)
    return m.group(1)


def menu_sql(rows, first=1):
    """A POS database's rows, one item, portion and price for each (name,
    barcode, price) in `rows`, in the query's order, numbered from
    `first`."""
    def value(v):
        return "NULL" if v is None else "'%s'" % v.replace("'", "''")
    sql = []
    for i, (name, barcode, price) in enumerate(rows, first):
        sql.append("INSERT INTO MenuItems VALUES (%d, %s, %s);" %
                   (i, value(name), value(barcode)))
        sql.append("INSERT INTO MenuItemPortions VALUES (%d, %d, 'N');" %
                   (i, i))
        sql.append("INSERT INTO MenuItemPrices VALUES (%d, %d, %s);" %
                   (i, i, "NULL" if price is None else price))
    return "\n".join(sql)


# The same PLU code, name and price (12.5 and 12.50 alike) is the same line:
# no clash.
DUPLICATE_ROWS = [("Ayran", "0012", "12.5"), ("Ayran", "0012", "12.50"),
                  ("Çay", "0007", "15"), ("Çay", "0007", "15")]
DUPLICATE_SCALE = (scale_line("12  ", "Ayran", "00001250") * 2 +
                   scale_line("7   ", "Çay", "00001500") * 2 + CRLF)
DUPLICATE_PLU = (plu_line("Ayran", "12  ", "1250") * 2 +
                 plu_line("Çay", "7   ", "1500") * 2 + CRLF)

# Twelve PLU codes with two prices each: ten are told, in the order the files
# first have them. (No barcode has leading zeros: each is its PLU code.)
TWELVE_BARCODES = ["%04d" % (9000 - 700 * i) for i in range(12)]
TWELVE_ROWS = [("Ürün %d" % i, b, price)
               for i, b in enumerate(TWELVE_BARCODES)
               for price in ("1", "2.5")]
TWELVE_SCALE = b"".join(
    scale_line(b, name, "00000100" if price == "1" else "00000250")
    for name, b, price in TWELVE_ROWS) + CRLF
TWELVE_PLU = b"".join(
    plu_line(name, b, "100" if price == "1" else "250")
    for name, b, price in TWELVE_ROWS) + CRLF


def _twelve_clashes():
    lines = ["PLU %s: Ürün %d 1,00 / 2,50" % (b, i)
             for i, b in enumerate(TWELVE_BARCODES[:10])]
    return clash_section(12, *(lines + ["ve 2 PLU daha."]))


TWELVE_CLASHES = _twelve_clashes()

# Clashes beside rows left out. A row left out of a file puts no price on
# the scale, so it is no clash: Et (no price), Tost (a negative price, left
# out of the scale file only). Kola clashes. The rows left out are told
# first.
MIXED_ROWS = [("Et", "0005", "10"), ("Et", "0005", None),
              ("Kola", "0006", "10"), ("Kola", "0006", "12"),
              ("Tost", "0007", "10"), ("Tost", "0007", "-5")]
MIXED_WARNINGS = "\n".join([
    "",
    "",
    "2 ürün terazi dosyalarına yazılamadı:",
    "Et (barkod \"0005\"): fiyat yok",
    "Tost (barkod \"0007\"): fiyat eksi (yalnız TERAZI.txt dosyasında "
    "eksik)"]) + clash_section(1, "PLU 6: Kola 10,00 / 12,00")
MIXED_SCALE = b"".join([
    scale_line("5   ", "Et", "00001000"), CRLF,
    scale_line("6   ", "Kola", "00001000"),
    scale_line("6   ", "Kola", "00001200"),
    scale_line("7   ", "Tost", "00001000"), CRLF, CRLF])
MIXED_PLU = b"".join([
    plu_line("Et", "5   ", "1000"), CRLF,
    plu_line("Kola", "6   ", "1000"),
    plu_line("Kola", "6   ", "1200"),
    plu_line("Tost", "7   ", "1000"),
    plu_line("Tost", "7   ", "-500"), CRLF])


def other_barcodes(database):
    """How many rows of the product query on `database` have a barcode that
    is not 4 characters long (SQLite's length() counts characters)."""
    db = sqlite3.connect(database)
    db.execute("ATTACH DATABASE ? AS dbo", (database,))
    (count,) = db.execute(
        "SELECT COUNT(*) "
        "FROM dbo.MenuItemPrices INNER JOIN dbo.MenuItemPortions "
        "ON dbo.MenuItemPrices.MenuItemPortionId = dbo.MenuItemPortions.Id "
        "INNER JOIN dbo.MenuItems "
        "ON dbo.MenuItemPortions.MenuItemId = dbo.MenuItems.Id "
        "where MenuItems.Barcode is not null "
        "and length(MenuItems.Barcode) != 4").fetchone()
    db.close()
    return count


def expected_clashes(database):
    """The clash section an export of `database` shows, worked out here from
    its rows: a reference for databases too large to write it out. Knows the
    rows of bench/make_pos_db.py (names in Windows-1254, valid prices)."""
    db = sqlite3.connect(database)
    db.execute("ATTACH DATABASE ? AS dbo", (database,))
    rows = db.execute(
        "SELECT MenuItems.Name, MenuItems.Barcode, MenuItemPrices.Price "
        "FROM dbo.MenuItemPrices INNER JOIN dbo.MenuItemPortions "
        "ON dbo.MenuItemPrices.MenuItemPortionId = dbo.MenuItemPortions.Id "
        "INNER JOIN dbo.MenuItems "
        "ON dbo.MenuItemPortions.MenuItemId = dbo.MenuItems.Id "
        "where MenuItems.Barcode is not null").fetchall()
    db.close()
    plus = {}  # PLU -> [(written name, hundredths, shown name)], file order
    for name, barcode, price in rows:
        if len(barcode) != 4:
            continue
        assert barcode.isdigit() and name and name.isprintable(), barcode
        hundredths = int((decimal.Decimal(str(price)) * 100).quantize(
            1, rounding=decimal.ROUND_HALF_UP))
        assert 0 <= hundredths <= 99999999, price
        shown = name if len(name) <= 40 else name[:39] + "…"
        variants = plus.setdefault(int(barcode), [])
        key = (name[:25].encode("cp1254", "replace"), hundredths)
        if key not in [v[:2] for v in variants]:
            variants.append(key + (shown,))
    clashing = [(plu, v) for plu, v in plus.items() if len(v) > 1]
    if not clashing:
        return ""
    lines = []
    for plu, variants in clashing[:10]:
        prices = []
        for i, (_, hundredths, shown) in enumerate(variants[:3]):
            price = "%d,%02d" % divmod(hundredths, 100)
            if i == 0 or shown != variants[i - 1][2]:
                price = shown + " " + price
            prices.append(price)
        more = " / …" if len(variants) > 3 else ""
        lines.append("PLU %d: %s%s" % (plu, " / ".join(prices), more))
    if len(clashing) > 10:
        lines.append("ve %d PLU daha." % (len(clashing) - 10))
    return clash_section(len(clashing), *lines)


# The files and the list that the rows of left_out.sql give.
LEFT_OUT_SCALE = b"".join([
    CRLF,  # null price
    CRLF,  # text price
    CRLF,  # letters in the barcode
    CRLF,  # full-width digits in the barcode
    scale_line("5   ", "Kuzu Tandır", "99999999"),  # 999,999.99 fits
    CRLF,  # 1,000,000.00 would be cut to 100,000.00
    CRLF,  # -12.50 would be cut to -1.25
    CRLF,  # 10,000,000.00
    CRLF,  # -1,234,567.89
    CRLF,
    CRLF,
    scale_line("12  ", "Poğaça", "00001250"),
    CRLF,
    CRLF,
    CRLF,
])
LEFT_OUT_PLU = b"".join([
    CRLF,
    CRLF,
    CRLF,
    CRLF,
    plu_line("Kuzu Tandır", "5   ", "99999999"),
    plu_line("Kuzu Tandır Ziyafet", "6   ", "100000000"),
    plu_line("İade", "7   ", "-1250"),
    CRLF,  # 10,000,000.00 would be cut to 1,000,000.00
    CRLF,  # -1,234,567.89 would be cut to -123,456.78
    CRLF,
    CRLF,
    plu_line("Poğaça", "12  ", "1250"),
    CRLF,
    CRLF,
    CRLF,
])
LEFT_OUT_LIST = "\n".join([
    "",
    "",
    "12 ürün terazi dosyalarına yazılamadı:",
    "Çay (barkod \"0001\"): fiyat yok",
    "Ayran (barkod \"0002\"): fiyat sayı değil",
    "Tost (barkod \"12A4\"): barkod sayı değil",
    "Su (barkod \"１２３４\"): barkod sayı değil",
    "Kuzu Tandır Ziyafet (barkod \"0006\"): fiyat terazi alanına sığmıyor "
    "(yalnız TERAZI.txt dosyasında eksik)",
    "İade (barkod \"0007\"): fiyat eksi (yalnız TERAZI.txt dosyasında eksik)",
    "Düğün Menüsü (barkod \"0008\"): fiyat terazi alanına sığmıyor",
    "Büyük İade (barkod \"0009\"): fiyat eksi",
    "Simit (barkod \"0010\"): fiyat yok",
    "Boyoz (barkod \"0011\"): fiyat yok",
    "ve 2 ürün daha.",
])

# The rows of left_out.sql that the message does not list, which the report
# has.
LEFT_OUT_REST = ["Açma (barkod \"0013\"): fiyat yok",
                 "Poğaça (barkod \"0012\"): fiyat yok"]

# Beside left_out.sql's rows: 12 PLU codes with two prices, and 12 names
# that Windows-1254 lacks, each with two portions of one price (one entry
# each, and no clash).
REPORT_ROWS = ([("Kola %d" % i, "%04d" % (200 + i), price)
                for i in range(12) for price in ("10", "12")] +
               [("Pizza 🍕 %d" % i, "%04d" % (300 + i), "5")
                for i in range(12) for _ in range(2)])
REPORT_CLASH_LINES = ["PLU %d: Kola %d 10,00 / 12,00" % (200 + i, i)
                      for i in range(12)]
REPORT_INEXACT_LINES = ["Pizza 🍕 %d (barkod \"%04d\")" % (i, 300 + i)
                        for i in range(12)]


def report_lists(left_out, clashes, inexact, listed):
    """The three lists of the report's rows, each listing `listed` items
    (None: every one, as the report does), after an empty line each."""
    def section(heading, lines, more):
        shown = lines if listed is None else lines[:listed]
        rest = [] if listed is None or len(lines) <= listed else [
            more % (len(lines) - listed)]
        return "\n\n" + "\n".join([heading] + shown + rest)
    return (section("%d ürün terazi dosyalarına yazılamadı:" % len(left_out),
                    left_out, "ve %d ürün daha.") +
            section(CLASH_HEADING % len(clashes), clashes, "ve %d PLU daha.") +
            section(INEXACT_HEADING % (len(inexact), 1254), inexact,
                    "ve %d ürün daha.") + "\n" + INEXACT_ACTION[1254])


# The new file that stands for each output while it is written.
TEMPORARY = {SCALE_FILE: SCALE_FILE + ".terazi-aktar.tmp",
             PLU_FILE: PLU_FILE + ".terazi-aktar.tmp"}

# A 20,000,000-character name and a 5,000,000-character barcode among
# normal rows (add_huge_rows): a run reads only the beginning of each.
HUGE_NAME = ("Dev Boy Karışık Pizza Şöleni " * 700000)[:20000000]
HUGE_BARCODE = "7" * 5000000


def add_normal_items(con):
    """Adds on `con` the items "Ürün 1" to "Ürün 400" (barcodes "0001" to
    "0400"), each with its portion of the same number; no prices."""
    for i in range(1, 401):
        con.execute("INSERT INTO MenuItems VALUES (?, ?, ?)",
                    (i, "Ürün %d" % i, "%04d" % i))
        con.execute("INSERT INTO MenuItemPortions VALUES (?, ?, 'Normal')",
                    (i, i))


def normal_lines(i):
    """The scale line and the PLU list line of add_normal_items' item `i`
    priced "i.25"."""
    code, name = str(i).ljust(4), "Ürün %d" % i
    return (scale_line(code, name, "%08d" % (100 * i + 25)),
            plu_line(name, code, str(100 * i + 25)))


def add_huge_rows(database):
    """Adds to a database made from schema.sql 400 normal rows, and in their
    middle an item of HUGE_NAME with two portions (one priced, one without a
    price) and an item with HUGE_BARCODE."""
    con = sqlite3.connect(database)
    with con:
        add_normal_items(con)
        con.execute("INSERT INTO MenuItems VALUES (401, ?, '0401')",
                    (HUGE_NAME,))
        con.execute("INSERT INTO MenuItems VALUES (402, 'Uzun Barkod', ?)",
                    (HUGE_BARCODE,))
        for portion, item in ((401, 401), (402, 401), (403, 402)):
            con.execute("INSERT INTO MenuItemPortions VALUES (?, ?, 'Normal')",
                        (portion, item))
        price_id = 0
        for portion in list(range(1, 201)) + [401, 402, 403] + list(
                range(201, 401)):
            price_id += 1
            price = None if portion == 402 else (
                "9.99" if portion > 400 else "%d.25" % portion)
            con.execute("INSERT INTO MenuItemPrices VALUES (?, ?, ?)",
                        (price_id, portion, price))
    con.close()


def huge_rows_files():
    """The files and the completion message's list that add_huge_rows'
    rows give."""
    scale, plu = [], []
    for i in list(range(1, 201)) + [401, 402] + list(range(201, 401)):
        code = str(i).ljust(4)
        if i == 401:
            scale.append(scale_line(code, HUGE_NAME[:21], "00000999"))
            plu.append(plu_line(HUGE_NAME[:25], code, "999"))
        elif i == 402:  # no price
            scale.append(CRLF)
            plu.append(CRLF)
        else:
            scale_text, plu_text = normal_lines(i)
            scale.append(scale_text)
            plu.append(plu_text)
    left_out = ("\n\n1 ürün terazi dosyalarına yazılamadı:\n"
                "%s… (barkod \"0401\"): fiyat yok" % HUGE_NAME[:39])
    return b"".join(scale) + CRLF, b"".join(plu) + CRLF, left_out


OLD_SCALE = b"old scale file\r\n"
OLD_PLU = b"old PLU list\r\n"
