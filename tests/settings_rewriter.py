#!/usr/bin/env python3
"""Saves a file over and over, in one of two ways a program saves its
settings file. In place (the default), without a new file: each time the
file is emptied, its first half written, and after a pause (50 ms unless
told) the rest; then it stands whole for twice that pause. By delete and
rename: each time the whole text is written to a new file beside it (PATH
with ".new" added), the file deleted, and after the pause the new file
renamed into its place; then it stands whole for three times the pause. The
bytes are the file's own when the rewriter starts.

Prints "half <time.monotonic()>" (flushed) each time the file stands
half-written or missing, so that a test can start a reader at that moment,
and at the end "saves <n>". Runs until stdin is closed or it gets SIGTERM.

Usage: settings_rewriter.py PATH [PAUSE_MS [in-place|delete-rename]]
"""

import os
import signal
import sys
import threading
import time


def main():
    path = sys.argv[1]
    pause = (int(sys.argv[2]) if len(sys.argv) > 2 else 50) / 1000.0
    mode = sys.argv[3] if len(sys.argv) > 3 else "in-place"
    if mode not in ("in-place", "delete-rename"):
        sys.exit("settings_rewriter.py: unknown mode " + mode)
    with open(path, "rb") as f:
        whole = f.read()
    half = len(whole) // 2
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())

    def watch_stdin():
        sys.stdin.read()
        stop.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    saves = 0
    if mode == "delete-rename":
        fresh = path + ".new"
        while not stop.is_set():
            with open(fresh, "wb") as f:
                f.write(whole)
            os.unlink(path)
            print("half %.6f" % time.monotonic(), flush=True)
            time.sleep(pause)
            os.rename(fresh, path)
            saves += 1
            stop.wait(3 * pause)
        print("saves %d" % saves, flush=True)
        return
    # Opened once, never created or renamed: the same file throughout.
    fd = os.open(path, os.O_WRONLY)
    try:
        while not stop.is_set():
            os.ftruncate(fd, 0)
            os.pwrite(fd, whole[:half], 0)
            print("half %.6f" % time.monotonic(), flush=True)
            time.sleep(pause)
            os.pwrite(fd, whole[half:], half)
            saves += 1
            stop.wait(2 * pause)
    finally:
        os.close(fd)
    print("saves %d" % saves, flush=True)


if __name__ == "__main__":
    main()
