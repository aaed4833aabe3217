#!/usr/bin/env python3
"""Counts the instructions each thread of the export's walk executes, a
figure that the machine's load does not change, for judging a change.

usage: walk_instructions.py WALK_THREADS WORKDIR [ROWS]

Serves the benchmark's database of ROWS price rows (100,000 when not given;
made or reused in WORKDIR as export_vs_dump.py does) from the project's TDS
test server and runs bench/walk_threads, the export's own steps with the
program's code, once through FreeTDS under valgrind's callgrind, each thread
counted apart. walk_threads starts no thread but the walk's second one, so
its first thread is the reading thread (connection, query, fetches and the
files put in place, the driver's work included) and its second the writing
thread (the rows read out of their sets, the lines built and written, the
clashes and names noted). The first thread's count is cut where the report
file is written (callgrind's dump before PutReport): what comes after it is
the report's. Prints the instructions a row of each thread and of the
report, and the
counted run's seconds: callgrind slows the driver too, and FreeTDS counts
the query's 30 s timeout over the whole result, which the run stays well
within (about 10 s at 100,000 rows on a quiet machine).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import export_vs_dump as common  # noqa: E402
import export_vs_freebcp as tds  # noqa: E402

ROWS = 100000
# The writing thread's goal, instructions a row at 100,000 rows.
WRITER_GOAL = 700


def instructions(path):
    """The instructions callgrind counted in its output file `path`."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("bench: no instruction count in %s" % path)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: walk_instructions.py WALK_THREADS WORKDIR [ROWS]")
    walk = os.path.abspath(sys.argv[1])
    workdir = os.path.abspath(sys.argv[2])
    rows = int(sys.argv[3]) if len(sys.argv) == 4 else ROWS
    if shutil.which("valgrind") is None:
        print("instructions a row: skipped, valgrind is not installed")
        return
    db = common.database(workdir, rows)
    tmp = tempfile.mkdtemp(prefix="terazi-count-")
    server = tds.Server(db)
    try:
        out = os.path.join(tmp, "callgrind.out")
        argv = ["valgrind", "--tool=callgrind", "--separate-threads=yes",
                "--dump-before=terazi::PutReport*",
                "--callgrind-out-file=" + out, walk, tmp,
                "Driver=FreeTDS;Server=127.0.0.1;Port=%d;TDS_Version=7.3;"
                "TextSize=4096;UID=%s;PWD=%s;Database=%s" %
                (server.port, tds.USER, tds.PASSWORD, tds.DATABASE)]
        start = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        # OUT.1-TT holds thread TT up to the dump, OUT-TT the rest of it.
        before = dict((f[-2:], instructions(f))
                      for f in glob.glob(out + ".1-*"))
        after = dict((f[-2:], instructions(f)) for f in glob.glob(out + "-*"))
        if sorted(set(before) | set(after)) != ["01", "02"] or "01" not in before:
            sys.exit("bench: callgrind counted threads %s, expected 01 and 02 "
                     "and a dump before the report" %
                     sorted(set(before) | set(after)))
        reader = before["01"] / rows
        report = after.get("01", 0) / rows
        writer = (before.get("02", 0) + after.get("02", 0)) / rows
    finally:
        server.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print("instructions a row at %d tds rows: reading thread %.0f, writing "
          "thread %.0f, report file %.0f (counted run %.1f s)" %
          (rows, reader, writer, report, seconds))
    if rows == ROWS:
        print(common.goal_line("writing thread's instructions a row at %d "
                               "rows" % rows, writer, WRITER_GOAL))


if __name__ == "__main__":
    main()
