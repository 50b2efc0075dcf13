#!/usr/bin/env python3
"""Property lists at the edges of what the formats hold, written and checked by plistlib
for the foundation tests (Plist_test.cpp): dates from year 1 to 9999, integers up to
2^64-1, UIDs, texts with a NUL (binary), signed zero and infinities.

Usage: python3 plist_edges.py make DIR     writes DIR/edges.xml.plist and DIR/edges.bin.plist
       python3 plist_edges.py check FILE   exits 0 when FILE holds the same values
"""
import datetime
import math
import plistlib
import sys

D = datetime.datetime


def edges(binary):
    uid = plistlib.UID if binary else (lambda n: {"CF$UID": n})
    texts = ["", "a\tb\nc", "行情 😀", "<&>]]>"]
    if binary:
        texts.append("nul\0inside")
    return {
        "dates": [D(1901, 1, 1), D(2100, 12, 31, 23, 59, 59), D(1, 1, 1), D(9999, 12, 31, 23, 59, 59),
                  D(1932, 12, 13, 20, 45, 51), D(2069, 1, 19, 3, 14, 8), D(1969, 12, 31, 23, 59, 59),
                  D(2000, 2, 29, 12, 0, 0)],
        "ints": [2**64 - 1, 2**63, 2**63 - 1, -2**63, -1, 0, 255, 256, 2**32],
        "uids": [uid(0), uid(255), uid(256), uid(2**32 - 1)],
        "texts": texts,
        "reals": [0.1, -0.0, math.inf, -math.inf, 1e308, 5e-324],
        "data": b"\0\1\2\xff",
        "empty": [[], {}],
    }


def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


if sys.argv[1] == "make":
    for binary, name in ((False, "edges.xml.plist"), (True, "edges.bin.plist")):
        with open(sys.argv[2] + "/" + name, "wb") as f:
            plistlib.dump(edges(binary), f, fmt=plistlib.FMT_BINARY if binary else plistlib.FMT_XML,
                          sort_keys=False)
else:
    with open(sys.argv[2], "rb") as f:
        raw = f.read()
    got = plistlib.loads(raw)
    want = edges(raw.startswith(b"bplist"))
    if not same(got, want):
        print("plistlib read:", got)
        sys.exit(1)
