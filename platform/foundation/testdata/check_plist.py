#!/usr/bin/env python3
"""Reads a property list written by the foundation tests and prints it as JSON-ish text, so
a test can check that plistlib understands what libplist wrote.

Usage: python3 check_plist.py FILE
"""
import base64
import datetime
import json
import plistlib
import sys


def plain(v):
    if isinstance(v, dict):
        return {k: plain(x) for k, x in v.items()}
    if isinstance(v, list):
        return [plain(x) for x in v]
    if isinstance(v, bytes):
        return {"data": base64.b64encode(v).decode()}
    if isinstance(v, datetime.datetime):
        return {"date": v.replace(tzinfo=datetime.timezone.utc).timestamp()}
    return v


with open(sys.argv[1], "rb") as f:
    print(json.dumps(plain(plistlib.load(f)), sort_keys=True, ensure_ascii=True))
