#!/usr/bin/env python3
"""Times the export on the SQLite path against a bare fetch of the same rows.

usage: export_vs_dump.py PROGRAM FETCH WORKDIR [ROWS...]

For each size it makes (or reuses) an SQLite POS database in WORKDIR, then
runs, in turns whose order rotates, in the same process tree: the export
PROGRAM in a throwaway Wine prefix whose settings point at that database;
FETCH (bench/odbc_fetch), which only fetches the product query's rows through
the same SQLite3 ODBC driver, connected and attached as the export does;
FETCH again followed by the durable write of two files of the sizes the
export wrote (odbc_fetch --durable-write): the floor of the job on this path;
and, for comparison, the sqlite3 command line writing the rows to a file.
The export whose figures the goals judge runs with no old scale file:
before each run the first byte of the previous TERAZI.txt is changed, so
that the run replaces files of the same sizes, as the floor does, but reads
no more than the first line of the old one (no scale file: nothing
compared). Beside it the export runs in a second prefix where the scale file
of its previous run stands, which it reads and compares with the lines it
writes, as at a restaurant. Prints per size the median seconds of each, the medians of
the runs' ratios of the export to the floor (the goal), to the bare fetch and
to the dump, and the export's peak memory, then the sha256 of both files per
size, the cost of the old scale file (export with it / without it, goal at
most 1.10), a line "floor ratio at N rows, sqlite: X.XX" and a line "old
scale file ratio at N rows: X.XX" per size, and last "ratio at 1000000
rows: X.XX" (export / bare fetch) when that size is run.
TERAZI_BENCH_RUNS sets the runs per size (for a machine that is not quiet).
"""

import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_pos_db  # noqa: E402

QUERY = (
    "SELECT dbo.MenuItemPrices.MenuItemPortionId, dbo.MenuItemPrices.Price, "
    "dbo.MenuItems.Name, dbo.MenuItems.Barcode, dbo.MenuItemPortions.MenuItemId "
    "FROM     dbo.MenuItemPrices INNER JOIN   dbo.MenuItemPortions ON "
    "dbo.MenuItemPrices.MenuItemPortionId = dbo.MenuItemPortions.Id INNER JOIN"
    "                   dbo.MenuItems ON dbo.MenuItemPortions.MenuItemId = "
    "dbo.MenuItems.Id where MenuItems.Barcode  is not null")
assert len(QUERY) == 407

SIZES = [1000, 10000, 100000, 1000000]
# Runs of each program per size: the small sizes take milliseconds and vary
# with the machine's load, so they get more.
RUNS_SMALL = 21
RUNS_LARGE = 7
# The export's own connection string options on the SQLite path
# (posdb/connstr.cpp), so that the bare fetch opens the database alike.
SQLITE_OPTIONS = ";StepAPI=1;NoCreat=1;Timeout=5000"
# The goal on this path: the export at most this many times the floor (bare
# fetch and durable write) at every size.
FLOOR_GOAL = 1.2
# Reading and comparing the old scale file of the same rows: the export with
# it at most this many times the export without it.
OLD_FILE_GOAL = 1.10
# And at most this many times the floor's CPU time (user and system, both
# threads), at every size on either path: the second processor is not free
# on a terminal whose POS program runs beside the export.
CPU_GOAL = 1.3
SCALE_FILE = "TERAZI.txt"
LIST_FILE = "PLU LİSTE.txp"
MB = 1024 * 1024
# The export's memory stays flat: its peak at any size.
MEMORY_LIMIT = 32 * MB


def database(workdir, rows):
    """The database of `rows` price rows, made again when the generator is
    newer than it."""
    path = os.path.join(workdir, "pos-%d.db" % rows)
    generator = os.path.join(HERE, "make_pos_db.py")
    if (not os.path.exists(path) or
            os.path.getmtime(path) < os.path.getmtime(generator)):
        make_pos_db.make(rows, path + ".new")
        os.replace(path + ".new", path)
    return path


def make_prefix(connection_string):
    """A throwaway Wine prefix whose POS settings hold `connection_string`,
    with an empty C:\\aktar\\."""
    prefix = tempfile.mkdtemp(prefix="terazi-bench-")
    settings_dir = os.path.join(prefix, "drive_c", "LumPOS-Restaurant",
                                "Lumuser")
    os.makedirs(settings_dir)
    os.makedirs(os.path.join(prefix, "drive_c", "aktar"))
    with open(os.path.join(settings_dir, "LumSettings.txt"), "w",
              encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<Settings>\n'
                "  <ConnectionString>%s</ConnectionString>\n</Settings>\n" %
                escape(connection_string))
    return prefix


def timed(argv, env=None, stdout=subprocess.DEVNULL):
    """Runs argv under /usr/bin/time; returns (seconds, peak KiB, CPU seconds
    of user and system time). The peak is /usr/bin/time's report of the
    program; the CPU time is the system's accounting of /usr/bin/time and the
    program it waited for, in microseconds, where /usr/bin/time would give
    hundredths of a second."""
    with tempfile.NamedTemporaryFile("r") as rusage:
        start = time.perf_counter()
        proc = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", rusage.name] + argv, env=env,
            stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE)
        err = proc.stderr.read()  # a few lines at most
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        proc.stderr.close()
        if proc.returncode != 0:
            sys.exit("bench: %s failed (exit %d): %s" %
                     (argv[0], proc.returncode,
                      err.decode(errors="replace").strip()))
        return (seconds, int(rusage.read().split()[-1]),
                usage.ru_utime + usage.ru_stime)


def runs_for(rows):
    if os.environ.get("TERAZI_BENCH_RUNS"):
        return int(os.environ["TERAZI_BENCH_RUNS"])
    return RUNS_SMALL if rows <= 100000 else RUNS_LARGE


def durable_floor(fetch_argv, folder, sizes):
    """FETCH's argv that after the fetch writes two files of `sizes` bytes
    into `folder` as the export writes its files."""
    os.makedirs(folder, exist_ok=True)
    return ([fetch_argv[0], "--durable-write", folder] +
            [str(n) for n in sizes] + fetch_argv[1:])


def alternate(commands, runs):
    """Runs each of `commands` (name: (argv, env) or (argv, env, before),
    `before` called untimed before each run) `runs` times, the order
    rotating from turn to turn so that none always runs first or last;
    returns name: [timed(...), ...] in turn order."""
    names = list(commands)
    times = {name: [] for name in names}
    for turn in range(runs):
        k = turn % len(names)
        for name in names[k:] + names[:k]:
            argv, env, *before = commands[name]
            for step in before:
                step()
            times[name].append(timed(argv, env))
    return times


def spoiled(path):
    """A step that makes the file at `path` no scale file by its first
    byte, in place."""
    def spoil():
        with open(path, "r+b") as f:
            f.write(b"X")
    return spoil


def median_ratio(times, a, b, what=0):
    """Median over the turns of a's seconds / b's seconds (what=2: CPU
    seconds)."""
    return statistics.median(x[what] / max(y[what], 0.001)
                             for x, y in zip(times[a], times[b]))


def cpu_line(results, a, b, ratio="cpu_ratio"):
    """The CPU seconds (user + system) behind the wall times: on a machine
    whose cores are busy with other work, wall time measures the scheduler
    (a program of two threads gets two shares), CPU time much less so."""
    return "\n".join(
        "cpu at %d rows: %s %.3f s, %s %.3f s, ratio %.2f" %
        (rows, a, r["cpu"][a], b, r["cpu"][b], r[ratio])
        for rows, r in results.items())


def goal_line(what, ratio, limit):
    return "goal: %s: %.2f (at most %.2f) %s" % (
        what, ratio, limit, "met" if ratio <= limit else "NOT met")


def exported_rows(db):
    """How many price rows of the database have a 4-character barcode."""
    return int(subprocess.run(
        ["sqlite3", db, "SELECT count(*) FROM MenuItemPrices p JOIN "
         "MenuItemPortions o ON p.MenuItemPortionId = o.Id JOIN MenuItems i "
         "ON o.MenuItemId = i.Id WHERE length(i.Barcode) = 4"],
        check=True, capture_output=True, text=True).stdout)


def check_files(out_dir, expected):
    """Checks both files' line counts; returns their sizes and their sha256
    digests."""
    size, digests = [], []
    for name in (SCALE_FILE, LIST_FILE):
        path = os.path.join(out_dir, name)
        with open(path, "rb") as f:
            data = f.read()
        lines = data.count(b"\r\n")
        if lines != expected + 1:
            sys.exit("bench: %s has %d lines, expected %d" %
                     (name, lines, expected + 1))
        size.append(len(data))
        digests.append(hashlib.sha256(data).hexdigest())
    return size, digests


def bench_size(program, fetch, workdir, rows):
    db = database(workdir, rows)
    expected = exported_rows(db)
    # The export without the old scale file's reading: the same files
    # replaced, the old TERAZI.txt no scale file from its first line.
    prefix = make_prefix("Driver=SQLite3;Database=" + db)
    env = dict(os.environ, WINEPREFIX=prefix)
    out_dir = os.path.join(prefix, "drive_c", "aktar")
    # The export with the old scale file of its previous run, compared.
    old_prefix = make_prefix("Driver=SQLite3;Database=" + db)
    old_env = dict(os.environ, WINEPREFIX=old_prefix)
    old_out = os.path.join(old_prefix, "drive_c", "aktar")
    dump_file = os.path.join(workdir, "dump.txt")
    export = [program]
    floor = [fetch, "Driver=SQLite3;Database=" + db + SQLITE_OPTIONS, db]
    dump = ["sqlite3", "-batch", db, ".output " + dump_file,
            "ATTACH '%s' AS dbo" % db.replace("'", "''"), QUERY]

    try:
        # A first run of each warms the page cache and checks the output.
        timed(export, env)
        timed(export, old_env)
        timed(dump)
        files, digests = check_files(out_dir, expected)
        with open(dump_file, "rb") as f:
            dumped = sum(1 for _ in f)
        if dumped != rows:
            sys.exit("bench: the dump has %d rows, expected %d" %
                     (dumped, rows))
        fetched = subprocess.run(floor, check=True, capture_output=True,
                                 text=True).stdout
        if int(fetched) != rows:
            sys.exit("bench: odbc_fetch fetched %s rows, expected %d" %
                     (fetched.strip(), rows))
        durable = durable_floor(floor, os.path.join(prefix, "floor"), files)
        times = alternate({"export": (export, env, spoiled(
                               os.path.join(out_dir, SCALE_FILE))),
                           "fetch": (floor, None),
                           "floor": (durable, None), "dump": (dump, None),
                           "old": (export, old_env)},
                          runs_for(rows))
        # Both runs write the same bytes: the comparison only reads.
        if check_files(old_out, expected)[1] != digests:
            sys.exit("bench: a run with the old scale file wrote other files")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(old_prefix, ignore_errors=True)
        if os.path.exists(dump_file):
            os.remove(dump_file)
    return {
        "rows": rows,
        "lines": expected,
        "export": statistics.median(t[0] for t in times["export"]),
        "fetch": statistics.median(t[0] for t in times["fetch"]),
        "dump": statistics.median(t[0] for t in times["dump"]),
        "floor": statistics.median(t[0] for t in times["floor"]),
        "ratio": median_ratio(times, "export", "fetch"),
        "floor_ratio": median_ratio(times, "export", "floor"),
        "dump_ratio": median_ratio(times, "export", "dump"),
        "old": statistics.median(t[0] for t in times["old"]),
        "old_file_ratio": median_ratio(times, "old", "export"),
        "old_file_cpu_ratio": median_ratio(times, "old", "export", what=2),
        "cpu": {name: statistics.median(t[2] for t in runs)
                for name, runs in times.items()},
        "cpu_ratio": median_ratio(times, "export", "fetch", what=2),
        "floor_cpu_ratio": median_ratio(times, "export", "floor", what=2),
        "peak": max(t[1] for t in times["export"]) * 1024,
        "files": sum(files),
        "digests": digests,
    }


def memory_remark(peak):
    return "" if peak <= MEMORY_LIMIT else "  (memory over %d MiB)" % (
        MEMORY_LIMIT // MB)


def print_digests(results):
    """The files' sha256 per size: the same rows must give the same bytes
    before and after a change, and on either path."""
    for rows, r in results.items():
        print("sha256 at %d rows: %s %s, %s %s" %
              (rows, SCALE_FILE, r["digests"][0], LIST_FILE, r["digests"][1]))


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: export_vs_dump.py PROGRAM FETCH WORKDIR [ROWS...]")
    program = os.path.abspath(sys.argv[1])
    fetch = os.path.abspath(sys.argv[2])
    workdir = os.path.abspath(sys.argv[3])
    sizes = [int(a) for a in sys.argv[4:]] or SIZES
    os.makedirs(workdir, exist_ok=True)

    print("%9s %9s %9s %9s %9s %9s %6s %6s %6s %9s %9s" %
          ("rows", "exported", "export s", "floor s", "fetch s", "dump s",
           "/floor", "/fetch", "/dump", "peak MB", "files MB"))
    results = {}
    for rows in sizes:
        r = bench_size(program, fetch, workdir, rows)
        results[rows] = r
        print("%9d %9d %9.3f %9.3f %9.3f %9.3f %6.2f %6.2f %6.2f %9.1f %9.1f%s"
              % (rows, r["lines"], r["export"], r["floor"], r["fetch"],
                 r["dump"], r["floor_ratio"], r["ratio"], r["dump_ratio"],
                 r["peak"] / MB, r["files"] / MB,
               memory_remark(r["peak"])),
              flush=True)
    print_digests(results)
    print(cpu_line(results, "export", "fetch"))
    print(cpu_line(results, "export", "floor", "floor_cpu_ratio"))
    for rows, r in results.items():
        print(goal_line("peak memory at %d rows, MiB" % rows, r["peak"] / MB,
                        MEMORY_LIMIT / MB))
    for rows, r in results.items():
        print(goal_line("export / floor at %d rows" % rows, r["floor_ratio"],
                        FLOOR_GOAL))
    for rows, r in results.items():
        print("old scale file at %d rows: export %.3f s reading and comparing "
              "the previous TERAZI.txt, %.3f s with it no scale file; cpu "
              "ratio %.2f" %
              (rows, r["old"], r["export"], r["old_file_cpu_ratio"]))
        print(goal_line("export with an old TERAZI.txt of the same rows / "
                        "without at %d rows" % rows, r["old_file_ratio"],
                        OLD_FILE_GOAL))
        print(goal_line("export / floor cpu at %d rows" % rows,
                        r["floor_cpu_ratio"], CPU_GOAL))
    if 100000 in results and 1000000 in results:
        growth = results[1000000]["export"] / results[100000]["export"]
        print("export at 1000000 rows / at 100000 rows: %.2f (target <= 12)" %
              growth)
    for rows, r in results.items():
        print("floor ratio at %d rows, sqlite: %.2f" % (rows, r["floor_ratio"]))
    for rows, r in results.items():
        print("old scale file ratio at %d rows: %.2f" %
              (rows, r["old_file_ratio"]))
    if 1000000 in results:
        print("ratio at 1000000 rows: %.2f" % results[1000000]["ratio"])


if __name__ == "__main__":
    main()
