#!/usr/bin/env python3
"""Checks the layers of src/ (ARCHITECTURE.md): each source file includes
only headers of its own layer and of the layers below it, only the
platform layer tests which system it is built for, and only the tests
(foo_test.cpp and the helpers in src/testing/) include a test helper.

Usage: layers_test.py [SRC_DIR]   (default: the src/ beside tests/)
Prints every include that goes the wrong way and exits 1 when there is one.
"""

import os
import re
import sys

# The layers each layer may include, its own among them.
ALLOWED = {
    "texts": {"texts"},
    "platform": {"platform"},
    "posdb": {"texts", "platform", "posdb"},
    "util": {"platform", "util"},
    "export": {"texts", "platform", "posdb", "export"},
    "app": {"texts", "platform", "posdb", "util", "export", "app"},
    # Helpers for the tests alone: they may use every layer, and no layer
    # but the tests may use them.
    "testing": {"texts", "platform", "posdb", "util", "export", "app",
                "testing"},
}
# The folder of the test helpers, which the product never includes.
TESTING = "testing"
# Headers included by plain name: the platform layer's per-system headers
# (src/platform/posix/, src/platform/win32/) and vendored pugixml.
PLAIN_OK = {"pugixml.hpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_TEST = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b_WIN32\b")


def platform_headers(src):
    names = set()
    for system in ("posix", "win32"):
        folder = os.path.join(src, "platform", system)
        if os.path.isdir(folder):
            names.update(os.listdir(folder))
    return names


def is_test(layer, name):
    """Whether a source file belongs to the tests rather than the product."""
    return layer == TESTING or name.endswith(("_test.cpp", "_test.h"))


def check(src):
    faults = []
    plain_ok = PLAIN_OK | platform_headers(src)
    for layer in sorted(os.listdir(src)):
        top = os.path.join(src, layer)
        if not os.path.isdir(top):
            continue
        if layer not in ALLOWED:
            faults.append(f"{layer}/: a folder of src/ that is no known layer")
            continue
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                shown = os.path.relpath(path, src)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        where = f"{shown}:{number}"
                        if layer != "platform" and SYSTEM_TEST.match(line):
                            faults.append(f"{where}: tests _WIN32 outside "
                                          "platform/")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        if "/" not in header:
                            if header not in plain_ok:
                                faults.append(f"{where}: \"{header}\" is no "
                                              "platform or vendored header")
                            continue
                        target = header.split("/", 1)[0]
                        if target == TESTING and not is_test(layer, name):
                            faults.append(f"{where}: product code includes "
                                          f"the test helper \"{header}\"")
                        elif target not in ALLOWED[layer] and not (
                                target == TESTING and is_test(layer, name)):
                            faults.append(f"{where}: {layer}/ includes "
                                          f"\"{header}\"")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    faults = check(os.path.abspath(src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) across the layers the wrong way; "
              "see ARCHITECTURE.md")
        return 1
    print("layers: every include goes down or stays in its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
