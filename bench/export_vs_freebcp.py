#!/usr/bin/env python3
"""Times the export in server mode against FreeTDS's own bulk export.

usage: export_vs_freebcp.py PROGRAM FETCH WORKDIR [ROWS...]

For each size it serves the product query's rows of the benchmark's SQLite
POS database (made or reused in WORKDIR, as export_vs_dump.py does) from the
project's TDS test server (tests/tds_server.py --product-db), encoded once
before timing so that the server costs next to nothing. Then it runs,
alternating and in the same process tree: the export PROGRAM in a throwaway
Wine prefix whose settings point at that server (through FreeTDS), and
`freebcp "<the query>" queryout FILE -c` on the same server. FETCH
(bench/odbc_fetch) only fetches the rows through FreeTDS, bound as the export
binds them: the floor. Prints per size the median seconds of each, the
median of the pairs' ratios, the export's peak memory and the sha256 of both
files; the last line is "tds ratio at 1000000 rows: X.XX" when that size is
run.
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
SIZES = [100000, 1000000]
PAIRS = 7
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

        exports, bcps, floors, ratios, floor_ratios, peak = [], [], [], [], [], 0
        for i in range(PAIRS):
            if i % 2 == 0:
                e, kib = common.timed(export, export_env)
                b, _ = common.timed(bcp, bcp_env)
            else:
                b, _ = common.timed(bcp, bcp_env)
                e, kib = common.timed(export, export_env)
            f, _ = common.timed(floor)
            exports.append(e)
            bcps.append(b)
            floors.append(f)
            ratios.append(e / b)
            floor_ratios.append(f / b)
            peak = max(peak, kib)
    finally:
        server.stop()
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(tmp, ignore_errors=True)
    return {
        "rows": rows,
        "lines": expected,
        "export": statistics.median(exports),
        "freebcp": statistics.median(bcps),
        "floor": statistics.median(floors),
        "ratio": statistics.median(ratios),
        "floor_ratio": statistics.median(floor_ratios),
        "peak": peak * 1024,
        "files": files,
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

    print("%9s %9s %9s %9s %9s %6s %6s %9s" %
          ("rows", "exported", "export s", "freebcp s", "fetch s", "ratio",
           "floor", "peak MB"))
    results = {}
    for rows in sizes:
        r = bench_size(program, fetch, workdir, rows)
        results[rows] = r
        print("%9d %9d %9.3f %9.3f %9.3f %6.2f %6.2f %9.1f%s" %
              (rows, r["lines"], r["export"], r["freebcp"], r["floor"],
               r["ratio"], r["floor_ratio"], r["peak"] / common.MB,
               common.memory_remark(r["peak"])),
              flush=True)
    common.print_digests(results)
    if 1000000 in results:
        print("tds ratio at 1000000 rows: %.2f" % results[1000000]["ratio"])


if __name__ == "__main__":
    main()
