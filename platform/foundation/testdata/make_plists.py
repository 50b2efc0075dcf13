#!/usr/bin/env python3
"""Makes the property-list fixtures of the foundation tests with Python's plistlib.

Run from this folder: python3 make_plists.py
"""
import datetime
import plistlib

SAMPLE = {
    "name": "kvx",
    "unicode": "行情 交易 — café ☕ 😀",
    "empty": "",
    "int_small": 42,
    "int_negative": -7,
    "int_big": 5000000000,
    "int_big_negative": -5000000000,
    "int_max": 9223372036854775807,
    "real": 3.25,
    "real_tenth": 0.1,
    "real_negative": -1.5e-10,
    "yes": True,
    "no": False,
    "date": datetime.datetime(2017, 9, 29, 8, 5, 7),
    "date_old": datetime.datetime(1990, 1, 2, 3, 4, 5),
    "data": bytes([0, 1, 2, 0xFE, 0xFF]) + b"kvx",
    "list": [1, "two", [3.5, {"deep": "值"}], {}, []],
    "nested": {
        "level1": {
            "level2": {"items": ["a", "b", "c"], "count": 3},
            "flag": True,
        },
        "键": "value with <xml> & \"quotes\"",
    },
}

ARRAY = ["first", 2, {"third": [3]}]


def main():
    with open("sample.xml.plist", "wb") as f:
        plistlib.dump(SAMPLE, f, fmt=plistlib.FMT_XML, sort_keys=False)
    with open("sample.bin.plist", "wb") as f:
        plistlib.dump(SAMPLE, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
    with open("array.xml.plist", "wb") as f:
        plistlib.dump(ARRAY, f, fmt=plistlib.FMT_XML)
    with open("array.bin.plist", "wb") as f:
        plistlib.dump(ARRAY, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
