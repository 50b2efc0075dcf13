#!/usr/bin/env python3
"""Makes the page-store fixtures of the kvxServer tests. The files are committed; run this
again only to change them (the output is the same on every run).

Stored entries are the body followed by the version CRC, 4 bytes little-endian. The
enciphered kinds (.htm, .html, .css, .js) hold the framework's stream cipher, applied with
the page store key to a zlib or gzip stream of the page.
"""
import gzip
import json
import os
import plistlib
import struct
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# The default page store key of the settings.
PAGE_KEY = b"3f6a9c2e81d47b05e6c93a18f2d05b7c"


def rc4_variant(key: bytes, data: bytes) -> bytes:
    """The framework's RC4 variant: the table holds 1..256, key bytes read as signed."""
    s = [i + 1 for i in range(256)]
    k = [(key[i % len(key)] ^ 0x80) - 0x80 for i in range(256)]
    j = 0
    for i in range(256):
        j = (j + s[i] + k[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ (s[(s[i] + s[j]) & 0xFF] & 0xFF))
    return bytes(out)


# Worked out by hand from the definition; the C++ cipher's tests pin the same vector.
assert rc4_variant(b"Key", b"Plaintext") == bytes.fromhex("93c6471be3bebf2311")


def entry(body: bytes, crc: int) -> bytes:
    return body + struct.pack("<I", crc & 0xFFFFFFFF)


def write(name: str, data: bytes) -> None:
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


PAGE = ("<html><body>页面 " + "kvx page line\n" * 40 + "</body></html>").encode()
SCRIPT = ("function f(){return 1;}\n" * 30).encode()

write("page_zlib.html.d", entry(rc4_variant(PAGE_KEY, zlib.compress(PAGE, 9)), 7))
write("script_gzip.js.d", entry(rc4_variant(PAGE_KEY, gzip.compress(SCRIPT, 9, mtime=0)), 0xFFFFFFFF))
write("page_upper.HTML.d", entry(PAGE, 12))
write("image.png.d", entry(b"\x89PNG\r\n\x1a\nIMAGEBYTES", 99))
write("short.js.d", b"\x01\x02\x03\x04")
write("page.html", PAGE)
write("script.js", SCRIPT)
write("corrupt_zlib.js.d", entry(rc4_variant(PAGE_KEY, zlib.compress(PAGE)[:40]), 5))

with open(os.path.join(HERE, "crclist.plist"), "wb") as f:
    plistlib.dump({"/a/b.js.d": "7", "/skin02/c.css.d": "-1"}, f, fmt=plistlib.FMT_XML)

ATTACH = bytes(range(256)) * 3 + b"tail"
write("attach.bin", ATTACH)

TEXTS = ["a b/c?d=e", "中文&x=1", "!*'();:@&=+$,/?%#[]", "plain-._~", "a+b%2Bc", "%E4%B8%AD%20x"]
codes = {
    "texts": TEXTS,
    # kvxencodeURLString keeps the URL-query characters.
    "encode": [urllib.parse.quote(t, safe="!$&'()*+,;=:@/?~") for t in TEXTS],
    "encodeEx": [urllib.parse.quote(t, safe="-._~") for t in TEXTS],
    "decode": [urllib.parse.unquote_plus(t) for t in TEXTS],
    "query": "http://h/p?id=1&id=2&id=3&name=%E4%B8%AD&flag",
    "queryParsed": urllib.parse.parse_qs("id=1&id=2&id=3&name=%E4%B8%AD"),
    "attachCrc32": zlib.crc32(ATTACH),
    "attachSize": len(ATTACH),
    "pageKey": PAGE_KEY.decode(),
}
with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
    json.dump(codes, f, ensure_ascii=False, indent=1, sort_keys=True)
    f.write("\n")
