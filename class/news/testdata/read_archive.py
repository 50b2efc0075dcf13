#!/usr/bin/env python3
# Reads a news module archive file (".data": a keyed archive whose root is the keyed archive
# of the object) with plistlib alone and prints what the root object's fields hold, as JSON:
# {"class": name, "keys": [archive keys in file order], "types": {key: type}, "values": {...}}
# for one object, or a list of those for an array of objects.
import json
import plistlib
import sys


def unwrap(top):
    if not isinstance(top, dict) or top.get("$archiver") != "JQKeyedArchiver":
        raise SystemExit("not an archive")
    return top["$top"]


def kind(v):
    if isinstance(v, dict) and v.get("$null") is True:
        return "null", None
    if isinstance(v, bool):
        return "bool", v
    if isinstance(v, int):
        return "int", v
    if isinstance(v, float):
        return "float", v
    if isinstance(v, str):
        return "str", v
    return type(v).__name__, None


def describe(obj):
    fields = obj["$fields"]["$dict"]
    types, values = {}, {}
    for k, v in fields.items():
        types[k], values[k] = kind(v)
    return {"class": obj["$class"], "keys": list(fields.keys()), "types": types, "values": values}


with open(sys.argv[1], "rb") as f:
    outer = unwrap(plistlib.load(f))
if not isinstance(outer, bytes):
    raise SystemExit("one level only")
root = unwrap(plistlib.loads(outer))
if isinstance(root, list):
    print(json.dumps([describe(o) for o in root], ensure_ascii=False))
else:
    print(json.dumps(describe(root), ensure_ascii=False))
