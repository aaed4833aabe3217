#!/usr/bin/env python3
"""Times the export in server mode against FreeTDS's own bulk export and
against a bare fetch of the same rows.

usage: export_vs_freebcp.py PROGRAM FETCH WORKDIR [ROWS...]

For each size it serves the product query's rows of the benchmark's SQLite
POS database (made or reused in WORKDIR, as export_vs_dump.py does) from the
project's TDS test server (tests/tds_server.py --product-db), encoded once
before timing so that the server costs next to nothing. Then it runs, in
turns whose order rotates, in the same process tree: the export PROGRAM in a
throwaway Wine prefix whose settings point at that server (through FreeTDS),
with no old scale file (before each run the first byte of the previous
TERAZI.txt is changed, as export_vs_dump.py does for its goal's runs);
`freebcp "<the query>" queryout FILE -c` on the same server; and FETCH
(bench/odbc_fetch), which only fetches the rows through unixODBC and FreeTDS,
bound as the export binds them; and FETCH followed by the durable write of
two files of the sizes the export wrote (odbc_fetch --durable-write): the
floor of the job on this stack. Prints per size the median seconds of each,
the medians of the runs' ratios (export / floor, export / freebcp, export /
bare fetch, bare fetch / freebcp), the export's peak memory and the sha256
of both files, then each goal's ratio, a line "floor ratio at N rows, tds:
X.XX" per size, and last "tds ratio at 1000000 rows: X.XX" (export /
freebcp) when that size is run. TERAZI_BENCH_RUNS sets the runs per size.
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

SERVER = os.path.join(HERE, "..", "tests", "tds_server.py")
SIZES = [1000, 10000, 100000, 1000000]
# The goals: at every size the export at most FLOOR_GOAL times the floor
# (bare fetch and durable write) in wall time and CPU_GOAL times in CPU
# time; at 1,000,000 rows at most BCP_GOAL times freebcp, which neither
# syncs nor replaces anything.
FLOOR_GOAL = common.FLOOR_GOAL
CPU_GOAL = common.CPU_GOAL
BCP_GOAL = 0.5
USER, PASSWORD, DATABASE = "kasa", "bench", "POS"


class Server:
    """tests/tds_server.py answering the product query from `db`."""

    def __init__(self, db):
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--product-db", db],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()  # after encoding the rows
        if not line.startswith("PORT "):
            self.stop()
            sys.exit("bench: the TDS server did not start")
        self.port = int(line.split()[1])

    def stop(self):
        self.proc.terminate()
        self.proc.communicate(timeout=30)  # drains what it prints at the end


def freetds_conf(path, port):
    with open(path, "w", encoding="utf-8") as f:
        f.write("[bench]\n\thost = 127.0.0.1\n\tport = %d\n"
                "\ttds version = 7.3\n\tclient charset = UTF-8\n" % port)


def bench_size(program, fetch, workdir, rows):
    db = common.database(workdir, rows)
    expected = common.exported_rows(db)
    server = Server(db)
    tmp = tempfile.mkdtemp(prefix="terazi-bench-tds-")
    prefix = common.make_prefix(
        "Data Source=127.0.0.1,%d;Initial Catalog=%s;User ID=%s;Password=%s"
        % (server.port, DATABASE, USER, PASSWORD))
    out_dir = os.path.join(prefix, "drive_c", "aktar")
    conf = os.path.join(tmp, "freetds.conf")
    freetds_conf(conf, server.port)
    bcp_file = os.path.join(tmp, "bcp.txt")
    export_env = dict(os.environ, WINEPREFIX=prefix)
    bcp_env = dict(os.environ, FREETDSCONF=conf)
    export = [program]
    bcp = ["freebcp", common.QUERY, "queryout", bcp_file, "-c", "-S", "bench",
           "-U", USER, "-P", PASSWORD, "-D", DATABASE]
    floor = [fetch, "Driver=FreeTDS;Server=127.0.0.1;Port=%d;TDS_Version=7.3;"
             "UID=%s;PWD=%s;Database=%s" % (server.port, USER, PASSWORD,
                                            DATABASE)]
    try:
        # A first run of each warms the caches and checks the output.
        common.timed(export, export_env)
        common.timed(bcp, bcp_env)
        files, digests = common.check_files(out_dir, expected)
        with open(bcp_file, "rb") as f:
            copied = sum(1 for _ in f)
        if copied != rows:
            sys.exit("bench: freebcp wrote %d rows, expected %d" %
                     (copied, rows))
        fetched = subprocess.run(floor, check=True, capture_output=True,
                                 text=True).stdout
        if int(fetched) != rows:
            sys.exit("bench: odbc_fetch fetched %s rows, expected %d" %
                     (fetched.strip(), rows))
        durable = common.durable_floor(floor, os.path.join(prefix, "floor"),
                                       files)
        times = common.alternate(
            {"export": (export, export_env, common.spoiled(
                os.path.join(out_dir, common.SCALE_FILE))),
             "freebcp": (bcp, bcp_env),
             "fetch": (floor, None), "floor": (durable, None)},
            common.runs_for(rows))
    finally:
        server.stop()
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(tmp, ignore_errors=True)
    median = statistics.median
    return {
        "rows": rows,
        "lines": expected,
        "export": median(t[0] for t in times["export"]),
        "freebcp": median(t[0] for t in times["freebcp"]),
        "fetch": median(t[0] for t in times["fetch"]),
        "floor": median(t[0] for t in times["floor"]),
        "ratio": common.median_ratio(times, "export", "freebcp"),
        "fetch_ratio": common.median_ratio(times, "export", "fetch"),
        "floor_ratio": common.median_ratio(times, "export", "floor"),
        "fetch_bcp": common.median_ratio(times, "fetch", "freebcp"),
        "cpu": {name: median(t[2] for t in runs)
                for name, runs in times.items()},
        "cpu_ratio": common.median_ratio(times, "export", "fetch", what=2),
        "floor_cpu_ratio": common.median_ratio(times, "export", "floor",
                                               what=2),
        "bcp_cpu_ratio": common.median_ratio(times, "export", "freebcp",
                                             what=2),
        "peak": max(t[1] for t in times["export"]) * 1024,
        "files": sum(files),
        "digests": digests,
    }


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: export_vs_freebcp.py PROGRAM FETCH WORKDIR [ROWS...]")
    program = os.path.abspath(sys.argv[1])
    fetch = os.path.abspath(sys.argv[2])
    workdir = os.path.abspath(sys.argv[3])
    sizes = [int(a) for a in sys.argv[4:]] or SIZES
    os.makedirs(workdir, exist_ok=True)

    print("%9s %9s %9s %9s %9s %9s %6s %6s %6s %6s %9s" %
          ("rows", "exported", "export s", "floor s", "freebcp s", "fetch s",
           "/floor", "/bcp", "/fetch", "f/bcp", "peak MB"))
    results = {}
    for rows in sizes:
        r = bench_size(program, fetch, workdir, rows)
        results[rows] = r
        print("%9d %9d %9.3f %9.3f %9.3f %9.3f %6.2f %6.2f %6.2f %6.2f %9.1f%s"
              % (rows, r["lines"], r["export"], r["floor"], r["freebcp"],
                 r["fetch"], r["floor_ratio"], r["ratio"], r["fetch_ratio"],
                 r["fetch_bcp"], r["peak"] / common.MB,
                 common.memory_remark(r["peak"])),
              flush=True)
    common.print_digests(results)
    print(common.cpu_line(results, "export", "fetch"))
    print(common.cpu_line(results, "export", "floor", "floor_cpu_ratio"))
    for rows, r in results.items():
        print("cpu at %d rows: freebcp %.3f s, export / freebcp %.2f" %
              (rows, r["cpu"]["freebcp"], r["bcp_cpu_ratio"]))
    for rows, r in results.items():
        print(common.goal_line("peak memory at %d rows, MiB" % rows,
                               r["peak"] / common.MB,
                               common.MEMORY_LIMIT / common.MB))
    for rows, r in results.items():
        print(common.goal_line("export / floor at %d rows" % rows,
                               r["floor_ratio"], FLOOR_GOAL))
    for rows, r in results.items():
        print(common.goal_line("export / floor cpu at %d rows" % rows,
                               r["floor_cpu_ratio"], CPU_GOAL))
    if 1000000 in results:
        print(common.goal_line("export / freebcp at 1000000 rows",
                               results[1000000]["ratio"], BCP_GOAL))
    for rows, r in results.items():
        print("floor ratio at %d rows, tds: %.2f" % (rows, r["floor_ratio"]))
    if 1000000 in results:
        print("tds ratio at 1000000 rows: %.2f" % results[1000000]["ratio"])


if __name__ == "__main__":
    main()
