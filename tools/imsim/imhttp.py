#!/usr/bin/env python3
"""The messaging server's HTTP side for the engine's tests: the function-number API, the file
server's upload and download routes, and the failures a client must survive. Loopback only,
its own reading of HTTP/1.1 (no HTTP library of the client or of Python), one thread per
connection. Prints "<port> <tls port>" on the first line of stdout (0 without --cert).

Every request is appended to --log as one JSON line (method, path, query, headers with
lower-case names, body in hexadecimal) before it is answered, so a client that got its answer
finds its request in the log. GET /log/clear (not logged itself) empties the log once every
request that reached the server is in it (at most 10 s), so a test that cancelled a request
or left one going never finds it in the log of the next.

Routes:
  POST /fn                 function numbers: the reply scripted for the "funcNo" field in
                           the --script file (read at each request: {"<funcNo>": reply}),
                           else the canned reply below (a list starts again when the
                           file changes). A reply is {"json": value} or
                           {"raw": text, "type": content type} with "status" (200) and
                           "delay" (seconds) and "hold" (a name: see --hold) optional; a
                           list of replies is used in turn.
  POST /reply/<name>       fixed envelopes: ok, status500, html, list, noerror, errtext,
                           errneg (error_no "-999"), slow (answers after 2 s)
  POST /UploadFile         the file server's upload: {"file_url", "secret", "thumb_url",
                           "thumb_secret", "file_size", "suffix"}; "?fail=1" answers
                           {"message":"failed"}, "?status=500" an HTML error page,
                           "?slow=1" waits 2 s first
                           With --record DIR each upload's body is kept as
                           DIR/upload-<n>.<type> (what the server received).
  POST /HeadFile           {"file_url", "thumb_url", "secret"} (while "HeadFile" is held, see --hold)
  HEAD|POST|GET /files/<kind>/<n>/<name>
      len       n bytes (byte i is i % 251) with their length
      chunked   the same in chunks of 1000 bytes, sent slowly, no length announced
      status500 an error page with status 500 (HEAD announces n)
      html      an HTML page with status 200 and no length on HEAD
      close     announces n bytes, sends half and closes
      headfail  HEAD closes without an answer; the body as "len"
      video     the same as "len" for the secret "vs-<name>" in the query ("?secret="), as
                the file server gives a video only to who knows its secret; any other or no
                secret answers 403 with an HTML page
  GET /files/picture/<w>x<h>/<name>       a PNG of w x h pixels in the name's colour ("red...",
                                          "green...", "blue...", else grey) with its length, for
                                          the secret "ps-<name>" (else 403, as for videos)
  GET /files/slowpicture/<w>x<h>/<name>   the same, but only the first half of the body at
                                          once and the rest after a pause of 1.5 s (while
                                          held, see --hold: when released)
  any other kind (such as "missing")      404
  GET /demo/<name>  (--demo only) a demo page of imdemo.PAGES in the brokerage's look; 404
                    for any other name
  GET /page/<name>?title=<t>&delay=<s>&hold=<h>
                                          a small HTML page titled t (else the name), after s
                                          seconds (0 unless given), and while h is held
  a size that is no decimal number (or above 64 MiB) 400 {"error": "bad file size"}
  With --hold DIR, a GET or POST of /files/<kind>/<n>/<name>, and a scripted reply with
  "hold": <name>, wait (at most 60 s) while the file DIR/<name> exists: a test holds a
  request in flight for as long as it checks what the client shows meanwhile, instead of
  hoping the answer is slower than its checks. Once a held answer has gone out in full, the
  file DIR/<name>.sent appears.

With --demo and --state FILE, the demo keeps in FILE (shared with imsim.py --state) the
friends the user gained by requests (the friend list, 1003026, and the phone contacts'
roles, 1003020, name them) and the tags (1003121) and likes (1003122) the user gave, which
the friend card (1003120) shows; the tag catalogue is 1003124.

Unless scripted, the customer-service rating (1102242) is accepted with the text "评价成功",
and refused with error_no "-3" and "会话已结束，评价失败" for a "sessionid" that starts with
"closed".

With --demo it is kvxapp's demo server: the push platform and the messaging functions
answer from the demo content of imdemo.py (the guest binding logs in the demo user; its
conversations, their history, friend groups, the service account and its menu, the group
and its members), anything else as above; nothing is logged unless --log is given. It
listens on --port (0: a free one) and ends with its parent.
"""
import argparse
import html
import ipaddress
import json
import os
import select
import socket
import ssl
import sys
import threading
import time
from urllib.parse import unquote_plus

import imdemo

LOCK = threading.Lock()

# What /log/clear looks at, under READS: the listening sockets, the connections (a TLS one
# as None until its handshake is done) and, for each, whether it read bytes of a request not
# yet in the log. A connection reads under the lock without blocking, so no bytes are ever
# out of the socket and not yet marked.
READS = threading.Lock()
LISTENERS = []
CONNS = {}

CHAT_BODY = {"from": "alice", "to": "me", "bodies": [{"type": "txt", "msg": "hi"}]}

CANNED = {
    "1003001": {"results": [{"username": "alice", "thumbpic": "/h/a_t.jpg", "originalpic": "/h/a.jpg"}]},
    "1003002": {"results": []},
    "1003004": {"results": []},
    "1003027": {"results": [{"username": "me", "notification_detail": "1", "notification_sound": "0",
                             "notification_preferences": "1"}]},
    "1003040": {"results": [{"mid": "m-40", "mtype": "chat", "refid": "7", "timestamp": 1700000000000,
                             "content": json.dumps(CHAT_BODY)}]},
    "1003041": {"results": []},
    "1003046": {"results": []},
    "1003047": {"results": []},
    "1003050": {"results": []},
    "1003051": {"results": []},
    "1003500": {"results": [{"modulus": "C1", "exponent": "10001"}]},
}


def readable(sock, ms=None):
    p = select.poll()
    p.register(sock, select.POLLIN)
    return bool(p.poll(ms))


class Conn:
    def __init__(self, sock, tls=False):
        self.sock = sock
        self.tls = tls
        self.buf = b""
        self.unlogged = False

    def fill(self):
        while True:
            if not (self.tls and self.sock.pending()):
                readable(self.sock)
            with READS:
                self.sock.settimeout(0)
                try:
                    data = self.sock.recv(65536)
                except (BlockingIOError, ssl.SSLWantReadError, ssl.SSLWantWriteError):
                    continue
                finally:
                    self.sock.settimeout(None)
                if data:
                    self.unlogged = True
                    self.buf += data
            break
        if not data:
            raise EOFError()

    def logged(self):
        with READS:
            self.unlogged = bool(self.buf)

    def quiet(self):
        """Under READS: nothing of a request read or waiting to be read (an end of the
        stream is no request)."""
        if self.unlogged or (self.tls and self.sock.pending()):
            return False
        if self.tls:
            return not readable(self.sock, 0)
        try:
            return self.sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
        except OSError:  # nothing waiting (BlockingIOError), or the socket is gone
            return True

    def read_head(self):
        while b"\r\n\r\n" not in self.buf:
            self.fill()
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                k, v = line.split(":", 1)
                headers[k.strip().lower()] = v.strip()
        return method, target, headers

    def read_exact(self, n):
        while len(self.buf) < n:
            self.fill()
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def read_line(self):
        while b"\r\n" not in self.buf:
            self.fill()
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line

    def read_body(self, headers):
        if headers.get("transfer-encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.read_line().split(b";")[0], 16)
                if size == 0:
                    while self.read_line():
                        pass
                    return body
                body += self.read_exact(size)
                self.read_exact(2)
        n = int(headers.get("content-length", "0") or "0")
        return self.read_exact(n)

    def send(self, status, body=b"", ctype="application/json;charset=utf-8", length=None, extra=()):
        reason = {200: "OK", 403: "Forbidden", 500: "Internal Server Error", 404: "Not Found", 400: "Bad Request"}.get(status, "X")
        head = "HTTP/1.1 %d %s\r\n" % (status, reason)
        head += "Content-Type: %s\r\n" % ctype
        head += "Content-Length: %d\r\n" % (len(body) if length is None else length)
        for k, v in extra:
            head += "%s: %s\r\n" % (k, v)
        self.sock.sendall(head.encode() + b"\r\n" + body)


def form_fields(body):
    out = {}
    for pair in body.decode("utf-8", "replace").split("&"):
        if "=" in pair:
            k, v = pair.split("=", 1)
            out[unquote_plus(k)] = unquote_plus(v)
    return out


FILE_KINDS = ("len", "chunked", "status500", "html", "close", "headfail", "video")
MAX_FILE = 64 * 1024 * 1024


def file_size(text):
    """A size from the path: decimal digits up to MAX_FILE, else None (answered 400)."""
    if not text.isdigit() or len(text) > 9:
        return None
    n = int(text)
    return n if n <= MAX_FILE else None


def file_bytes(n):
    return bytes(i % 251 for i in range(n))


def picture_png(w, h, name):
    """A plain PNG of one colour, chosen by the name's start."""
    import struct
    import zlib
    colours = {"red": (220, 40, 40), "green": (40, 180, 80), "blue": (40, 80, 220)}
    rgb = next((c for k, c in colours.items() if name.startswith(k)), (128, 128, 128))
    row = b"\x00" + bytes(rgb) * w
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * h, 9)) + chunk(b"IEND", b""))


def satisfaction_reply(fields):
    """The customer-service rating: a session that has ended refuses it."""
    if fields.get("sessionid", "").startswith("closed"):
        return {"json": {"error_no": "-3", "error_info": "会话已结束，评价失败", "results": []}}
    return {"json": {"error_no": "0", "error_info": "评价成功", "results": []}}


def demo_ok(rows):
    return {"json": {"error_no": "0", "error_info": "", "results": rows}}


def demo_history_rows(partner):
    for who, kind, _, rows in imdemo.history():
        if who == partner:
            return [imdemo.row_of(mid, frm, nick, to, parts, ext, when, kind, i + 1)
                    for i, (mid, frm, nick, to, parts, ext, when) in enumerate(rows)]
    return []


# What the demo keeps (friends gained, tags given), shared with the XMPP demo server.
STATE = imdemo.State(None)

def host_served(host):
    """Whether a request's Host names this server: none (no browser), an address literal or
    localhost. A page of another name that has come to resolve here is refused, as a real
    server behind its name refuses it."""
    if not host:
        return True
    name = host[1:].split("]", 1)[0] if host.startswith("[") else host.rsplit(":", 1)[0]
    name = name.rstrip(".").lower()
    if name == "localhost":
        return True
    try:
        ipaddress.ip_address(name)
        return True
    except ValueError:
        return False


# This server's own address, for the demo's links to its pages.
PAGE_BASE = "http://127.0.0.1"


def test_page(name, query):
    """A titled page: (status, body, content type) for Conn.send."""
    q = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
    title = unquote_plus(q.get("title", "")) or unquote_plus(name)
    try:
        delay = min(float(q.get("delay", "0") or 0), 30.0)
    except ValueError:
        delay = 0
    if delay > 0:
        time.sleep(delay)
    t = html.escape(title)
    body = ("<!doctype html><html><head><meta charset='utf-8'><meta name='viewport' content='width=device-width'>"
            "<title>%s</title><style>body{font:16px sans-serif;margin:16px;background:#fff;color:#333}"
            "h1{font-size:20px;color:#c62f2f}</style></head><body><h1>%s</h1>"
            "<p>本页由消息测试服务器提供。</p></body></html>" % (t, t))
    return 200, body.encode(), "text/html;charset=utf-8"


def demo_page(name):
    """A demo page in the brokerage's look: (status, body, content type); 404 for no such page."""
    page = imdemo.PAGES.get(name)
    if page is None:
        return 404, "<!doctype html><html><head><meta charset='utf-8'><title>页面不存在</title></head>" \
                    "<body><p>页面不存在</p></body></html>".encode(), "text/html;charset=utf-8"
    title, source, paragraphs = page
    body = ("<!doctype html><html lang='zh-CN'><head><meta charset='utf-8'>"
            "<meta name='viewport' content='width=device-width, initial-scale=1'><title>%s</title>"
            "<style>body{margin:0;font:16px sans-serif;background:#fff;color:#333}"
            "header{background:#2479e0;color:#fff;padding:10px 15px;font-size:14px}"
            "article{padding:0 15px 24px}h1{margin:16px 0 8px;font-size:21px;line-height:29px;color:#222}"
            "article p{margin:0 0 12px;line-height:27px;text-indent:2em}"
            "article .meta{color:#8a8d94;font-size:13px;margin:0 0 16px;text-indent:0}"
            "article .risk{color:#8a8d94;font-size:12px;text-indent:0;border-top:1px solid #e5e5e5;padding-top:10px}"
            "</style></head><body><header>%s</header><article><h1>%s</h1><p class='meta'>%s</p>%s"
            "<p class='risk'>以上内容仅供参考，不构成投资建议。市场有风险，投资需谨慎。</p></article></body></html>"
            % (html.escape(title), html.escape(imdemo.SERVICE[1] if source.startswith(imdemo.SERVICE[1])
                                               else imdemo.OFFICIAL[1]),
               html.escape(title), html.escape(source), "".join("<p>%s</p>" % html.escape(t) for t in paragraphs)))
    return 200, body.encode(), "text/html;charset=utf-8"


def demo_reply(func, fields):
    """The demo content's answer to a function number; None for the canned answers."""
    user, nick = imdemo.USER, imdemo.USER_NICK
    if func == "1102899":
        return demo_ok([{"uid": user, "pwd": imdemo.password(), "puid": "P-" + user, "nick_name": nick,
                         "invoke_ofserver": "0"}])
    if func == "1102894" and fields.get("state") in ("0", "1"):
        # A reminder switched on ("0") or off ("1"): the account list answers it from now on.
        STATE.set_reminder(fields.get("msgtypeid", ""), fields["state"])
        return demo_ok([])
    if func in ("1102893", "1102894", "1102827", "1102412", "1003004", "1003046", "1003051", "1003052"):
        return demo_ok([])
    if func == "1102857":
        return demo_ok([])
    if func == "1102896":
        # The accounts whose messages the platform brings, with their reminder state ("0" on).
        return demo_ok([{"id": "1", "subBztype": imdemo.ADVISER[0], "cnick_name": imdemo.ADVISER[1],
                         "headImageUrl": "", "state": STATE.reminder("1", "0")},
                        {"id": "2", "subBztype": imdemo.OFFICIAL[0], "cnick_name": imdemo.OFFICIAL[1],
                         "headImageUrl": "", "state": STATE.reminder("2", "1")}])
    if func == "1102160":
        return demo_ok([{"kefu_phone": "95500"}])
    if func == "1003027":
        return demo_ok([{"username": user, "nickname": nick, "thumbpic": "", "originalpic": "",
                         "notification_detail": "1", "notification_sound": "1", "notification_preferences": "0"}])
    if func == "1003047":
        # "timestamp" is the newest message the client holds: only conversations with newer
        # messages come, so what the client has read stays read.
        try:
            since = int(float(fields.get("timestamp", "0") or 0))
        except ValueError:
            since = 0
        rows = []
        left = STATE.left_groups()
        for partner, kind, unread, history in imdemo.history():
            # A group the user left no longer brings its lines.
            if max(row[-1] for row in history) <= since or partner in left:
                continue
            rows.append({"mtype": kind, "number": unread,
                         "messages": json.dumps(demo_history_rows(partner), ensure_ascii=False)})
        return demo_ok(rows)
    if func == "1003040":
        return demo_ok([])
    if func == "1003041":
        try:
            query = json.loads(fields.get("params", "[]"))
            query = query[0] if isinstance(query, list) and query else {}
        except ValueError:
            query = {}
        if not isinstance(query, dict):
            query = {}
        partner = query.get("G") or query.get("A") or ""
        rows = [] if partner in STATE.left_groups() else demo_history_rows(partner)
        try:
            start, end = int(query.get("S", 1) or 1), int(query.get("E", len(rows)) or len(rows))
        except (TypeError, ValueError):
            return {"json": {"error_no": "-1", "error_info": "bad range", "results": []}}
        return demo_ok([r for r in rows if start <= int(r["refid"]) <= end])
    if func == "1003020":
        # The phone contacts who use the client, by who they are: the friend already added,
        # the others not yet; numbers of nobody in the demo are not users.
        numbers = [n for n in fields.get("contacts", "").split(",") if n]
        return demo_ok(imdemo.contact_roles(numbers, STATE.friends()))
    if func in ("1003001", "1003002"):
        return demo_ok([])
    if func == "1003011":
        uid, name = imdemo.OFFICIAL
        rows = [{"username": uid, "name": name, "description": "每日市场资讯与公告", "thumbpic": "",
                 "accept": "1"},
                {"username": imdemo.SERVICE[0], "name": imdemo.SERVICE[1],
                 "description": "资讯、新股与开户服务，点菜单即可获取。", "thumbpic": "", "accept": "1"}]
        return demo_ok([r for r in rows if STATE.followed(r["username"])])
    if func in ("1003007", "1003008"):
        # Following a service account again, or no longer (kept with what the demo keeps).
        STATE.follow(fields.get("pubname", ""), func == "1003007")
        return demo_ok([])
    if func == "1003013":
        menus = [
            {"menu_id": "m1", "menu_name": "今日资讯", "type": "click", "key": "news"},
            {"menu_id": "m2", "menu_name": "新股日历", "type": "click", "key": "ipo"},
            {"menu_id": "m4", "menu_name": "开户", "type": "link", "key": PAGE_BASE + "/demo/open"},
            {"menu_id": "m3", "menu_name": "服务", "type": "click", "key": "service", "sub_menus": [
                {"menu_id": "m31", "menu_name": "联系客服", "type": "click", "key": "kefu"},
                {"menu_id": "m32", "menu_name": "营业网点", "type": "link",
                 "key": PAGE_BASE + "/demo/branches"}]},
        ]
        return demo_ok([{"username": imdemo.OFFICIAL[0], "menus": json.dumps(menus, ensure_ascii=False)}])
    if func in ("1003025", "1003026"):
        gid, gname = imdemo.FRIEND_GROUP
        row = {"id": gid, "groupname": gname, "canmodify": "1", "candelete": "0", "rank": "0"}
        if func == "1003026":
            row["friends"] = [{"friendname": uid, "nickname": name, "name": name, "remark": STATE.remark(uid),
                               "description": "", "thumbpic": ""} for uid, name in STATE.friends()]
        return demo_ok([row])
    if func == "1003029":
        # A friend's remark, kept with what the demo keeps.
        STATE.set_remark(fields.get("friendname", ""), fields.get("remark", ""))
        return demo_ok([])
    if func == "1003120":
        # A friend's card, with the tags and likes kept for the friend.
        uid = fields.get("friendname", "")
        return demo_ok([imdemo.card_of(uid, imdemo.nick_of(uid), STATE)])
    if func == "1003124":
        return demo_ok([{"lableid": str(i), "labletitle": t} for i, t in imdemo.TAGS])
    if func == "1003121":
        ids = [int(i) for i in fields.get("labelid", "").split(",") if i.strip().isdigit()]
        if not ids:
            return {"json": {"error_no": "-1", "error_info": "请选择要贴的标签", "results": []}}
        STATE.add_tags(fields.get("friendname", ""), ids)
        return demo_ok([])
    if func == "1003122":
        STATE.like(fields.get("friendname", ""))
        return demo_ok([])
    if func == "1003039":
        left = STATE.left_groups()
        return demo_ok([{"id": gid, "name": name, "owner": owner, "gag": "0", "avatar": ""}
                        for gid, name, owner, _ in imdemo.group_rows() if gid not in left])
    if func in ("1003036", "1003019"):
        gid = fields.get("id") or imdemo.GROUP[0]
        group = imdemo.group_of(gid, STATE)
        if group is None:
            return {"json": {"error_no": "-1", "error_info": "群组不存在", "results": []}}
        name, owner, desc, people = group
        members = [{"username": uid, "nickname": nick, "thumbpic": ""} for uid, nick in people]
        if func == "1003036":
            return demo_ok([{"data": members}])
        return demo_ok([{"id": fields.get("id") or imdemo.GROUP[0], "name": name, "owner": owner, "desc": desc,
                         "description": desc, "count": str(len(members)),
                         "member": json.dumps(members, ensure_ascii=False), "maxusers": "200",
                         "affiliations_count": str(len(members))}])
    if func == "1003005":
        # One page holds every hit; later pages are empty.
        page = fields.get("pageNo", "1")
        found = [] if page not in ("", "1") else [
            {"username": uid, "name": name, "description": desc, "thumbpic": ""}
            for uid, name, desc in imdemo.search_service_accounts(fields.get("keyword", ""))]
        return demo_ok([{"data": found}])
    if func == "1003016":
        return demo_ok([{"id": rid, "name": name} for rid, name in imdemo.CHAT_ROOMS])
    if func == "1003018":
        key = fields.get("keyword", "")
        found = [{"id": gid, "name": name, "owner": owner, "avatar": "", "desc": desc}
                 for gid, name, owner, desc in imdemo.PUBLIC_GROUPS if key in name]
        return demo_ok([{"data": found}])
    return None


class Server:
    def __init__(self, args):
        self.args = args
        self.turns = {}
        self.script_stamp = None

    def log(self, method, target, headers, body):
        path, _, query = target.partition("?")
        rec = {"method": method, "path": path, "query": query, "headers": headers,
               "body": body.hex()}
        if self.args.log:
            with LOCK:
                with open(self.args.log, "a") as f:
                    f.write(json.dumps(rec) + "\n")
                    f.flush()

    def scripted(self, func):
        if not self.args.script or not os.path.exists(self.args.script):
            return None
        try:
            stamp = os.stat(self.args.script).st_mtime_ns
            with open(self.args.script) as f:
                script = json.load(f)
        except (OSError, ValueError):
            return None
        with LOCK:
            if stamp != self.script_stamp:  # a new script starts its lists again
                self.script_stamp = stamp
                self.turns = {}
        reply = script.get(func)
        if isinstance(reply, list):
            with LOCK:
                i = self.turns.get(func, 0)
                self.turns[func] = i + 1
            reply = reply[min(i, len(reply) - 1)] if reply else None
        return reply

    def answer_reply(self, c, reply):
        name = reply.get("hold", "")
        waited = self.held(name)
        if reply.get("delay"):
            time.sleep(reply["delay"])
        status = reply.get("status", 200)
        if "raw" in reply:
            c.send(status, reply["raw"].encode(), reply.get("type", "text/html"))
        else:
            c.send(status, json.dumps(reply.get("json"), ensure_ascii=False).encode())
        if waited:
            self.mark_sent(name)

    def function(self, c, body):
        fields = form_fields(body)
        func = fields.get("funcNo", "")
        reply = self.scripted(func)
        if reply is None and self.args.demo:
            reply = demo_reply(func, fields)
        if reply is None and func == "1102242":
            reply = satisfaction_reply(fields)
        if reply is None:
            canned = dict(CANNED.get(func, {"results": []}))
            canned = {"error_no": "0", "error_info": "", **canned}
            reply = {"json": canned}
        self.answer_reply(c, reply)

    def fixed(self, c, name):
        table = {
            "ok": (200, {"error_no": 0, "error_info": "", "results": [{"a": "1"}]}),
            "list": (200, [1, 2]),
            "noerror": (200, {"a": 1}),
            "errtext": (200, {"error_no": "abc", "error_info": "x"}),
            "errneg": (200, {"error_no": "-999", "error_info": "bad"}),
            "status500": (500, {"error_no": 0, "results": []}),
        }
        if name == "html":
            c.send(200, b"<html><body>Error</body></html>", "text/html")
        elif name == "slow":
            time.sleep(2)
            c.send(200, json.dumps(table["ok"][1]).encode())
        else:
            status, value = table.get(name, (404, {"error": name}))
            c.send(status, json.dumps(value).encode())

    def upload(self, c, query, body):
        q = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
        if q.get("slow") == "1":
            time.sleep(2)
        if q.get("status") == "500":
            c.send(500, b"<html><body>Internal error</body></html>", "text/html")
            return
        if q.get("fail") == "1":
            c.send(200, json.dumps({"message": "failed"}).encode())
            return
        kind = q.get("type", "file")
        self.keep_upload(kind, body)
        reply = {"message": "", "file_url": "/files/len/%d/up.%s" % (len(body), kind), "secret": "s-" + kind,
                 "file_size": str(len(body)), "suffix": "bin"}
        if kind == "img":
            reply.update({"thumb_url": "/files/len/10/up_t.img", "thumb_secret": "ts-img"})
        c.send(200, json.dumps(reply).encode())

    def keep_upload(self, kind, body):
        if not self.args.record:
            return
        os.makedirs(self.args.record, exist_ok=True)
        safe = "".join(ch for ch in kind if ch.isalnum())[:16] or "file"
        with LOCK:
            n = len(os.listdir(self.args.record)) + 1
            with open(os.path.join(self.args.record, "upload-%d.%s" % (n, safe)), "wb") as f:
                f.write(body)

    def hold_marker(self, name):
        if not self.args.hold or not name or "/" in name or name in (".", ".."):
            return None
        return os.path.join(self.args.hold, name)

    def held(self, name):
        """Waits while the test holds this name (see --hold); whether it was held."""
        marker = self.hold_marker(name)
        if not marker or not os.path.exists(marker):
            return False
        deadline = time.monotonic() + 60
        while os.path.exists(marker) and time.monotonic() < deadline:
            time.sleep(0.005)
        return True

    def mark_sent(self, name):
        """Tells the test that a held answer has gone out in full (DIR/<name>.sent)."""
        marker = self.hold_marker(name)
        if marker:
            with open(marker + ".sent", "w") as f:
                f.write("sent")

    def files(self, c, method, path, query=""):
        parts = path.split("/", 4)  # "", files, kind, n, name
        if len(parts) < 5:
            c.send(404, b"{}")
            return
        name = unquote_plus(parts[4])
        # A slow picture keeps back only the rest of its body (see picture).
        waited = method != "HEAD" and parts[2] != "slowpicture" and self.held(name)
        try:
            self.file_answer(c, method, parts, query)
        finally:
            if waited:
                self.mark_sent(name)

    def file_answer(self, c, method, parts, query):
        kind = parts[2]
        head = method == "HEAD"
        if kind in ("picture", "slowpicture"):
            self.picture(c, kind, parts[3], unquote_plus(parts[4]), query, head)
            return
        if kind not in FILE_KINDS:
            c.send(404, b"{}")
            return
        n = file_size(parts[3])
        if n is None:
            page = b'{"error":"bad file size"}'
            c.send(400, b"" if head else page, length=len(page) if head else None)
            return
        data = file_bytes(n)
        if kind == "video":
            q = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
            if unquote_plus(q.get("secret", "")) != "vs-" + unquote_plus(parts[4]):
                page = b"<html>forbidden</html>"
                c.send(403, b"" if head else page, "text/html", length=len(page) if head else None)
                return
            kind = "len"
        if kind == "len":
            c.send(200, b"" if head else data, "application/octet-stream", length=n)
        elif kind == "headfail":
            if head:
                raise EOFError()
            c.send(200, data, "application/octet-stream")
        elif kind == "status500":
            page = b"<html>server error</html>"
            c.send(500, b"" if head else page, "text/html", length=n if head else None)
        elif kind == "html":
            page = b"<html>not the file</html>"
            if head:
                c.sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")
                raise EOFError()
            c.send(200, page, "text/html")
        elif kind == "close":
            if head:
                c.send(200, b"", "application/octet-stream", length=n)
                return
            c.sock.sendall(("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Length: %d\r\n\r\n" % n).encode() + data[: n // 2])
            raise EOFError()
        elif kind == "chunked":
            if head:
                c.sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                               b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                return
            c.sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                           b"Transfer-Encoding: chunked\r\n\r\n")
            for i in range(0, n, 1000):
                piece = data[i:i + 1000]
                c.sock.sendall(b"%x\r\n" % len(piece) + piece + b"\r\n")
                time.sleep(0.02)
            c.sock.sendall(b"0\r\n\r\n")
        else:
            c.send(404, b"{}")

    def picture(self, c, kind, size, name, query, head):
        q = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
        if unquote_plus(q.get("secret", "")) != "ps-" + name:
            page = b"<html>forbidden</html>"
            c.send(403, b"" if head else page, "text/html", length=len(page) if head else None)
            return
        w, _, h = size.partition("x")
        w, h = file_size(w), file_size(h)
        if w is None or h is None:
            page = b'{"error":"bad picture size"}'
            c.send(400, b"" if head else page, length=len(page) if head else None)
            return
        body = picture_png(max(1, min(w, 4000)), max(1, min(h, 4000)), name)
        if head or kind == "picture":
            c.send(200, b"" if head else body, "image/png", length=len(body))
            return
        half = len(body) // 2
        # Whether the rest is held is decided as the request is answered: a test that saw the
        # first half may release the hold before this thread looks again.
        marker = self.hold_marker(name)
        waited = bool(marker) and os.path.exists(marker)
        c.sock.sendall(("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: %d\r\n\r\n"
                        % len(body)).encode() + body[:half])
        if waited:
            self.held(name)
        else:
            time.sleep(1.5)
        try:
            c.sock.sendall(body[half:])
        finally:
            if waited:
                self.mark_sent(name)

    def clear_log(self, c):
        """Empties the log once no other connection holds a request not yet in it."""
        deadline = time.monotonic() + 10
        while True:
            with READS:
                quiet = (not any(readable(s, 0) for s in LISTENERS) and
                         all(o is not None and o.quiet() for o in CONNS.values() if o is not c))
            if quiet or time.monotonic() > deadline:
                break
            time.sleep(0.005)
        if self.args.log:
            with LOCK:
                open(self.args.log, "w").close()
        c.send(200, b"quiet" if quiet else b"busy: cleared after 10 s")

    def serve(self, c, key):
        try:
            while True:
                method, target, headers = c.read_head()
                body = c.read_body(headers)
                if target == "/log/clear":
                    self.clear_log(c)
                    c.logged()
                    continue
                self.log(method, target, headers, body)
                c.logged()
                if not host_served(headers.get("host", "")):
                    c.send(403, b'{"error_no":"-1","error_info":"unknown host","results":[]}')
                    continue
                path, _, query = target.partition("?")
                if path == "/fn":
                    self.function(c, body)
                elif path.startswith("/reply/"):
                    self.fixed(c, path[len("/reply/"):])
                elif path == "/UploadFile":
                    self.upload(c, query, body)
                elif path == "/HeadFile":
                    waited = self.held("HeadFile")
                    c.send(200, json.dumps({"file_url": "/h/head.jpg", "thumb_url": "/h/head_t.jpg", "secret": "hs"}).encode())
                    if waited:
                        self.mark_sent("HeadFile")
                elif path.startswith("/files/"):
                    self.files(c, method, path, query)
                elif path.startswith("/page/") and method == "GET":
                    q = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
                    name = unquote_plus(q.get("hold", ""))
                    waited = self.held(name)
                    c.send(*test_page(path[len("/page/"):], query))
                    if waited:
                        self.mark_sent(name)
                elif path.startswith("/demo/") and method == "GET" and self.args.demo:
                    c.send(*demo_page(path[len("/demo/"):]))
                elif path == "/cityjson":
                    c.send(*ip_lookup_answer(query))
                else:
                    c.send(404, b"{}")
                if headers.get("connection", "").lower() == "close":
                    break
        except (EOFError, OSError, ValueError):
            pass
        finally:
            with READS:
                CONNS.pop(key, None)
            try:
                c.sock.close()
            except OSError:
                pass


def ip_lookup_answer(query):
    """The public-address lookup (GET /cityjson?case=<case>): (status, body, content type,
    length, extra headers) for Conn.send. good: a script line holding {"cip", "cid",
    "cname"}; nobrace: no object; html: an HTML page; status500: the good object with status
    500; reversed: "}" before "{"; nofield: an object without the fields; long: a cip of
    300 characters; big: the good line after 20000 spaces; redirect: 302 to the good case."""
    fields = dict(kv.partition("=")[::2] for kv in query.split("&") if kv)
    case = fields.get("case", "good")
    good = 'var returnCitySN = {"cip": "203.0.113.7", "cid": "110000", "cname": "北京市"};'
    js = "application/javascript;charset=utf-8"
    answers = {
        "good": (200, good),
        "nobrace": (200, "var returnCitySN = null;"),
        "html": (200, "<html><body>busy</body></html>"),
        "status500": (500, good),
        "reversed": (200, 'x} {"cip": "203.0.113.7"'),
        "nofield": (200, 'var returnCitySN = {"other": "1"};'),
        "long": (200, 'var returnCitySN = {"cip": "%s", "cname": "%s"};' % ("1" * 300, "长" * 100)),
        "big": (200, " " * 20000 + good),
    }
    if case == "redirect":
        return 302, b"", js, None, (("Location", "/cityjson?case=good"),)
    status, text = answers.get(case, (404, "{}"))
    return status, text.encode(), ("text/html" if case == "html" else js), None, ()


def listen(port=0):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(16)
    return s


def accept_loop(srv, server, ctx):
    # Accepted under READS, so a connection is either still waiting on the listening socket
    # or in CONNS.
    srv.setblocking(False)
    with READS:
        LISTENERS.append(srv)
    while True:
        try:
            readable(srv)
        except (OSError, ValueError):
            return
        with READS:
            try:
                conn, _ = srv.accept()
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                return
            conn.setblocking(True)
            key = object()
            plain = Conn(conn) if ctx is None else None
            CONNS[key] = plain
        if ctx is not None:
            def handshake_then_serve(raw=conn, key=key):
                try:
                    tls = ctx.wrap_socket(raw, server_side=True)
                except (ssl.SSLError, OSError):
                    with READS:
                        CONNS.pop(key, None)
                    raw.close()
                    return
                c = Conn(tls, tls=True)
                with READS:
                    CONNS[key] = c
                server.serve(c, key)
            threading.Thread(target=handshake_then_serve, daemon=True).start()
        else:
            threading.Thread(target=server.serve, args=(plain, key), daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--log", default="")
    p.add_argument("--script", default="")
    p.add_argument("--hold", default="")
    p.add_argument("--cert", default="")
    p.add_argument("--key", default="")
    p.add_argument("--demo", action="store_true")
    p.add_argument("--record", default="")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--listen-fd", type=int, default=-1)
    p.add_argument("--state", default="")
    args = p.parse_args()
    if args.demo:
        imdemo.watch_parent()
    global STATE
    STATE = imdemo.State(args.state or None)
    server = Server(args)
    # The parent's listening socket when it made one: its clients wait in its queue while
    # this starts.
    plain = socket.socket(fileno=args.listen_fd) if args.listen_fd >= 0 else listen(args.port)
    tls_port = 0
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        tls = listen()
        tls_port = tls.getsockname()[1]
        threading.Thread(target=accept_loop, args=(tls, server, ctx), daemon=True).start()
    global PAGE_BASE
    PAGE_BASE = "http://127.0.0.1:%d" % plain.getsockname()[1]
    print("%d %d" % (plain.getsockname()[1], tls_port), flush=True)
    accept_loop(plain, server, None)


if __name__ == "__main__":
    sys.exit(main())
