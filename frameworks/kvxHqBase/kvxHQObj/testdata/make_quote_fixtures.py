#!/usr/bin/env python3
"""Writes quote_fixtures.json: answer-field texts of the packed quote records with the
record bytes and reader results they must give. Made once; the output is committed, so the
tests do not need Python. The texts are built from record images with struct, base64 and
codecs; the expected bytes come from a separate reading of the part table below."""
import base64
import codecs
import json
import struct

SIZE = 593
B64, GB, ASCII, UTF8 = "b64", "gb", "ascii", "utf8"
END = None
# (encoding, offset, at most) of the 30 parts of "WTAccount".
PARTS = [
    (B64, 0, END), (GB, 1, 16), (B64, 21, END), (B64, 163, END), (GB, 180, 16), (ASCII, 200, 6),
    (B64, 206, 4), (B64, 210, 16), (B64, 226, 12), (GB, 238, 12), (B64, 250, 8), (B64, 258, 4),
    (B64, 262, 20), (GB, 282, 1), (GB, 283, 6), (B64, 289, 20), (UTF8, 309, 10), (GB, 323, 38),
    (B64, 361, 62), (B64, 423, 4), (GB, 427, 5), (GB, 432, 8), (GB, 440, 8), (GB, 448, 8),
    (B64, 456, 33), (GB, 489, 1), (GB, 490, 1), (B64, 491, 18), (B64, 509, 8), (B64, 517, 28),
]
# Byte ranges a well-formed binary part carries.
BINARY_SPAN = {0: 1, 2: 142, 3: 17}

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def lenient_b64(text):
    """The framework's base64 rules: skip what is not in the alphabet; None for non-ASCII
    text, no symbols, or a dangling last symbol."""
    if any(ord(c) >= 0x80 for c in text):
        return None
    symbols = "".join(c for c in text if c in ALPHABET)
    if not symbols or len(symbols) % 4 == 1:
        return None
    padded = symbols + "=" * (-len(symbols) % 4)
    return base64.b64decode(padded)


def b64(data):
    return base64.b64encode(bytes(data)).decode("ascii")


def parse_price(text):
    rec = bytearray(SIZE)
    if not text:
        return rec
    parts = text.split("|")
    if len(parts) < 8:
        return rec
    for i, part in enumerate(parts[:30]):
        enc, off, most = PARTS[i]
        room = SIZE - off
        cap = room if most is END else min(most, room)
        data = b""
        if enc == B64:
            data = lenient_b64(part) if part else None
            data = data or b""
        elif enc == GB:
            data = codecs.encode(part, "gb18030")
        elif enc == ASCII:
            try:
                data = part.encode("ascii")
            except UnicodeEncodeError:
                data = b""
        elif enc == UTF8:
            data = part.encode("utf-8")
        data = data[:cap]
        rec[off:off + len(data)] = data
        if i == 1:
            struct.pack_into("<i", rec, 17, min(len(part.encode("utf-8")), 16))
        if i == 4:
            units = len(part.encode("utf-16-le")) // 2
            struct.pack_into("<i", rec, 196, min(2 * units, 16))
        if i == 16:
            struct.pack_into("<i", rec, 319, min(len(part.encode("utf-8")), 14))
    return rec


def parse_quote_add(rec, text, kind):
    rec = bytearray(rec)
    if not text:
        return rec
    parts = text.split("|")
    if (kind & 0xF00F) == 0x1005:
        rules = [(B64, 545, 4), (B64, 549, 4), (ASCII, 553, 1), (ASCII, 554, 1), (ASCII, 555, 38)]
    elif kind in (0x1103, 0x1203):
        code = bytes(rec[22:28]).split(b"\0")[0].decode("ascii", "replace")
        prefix = "204" if kind == 0x1103 else "131"
        if not code.startswith(prefix):
            return rec
        rules = [(B64, 565, 24), (B64, 589, 4)]
    else:
        return rec
    for (enc, off, most), part in zip(rules, parts):
        data = (lenient_b64(part) or b"") if enc == B64 else part.encode("ascii")
        data = data[:min(most, SIZE - off)]
        rec[off:off + len(data)] = data
    return rec


def parse_head(text, n):
    rec = bytearray(n)
    if not text:
        return rec
    parts = text.split("|")
    if len(parts) < 2:
        return rec
    code = codecs.encode(parts[0], "gb18030")[:16]
    rec[0:len(code)] = code
    data = lenient_b64(parts[1]) if parts[1] else None
    if data:
        data = data[:n - 16]
        rec[16:16 + len(data)] = data
    return rec


def gb_text(raw):
    raw = raw.split(b"\0")[0]
    for cut in range(0, min(3, len(raw)) + 1):
        try:
            return codecs.decode(raw[:len(raw) - cut], "gb18030")
        except UnicodeDecodeError:
            continue
    return ""


def readers(rec):
    def clamp(v, cap):
        return max(0, min(v, cap))
    name_len = struct.unpack_from("<i", rec, 17)[0]
    ind_len = struct.unpack_from("<i", rec, 196)[0]
    opt_len = struct.unpack_from("<i", rec, 319)[0]
    ind_code = bytes(rec[200:206]).split(b"\0")[0]
    return {
        "name": gb_text(bytes(rec[1:1 + clamp(name_len, 16)])).replace(" ", ""),
        "industryName": gb_text(bytes(rec[180:180 + clamp(ind_len, 16)])),
        "industryCode": ind_code.decode("ascii").replace(" ", "") if all(b < 0x80 for b in ind_code) else "",
        "optionCode": gb_text(bytes(rec[309:309 + clamp(opt_len, 10)])).replace(" ", ""),
        "longText": gb_text(bytes(rec[323:361])).replace(" ", ""),
    }


# --- record images and their texts ---------------------------------------------------------

def image(**f):
    """A price record image with the named fields set."""
    rec = bytearray(SIZE)
    rec[0] = f.get("status", 0)
    struct.pack_into("<6s", rec, 22, f.get("code", b"600001"))
    struct.pack_into("<5i", rec, 28, *f.get("prices", (10000, 10100, 10500, 9900, 10230)))
    struct.pack_into("<If", rec, 48, f.get("volume", 1234567), f.get("amount", 12629934.0))
    book = f.get("book", [(10220, 300), (10210, 500), (10200, 800), (10240, 200), (10250, 400),
                          (10260, 600), (10190, 900), (10180, 1000), (10270, 700), (10280, 100)])
    # bid 1-3, ask 1-3, bid 4-5, ask 4-5 as the stock view lays them out
    order = [book[0], book[1], book[2], book[3], book[4], book[5], book[6], book[7], book[8], book[9]]
    for i, (p, v) in enumerate(order):
        struct.pack_into("<iI", rec, 56 + 8 * i, p, v)
    struct.pack_into("<i", rec, 140, f.get("nowVolume", 1200))
    struct.pack_into("<BBB", rec, 144, f.get("decimals", 2), 10, 31)
    struct.pack_into("<4i", rec, 147, 123, 600000, 634567, 10230)
    struct.pack_into("<4iB", rec, 163, 230, 230, 600, 115, 0)
    struct.pack_into("<6s", rec, 200, f.get("industryCode", b"BK0475"))
    struct.pack_into("<i", rec, 206, f.get("industryChange", -125))
    struct.pack_into("<4i", rec, 210, 6540, 85000, 2935200, 2810000)
    struct.pack_into("<3i", rec, 226, 1, 2, 3)
    struct.pack_into("<2i", rec, 250, -1234, -5600)
    struct.pack_into("<i", rec, 258, f.get("hand", 100))
    struct.pack_into("<5i", rec, 262, 4500, 7020, 3, 11250, 9000)
    struct.pack_into("<ii8si", rec, 289, 8450, -2345, b"16:08:00", 1780)
    struct.pack_into("<BBi8s", rec, 361, ord("E"), ord("C"), 25000, b"20170322")
    struct.pack_into("<6i", rec, 375, 30, 1200, 345, 250, 1500, 10000)
    struct.pack_into("<6i", rec, 399, 2100, 5123, 812, 33, -410, 271)
    struct.pack_into("<i", rec, 423, f.get("volumeUnit", 0))
    struct.pack_into("<6i", rec, 456, 10100, 9800, 10400, 10150, 9900, 10350)
    struct.pack_into("<Bq", rec, 480, ord("B"), 1500000)
    struct.pack_into("<iiB", rec, 491, 1300000, 1123456, ord("2"))
    struct.pack_into("<iiB", rec, 500, 1050000, 998765, ord("1"))
    struct.pack_into("<q", rec, 509, 77)
    struct.pack_into("<i", rec, 517, f.get("openInterest", 3456))
    struct.pack_into("<2iqiI", rec, 521, 5, 6, 7, 8, f.get("suitability", 2))
    return rec


def wt_text(rec, texts, count=30, override=None):
    """The "WTAccount" text of an image; text parts come from texts (by part index)."""
    out = []
    for i in range(count):
        enc, off, most = PARTS[i]
        if override and i in override:
            out.append(override[i])
            continue
        if i in texts:
            out.append(texts[i])
            continue
        if enc == B64:
            span = BINARY_SPAN.get(i, most)
            out.append(b64(rec[off:off + span]))
        else:
            out.append(bytes(rec[off:off + most]).split(b"\0")[0].decode("ascii"))
    return "|".join(out)


def stock_texts(name="示例银行", industry="银行", flags="1001111110NN", option_code="", option_name=""):
    return {1: name, 4: industry, 9: flags, 13: "Y", 14: "900123", 16: option_code, 17: option_name,
            20: "09:30", 21: "YYN", 22: "09:00:00", 23: "16:10:00", 25: "Y", 26: ""}


cases = []


def add_price(name, text, kind=0x1101, quote_add=None, well_formed=True):
    rec = parse_price(text)
    if quote_add is not None:
        rec = parse_quote_add(rec, quote_add, kind)
    case = {"name": name, "field": "WTAccount", "kind": kind, "text": text, "bytes": rec.hex(),
            "readers": readers(rec), "wellFormed": well_formed}
    if quote_add is not None:
        case["quoteAdd"] = quote_add
    cases.append(case)


full = image()
add_price("full stock record", wt_text(full, stock_texts()))
add_price("seven parts leave the record zero", wt_text(full, stock_texts(), count=7), well_formed=False)
add_price("eight parts leave 226 onward zero", wt_text(full, stock_texts(), count=8))
long2 = bytes(range(256)) * 3
add_price("an over-long part 2 is cut at the record's end",
          wt_text(full, stock_texts(), override={2: b64(long2[:600])}), well_formed=False)
add_price("blanks leave the name", wt_text(full, stock_texts(name="示例 银行 A")))
add_price("nine characters are cut at sixteen bytes", wt_text(full, stock_texts(name="一二三四五六七八九")))
add_price("a cut character is dropped", wt_text(full, stock_texts(name="A一二三四五六七八")))
add_price("part 2 that is not base64 is skipped",
          wt_text(full, stock_texts(), override={2: "!!!!"}), well_formed=False)
add_price("forty parts use the first thirty",
          wt_text(full, stock_texts()) + "|" + "|".join(["QUJD"] * 10), well_formed=False)
add_price("a non-ASCII industry code is skipped",
          wt_text(full, stock_texts(), override={5: "行业"}), well_formed=False)

opt = image(code=b"\0\0\0\0\0\0", decimals=4, prices=(2500, 2510, 2620, 2450, 2580))
add_price("option with an 8-byte contract code",
          wt_text(opt, stock_texts(name="", option_code="10000873", option_name="示例ETF购3月2500")), kind=0x6101)
add_price("option with a 12-byte contract code",
          wt_text(opt, stock_texts(name="", option_code="100008731234", option_name="示例ETF沽 3月2450")),
          kind=0x6102)

repo_add = b64(struct.pack("<iIiIII", 234500, 3, 221000, 1, 7, 20170315)) + "|" + b64(struct.pack("<I", 99))
add_price("repo 131 of kind 0x1203 takes QuoteAdd", wt_text(image(code=b"131810"), stock_texts(name="R-001")),
          kind=0x1203, quote_add=repo_add)
add_price("repo 204 of kind 0x1203 does not", wt_text(image(code=b"204001"), stock_texts(name="GC001")),
          kind=0x1203, quote_add=repo_add)
add_price("repo 204 of kind 0x1103 takes QuoteAdd", wt_text(image(code=b"204001"), stock_texts(name="GC001")),
          kind=0x1103, quote_add=repo_add)
pref_add = "|".join([b64(struct.pack("<I", 20140812)), b64(struct.pack("<i", 6000)), "Y", "N", "PREF00001"])
add_price("preferred share takes QuoteAdd", wt_text(image(code=b"360001"), stock_texts(name="示例优1")),
          kind=0x1105, quote_add=pref_add)

# "AnswerNo": levels 6 to 10 and the book totals.
ex = bytearray(108)
for i in range(5):
    struct.pack_into("<iI", ex, 8 * i, 10170 - 10 * i, 1100 + i)
    struct.pack_into("<iI", ex, 40 + 8 * i, 10290 + 10 * i, 1300 + i)
struct.pack_into("<7f", ex, 80, 54321.0, 10.31, 0.0, 65432.0, 10.12, 0.0, 0.0)
cases.append({"name": "ten-level extension", "field": "AnswerNo", "text": b64(ex), "bytes": ex.hex(),
              "wellFormed": True})
cases.append({"name": "extension longer than its record", "field": "AnswerNo", "text": b64(bytes(ex) + b"xyz"),
              "bytes": ex.hex(), "wellFormed": False})

trend = struct.pack("<iiBBiqiBi", 10000, 10100, 2, 3, 9900, 0, 10500, 1, 1200)
kline = struct.pack("<BBiiqiiii", 2, 3, 11, 22, 33, 44, 55, 66, 77)
detail = struct.pack("<iB", 10000, 2)
for field, n, body in (("TrendHead", 47, trend), ("KLineHead", 50, kline), ("DetailHead", 21, detail)):
    text = "600001|" + b64(body)
    cases.append({"name": field + " of a stock", "field": field, "text": text,
                  "bytes": parse_head(text, n).hex(), "wellFormed": True})
    text = "|" + b64(body)
    cases.append({"name": field + " with an empty code part", "field": field, "text": text,
                  "bytes": parse_head(text, n).hex(), "wellFormed": False})
    text = "示例代码ABCDEFGHIJKL|" + b64(body + b"overflow")
    cases.append({"name": field + " with over-long parts", "field": field, "text": text,
                  "bytes": parse_head(text, n).hex(), "wellFormed": False})
    cases.append({"name": field + " of one byte", "field": field, "text": "A",
                  "bytes": parse_head("A", n).hex(), "wellFormed": False})

with open("quote_fixtures.json", "w", encoding="utf-8") as out:
    json.dump(cases, out, ensure_ascii=False, indent=1)
    out.write("\n")
