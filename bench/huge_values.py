#!/usr/bin/env python3
"""Time and peak memory of a run with one huge value among normal rows.

usage: huge_values.py PROGRAM [LIMIT_SECONDS]

Runs the export PROGRAM on the rows of the end-to-end tests' huge-value
case: 400 normal rows around a 20,000,000-character name (twice: priced and
without a price) and a 5,000,000-character barcode, and on the same 400
normal rows alone, through both drivers: the SQLite3 driver (an SQLite POS
database) and FreeTDS with nvarchar(max) name and barcode columns (the
project's TDS test server, which encodes its reply while the run waits: its
time is part of the figure). Each run is
stopped after LIMIT_SECONDS (default 120) and then shown as such. Prints per
driver and case the seconds, the peak memory (maximum resident set) and
whether the files are the ones the tests expect.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import export_vs_dump as common  # noqa: E402
import export_test as sqlite_rows  # noqa: E402
import sqlserver_test as tds_rows  # noqa: E402
import tds_server  # noqa: E402

SCALE_FILE = "TERAZI.txt"
PLU_FILE = "PLU LİSTE.txp"


def run(program, prefix, limit):
    """(seconds or None when stopped, peak MiB, exit status)."""
    with tempfile.NamedTemporaryFile("r") as rusage:
        start = time.perf_counter()
        proc = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", rusage.name, program],
            env=dict(os.environ, WINEPREFIX=prefix), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        try:
            status = proc.wait(timeout=limit)
            seconds = time.perf_counter() - start
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            return None, None, None
        return seconds, int(rusage.read().split()[-1]) / 1024, status


def files_of(prefix):
    aktar = os.path.join(prefix, "drive_c", "aktar")
    out = []
    for name in (SCALE_FILE, PLU_FILE):
        try:
            with open(os.path.join(aktar, name), "rb") as f:
                out.append(f.read())
        except FileNotFoundError:
            out.append(None)
    return out


def sqlite_cases(workdir):
    """(case, connection string, expected files, cleanup) per case."""
    for case, huge in (("normal", False), ("huge", True)):
        db = os.path.join(workdir, "huge-%s.db" % case)
        if os.path.exists(db):
            os.remove(db)
        with open(os.path.join(HERE, "..", "tests", "e2e", "schema.sql"),
                  encoding="utf-8") as f:
            subprocess.run(["sqlite3", "-bail", db], input=f.read(),
                           text=True, check=True)
        if huge:
            sqlite_rows.add_huge_rows(db)
            scale, plu, _ = sqlite_rows.huge_rows_files()
        else:
            normal_rows(db)
            scale, plu = normal_files()
        yield case, "Driver=SQLite3;Database=" + db, [scale, plu], None


def normal_rows(db):
    import sqlite3  # pylint: disable=import-outside-toplevel
    con = sqlite3.connect(db)
    with con:
        sqlite_rows.add_normal_items(con)
        for i in range(1, 401):
            con.execute("INSERT INTO MenuItemPrices VALUES (?, ?, ?)",
                        (i, i, "%d.25" % i))
    con.close()


def normal_files():
    scale, plu = zip(*(sqlite_rows.normal_lines(i) for i in range(1, 401)))
    return [b"".join(scale) + b"\r\n", b"".join(plu) + b"\r\n"]


def tds_cases():
    for case in ("normal", "huge"):
        rows = (tds_rows.huge_rows()[0] if case == "huge" else
                tds_rows.many_rows(400))
        # Encoded when the query comes, so that the server can cut values
        # to what SET TEXTSIZE asked for, as SQL Server does.
        scen = tds_rows.scenario(rows, name_length="max",
                                 barcode_length="max")
        server = tds_server.TdsServer(scen).start()
        text = ("Data Source=127.0.0.1,%d;Initial Catalog=%s;User ID=%s;"
                "Password=%s" % (server.port, tds_rows.DATABASE, tds_rows.USER,
                                 tds_rows.PASSWORD))
        yield case, text, list(tds_rows.expected_files(rows)), server.stop


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: huge_values.py PROGRAM [LIMIT_SECONDS]")
    program = os.path.abspath(sys.argv[1])
    limit = float(sys.argv[2]) if len(sys.argv) == 3 else 120.0
    workdir = tempfile.mkdtemp(prefix="terazi-bench-huge-")
    print("%-8s %-7s %10s %9s %s" % ("driver", "rows", "seconds", "peak MiB",
                                     "files"))
    try:
        for driver, cases in (("SQLite3", sqlite_cases(workdir)),
                              ("FreeTDS", tds_cases())):
            for case, connection, expected, cleanup in cases:
                prefix = common.make_prefix(connection)
                try:
                    seconds, peak, status = run(program, prefix, limit)
                    got = files_of(prefix)
                finally:
                    shutil.rmtree(prefix, ignore_errors=True)
                    if cleanup:
                        cleanup()
                if seconds is None:
                    print("%-8s %-7s %10s %9s %s" %
                          (driver, case, "> %.0f" % limit, "-",
                           "stopped unfinished"), flush=True)
                    continue
                verdict = ("as expected" if got == expected else
                           "NOT as expected (exit %d)" % status)
                print("%-8s %-7s %10.2f %9.1f %s" %
                      (driver, case, seconds, peak, verdict), flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
