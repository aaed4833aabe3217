#!/usr/bin/env python3
"""Where the export's time goes, by step and by thread.

usage: walk_profile.py WALK_THREADS WORKDIR [ROWS...]

For each size, on the SQLite path and through FreeTDS from the project's TDS
test server (as bench/export_vs_dump.py and bench/export_vs_freebcp.py set
them up), runs bench/walk_threads, the export's own steps with the program's
code, RUNS times and prints the medians in seconds: the connection, the
query, the row walk, the files put in place and the report file written
(the run's lists in full: a cost the goals allow at most REPORT_GOAL of the
run), and for each of the walk's
two threads the time it was busy (its CPU time: r.busy, w.busy) and the time
it waited (the reading thread for the driver, r.driver, and for a free set
of rows, r.free; the writing thread for a filled set, w.wait).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import export_vs_dump as common  # noqa: E402
import export_vs_freebcp as tds  # noqa: E402

RUNS = 7
FIELDS = ["connect", "query", "walk", "reader_busy", "reader_driver_wait",
          "reader_set_wait", "writer_busy", "writer_wait", "files", "report",
          "total"]
HEADINGS = ["connect", "query", "walk", "r.busy", "r.driver", "r.free",
            "w.busy", "w.wait", "files", "report", "total"]
# The report file at most this share of the run's time (the run without
# it: total - report).
REPORT_GOAL = 0.10


def profile(argv, folder):
    """The medians of RUNS runs of walk_threads with `argv`."""
    runs = []
    for _ in range(RUNS):
        out = subprocess.run(argv[:1] + [folder] + argv[1:], check=True,
                             capture_output=True, text=True).stdout
        runs.append(dict((k, float(v)) for k, v in
                         (pair.split("=") for pair in out.split())))
    return dict((f, statistics.median(r[f] for r in runs)) for f in FIELDS)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: walk_profile.py WALK_THREADS WORKDIR [ROWS...]")
    walk = os.path.abspath(sys.argv[1])
    workdir = os.path.abspath(sys.argv[2])
    sizes = [int(a) for a in sys.argv[3:]] or common.SIZES
    print("%-7s %8s " % ("path", "rows") + " ".join("%9s" % h
                                                   for h in HEADINGS))
    goals = []
    for rows in sizes:
        db = common.database(workdir, rows)
        folder = tempfile.mkdtemp(prefix="terazi-walk-")
        try:
            sqlite = [walk, "Driver=SQLite3;Database=" + db +
                      common.SQLITE_OPTIONS, db]
            server = tds.Server(db)
            try:
                served = [walk, "Driver=FreeTDS;Server=127.0.0.1;Port=%d;"
                          "TDS_Version=7.3;TextSize=4096;UID=%s;PWD=%s;"
                          "Database=%s" % (server.port, tds.USER,
                                           tds.PASSWORD, tds.DATABASE)]
                for path, argv in (("sqlite", sqlite), ("tds", served)):
                    m = profile(argv, folder)
                    print("%-7s %8d " % (path, rows) +
                          " ".join("%9.4f" % m[f] for f in FIELDS),
                          flush=True)
                    goals.append(common.goal_line(
                        "report / run without it at %d rows, %s" %
                        (rows, path), m["report"] /
                        max(m["total"] - m["report"], 0.0001), REPORT_GOAL))
            finally:
                server.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    print("\n".join(goals))


if __name__ == "__main__":
    main()
