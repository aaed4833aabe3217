#!/usr/bin/env python3
"""Runs the unit test program for a build whose every process start is
dear (the 32-bit Windows tests under 32-bit Wine on an emulated CPU) as one
CTest test, and tells CTest what one test cannot: which cases were skipped
and why. A skipped case passes only when it stands in the list of cases
this build may skip (tests/unit_skips_win32.txt), with the reason why; any
other skip fails the run, as a failed case does.

The cases run in --shards processes, one after another, whole suites
each, chosen by filter from the program's own list: under 32-bit Wine on
the emulator, one process that ran every case ran out of address space
after about 150 of them (Wine found no 4 MiB left to grow the heap by, and
the next allocation failed), and a start costs seconds, not minutes.

Usage: unit_run.py --skips LIST [--emulator LOADER] [--shards N]
                   PROGRAM [ARG...]"""

import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def allowed_skips(path):
    """The list's cases and why each may be skipped: one case a line,
    `Suite.Case: reason`; blank lines and lines starting with '#' are
    none."""
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            case, sep, reason = line.partition(":")
            if not sep or not reason.strip():
                raise SystemExit("%s:%d: not \"Suite.Case: reason\""
                                 % (path, number))
            allowed[case.strip()] = reason.strip()
    return allowed


def ran_cases(xml_path):
    """How many cases the XML report shows."""
    return sum(1 for _ in ElementTree.parse(xml_path).getroot().iter(
        "testcase"))


def skipped_cases(xml_path):
    """(case, the test's own words) of each case the XML report shows
    skipped."""
    skipped = []
    for case in ElementTree.parse(xml_path).getroot().iter("testcase"):
        skip = case.find("skipped")
        if case.get("result") == "skipped" or skip is not None:
            words = "" if skip is None else (skip.get("message") or "")
            skipped.append(("%s.%s" % (case.get("classname"),
                                       case.get("name")),
                            " ".join(words.split())))
    return skipped


def listed_suites(command):
    """[(suite, number of cases)] in the program's order, as
    --gtest_list_tests lists them: a suite's line ends with '.', each of
    its cases follows indented."""
    out = subprocess.run(command + ["--gtest_list_tests"],
                         stdout=subprocess.PIPE, check=True).stdout
    suites = []
    for line in out.decode("utf-8", "replace").splitlines():
        line = line.split("#")[0].rstrip()
        if line.startswith("  ") and suites:
            suites[-1][1] += 1
        elif line.endswith(".") and " " not in line:
            suites.append([line[:-1], 0])
    return [(suite, n) for suite, n in suites]


def shard_filters(suites, shards):
    """Filters that run whole suites, one after another, in `shards` groups
    of about as many cases each."""
    target = sum(n for _, n in suites) / shards
    groups = [[]]
    in_group = 0
    for suite, n in suites:
        if groups[-1] and in_group + n > target and len(groups) < shards:
            groups.append([])
            in_group = 0
        groups[-1].append(suite)
        in_group += n
    return [":".join(suite + ".*" for suite in group) for group in groups
            if group]


def windows_path(path):
    """A host path as a program under Wine reaches it: through drive Z."""
    return "Z:" + path.replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--skips", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--shards", type=int, default=1)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    allowed = allowed_skips(args.skips)
    command = ([args.emulator] if args.emulator else []) + args.program
    status = 0
    skipped = []
    suites = listed_suites(command)
    listed = sum(n for _, n in suites)
    ran = 0
    with tempfile.TemporaryDirectory() as work:
        # Whole suites a process, chosen by filter: a case may start the
        # program again for a part of its own, which must find every case
        # there, as GoogleTest's sharding by environment would not let it.
        filters = shard_filters(suites, args.shards)
        for shard, cases in enumerate(filters):
            report = os.path.join(work, "unit-%d.xml" % shard)
            shown = windows_path(report) if args.emulator else report
            code = subprocess.call(command + ["--gtest_filter=" + cases,
                                              "--gtest_output=xml:" + shown])
            if not os.path.exists(report):
                print("unit_run: the test program wrote no report "
                      "(part %d of %d, exit %d)"
                      % (shard + 1, len(filters), code))
                return 1
            status = status or code
            ran += ran_cases(report)
            skipped += skipped_cases(report)
    if ran != listed:
        print("unit_run: %d case(s) listed, %d ran" % (listed, ran))
        return 1
    unlisted = [(case, words) for case, words in skipped
                if case not in allowed]
    for case, words in skipped:
        print("skipped: %s: %s%s" % (
            case, words, "" if case in allowed else " (NOT ON THE LIST)"))
    if skipped:
        print("skipped parts: " + "; ".join(
            "%s: %s" % (case, allowed.get(case, words))
            for case, words in skipped))
    if unlisted:
        print("unit_run: %d case(s) skipped that %s does not list"
              % (len(unlisted), args.skips))
        return 1
    return 1 if status != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
