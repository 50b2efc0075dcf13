#!/usr/bin/env python3
"""A scripted XMPP server for the messaging engine's tests: what prosody cannot be made to
do. Plain TCP on loopback, one client at a time, its own reading of the few elements it
expects (no XML library of the client). Prints the port on the first line of stdout.

Modes:
  plain      PLAIN (and DIGEST-MD5 offered after it); the payload must be the four-field
             form NUL type NUL user NUL password when --login-type is given
  digest     DIGEST-MD5 only; the response hash is checked
  legacy     the old jabber:iq:auth login with the digest of stream id and password
  register409  in-band registration refused with code 409 and a conflict
  silent     accepts and never answers
  drop       logs the client in, then closes the connection
  chat       logs the client in (as plain), then: on the client's first presence sends the
             stanzas of --script (one a line); answers each message the client sends with a
             body and an id with the server's delivery receipt (from the bare domain, refId
             --ref-id, stamp --stamp), then a receipt for the same id from bob claiming
             refId 666 and stamp 0 (which the client must ignore), then a chat message from
             bob whose body is the JSON text of --after-receipts (when given); answers the
             session-key query ("jabber:iq:expand:user:auth") with the JSON body of
             --session-key-body, first from each sender of --session-key-spoofers (comma-
             separated addresses the client must ignore), then from the bare domain;
             answers each client stanza that contains the text before the tab of a line
             of --answers with the text after it ({id}: the stanza's id); prints each
             stanza the client sends, one a line, to stderr
"""
import argparse
import base64
import hashlib
import re
import socket
import sys

HEADER = ("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
          "xmlns:stream='http://etherx.jabber.org/streams' id='{sid}' from='{domain}' version='1.0'>")
SASL = "urn:ietf:params:xml:ns:xmpp-sasl"


class Client:
    def __init__(self, conn):
        self.conn = conn
        self.buf = b""

    def read_until(self, pattern):
        rx = re.compile(pattern, re.S)
        while True:
            m = rx.search(self.buf)
            if m:
                self.buf = self.buf[m.end():]
                return m
            data = self.conn.recv(65536)
            if not data:
                raise EOFError()
            self.buf += data

    def send(self, text):
        self.conn.sendall(text.encode())

    def open_stream(self, sid, domain, features):
        self.read_until(rb"<stream:stream[^>]*>")
        self.send(HEADER.format(sid=sid, domain=domain) + "<stream:features>" + features + "</stream:features>")


def bind(c, args, sid):
    c.open_stream(sid + "b", args.domain, "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>")
    m = c.read_until(rb"<iq[^>]*id=[\"']([^\"']+)[\"'][^>]*>.*?</iq>")
    iq_id = m.group(1).decode()
    c.send("<iq type='result' id='%s'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>%s@%s/mobile</jid></bind></iq>"
           % (iq_id, args.user, args.domain))


def next_stanza(c):
    """The next top-level message, presence or iq of the client, as text."""
    m = c.read_until(rb"<(message|presence|iq)\b[^>]*?(/?)>")
    name, closed = m.group(1), m.group(2)
    text = m.group(0)
    if not closed:
        end = c.read_until(rb"(.*?)</" + name + rb">")
        text += end.group(0)
    return text.decode()


def chat(c, args):
    script = []
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            script = [line.strip() for line in f if line.strip()]
    me = "%s@%s/mobile" % (args.user, args.domain)
    answers = []
    if args.answers:
        with open(args.answers, encoding="utf-8") as f:
            answers = [line.rstrip("\n").split("\t", 1) for line in f if "\t" in line]
    scripted = False
    while True:
        stanza = next_stanza(c)
        print(stanza, file=sys.stderr, flush=True)
        sid = re.search(r"\sid=[\"']([^\"']+)[\"']", stanza)
        for trigger, reply in answers:
            if trigger in stanza:
                c.send(reply.replace("{id}", sid.group(1) if sid else ""))
        if stanza.startswith("<iq") and "jabber:iq:expand:user:auth" in stanza:
            m = re.search(r"\sid=[\"']([^\"']+)[\"']", stanza)
            iq_id = m.group(1) if m else ""
            body = args.session_key_body.replace("&", "&amp;").replace("<", "&lt;")
            senders = [s for s in args.session_key_spoofers.split(",") if s] + [args.domain]
            for sender in senders:
                c.send("<iq type='result' id='%s' from='%s' to='%s'><query xmlns='jabber:iq:expand:user:auth'>"
                       "<body>%s</body></query></iq>" % (iq_id, sender, me, body))
            continue
        if stanza.startswith("<presence") and not scripted:
            scripted = True
            for line in script:
                c.send(line)
            continue
        if not stanza.startswith("<message") or "<body" not in stanza:
            continue
        m = re.search(r"\sid=[\"']([^\"']+)[\"']", stanza)
        if not m:
            continue
        mid = m.group(1)
        c.send("<message from='%s' to='%s'><received xmlns='urn:xmpp:receipts' id='%s' refId='%s' stamp='%s'/>"
               "</message>" % (args.domain, me, mid, args.ref_id, args.stamp))
        c.send("<message from='bob@%s/x' to='%s'><received xmlns='urn:xmpp:receipts' id='%s' refId='666' "
               "stamp='0'/></message>" % (args.domain, me, mid))
        if args.after_receipts:
            body = args.after_receipts.replace("&", "&amp;").replace("<", "&lt;")
            c.send("<message type='chat' id='after-%s' from='bob@%s/x' to='%s'><body>%s</body></message>"
                   % (mid, args.domain, me, body))


def digest_response(user, realm, password, nonce, cnonce, uri, qop="auth", a2prefix="AUTHENTICATE"):
    a1 = hashlib.md5(("%s:%s:%s" % (user, realm, password)).encode()).digest() + (":%s:%s" % (nonce, cnonce)).encode()
    ha1 = hashlib.md5(a1).hexdigest()
    ha2 = hashlib.md5(("%s:%s" % (a2prefix, uri)).encode()).hexdigest()
    return hashlib.md5(("%s:%s:00000001:%s:%s:%s" % (ha1, nonce, cnonce, qop, ha2)).encode()).hexdigest()


def serve(c, args):
    sid = "imsim1"
    mode = args.mode
    if mode == "silent":
        c.read_until(rb"\0never")
    if mode in ("plain", "drop", "chat"):
        c.open_stream(sid, args.domain, "<mechanisms xmlns='%s'><mechanism>PLAIN</mechanism>"
                      "<mechanism>DIGEST-MD5</mechanism></mechanisms>" % SASL)
        m = c.read_until(rb"<auth[^>]*mechanism=[\"']PLAIN[\"'][^>]*>([^<]*)</auth>")
        payload = base64.b64decode(m.group(1))
        fields = payload.split(b"\0")
        if args.login_type:
            ok = fields == [b"", args.login_type.encode(), args.user.encode(), args.password.encode()]
        else:
            ok = fields == [b"", args.user.encode(), args.password.encode()]
        if not ok:
            c.send("<failure xmlns='%s'><not-authorized/></failure>" % SASL)
            c.read_until(rb"\0never")
        c.send("<success xmlns='%s'/>" % SASL)
        bind(c, args, sid)
        if mode == "drop":
            c.conn.close()
            return
        if mode == "chat":
            chat(c, args)
            return
    elif mode == "digest":
        c.open_stream(sid, args.domain, "<mechanisms xmlns='%s'><mechanism>DIGEST-MD5</mechanism></mechanisms>" % SASL)
        c.read_until(rb"<auth[^>]*mechanism=[\"']DIGEST-MD5[\"'][^>]*/>")
        nonce = "imsimnonce"
        c.send("<challenge xmlns='%s'>%s</challenge>" % (SASL, base64.b64encode(
            ('realm="%s",nonce="%s",qop="auth",charset=utf-8,algorithm=md5-sess' % (args.domain, nonce)).encode()).decode()))
        m = c.read_until(rb"<response[^>]*>([^<]*)</response>")
        text = base64.b64decode(m.group(1)).decode()
        resp = {k: a or b for k, a, b in re.findall(r'([a-z-]+)=(?:"([^"]*)"|([^,]*))', text)}
        want = digest_response(args.user, args.domain, args.password, nonce, resp.get("cnonce", ""),
                               "xmpp/" + args.domain)
        if resp.get("response") != want or resp.get("username") != args.user:
            c.send("<failure xmlns='%s'><not-authorized/></failure>" % SASL)
            c.read_until(rb"\0never")
        rspauth = digest_response(args.user, args.domain, args.password, nonce, resp["cnonce"], "xmpp/" + args.domain,
                                  a2prefix="")
        c.send("<challenge xmlns='%s'>%s</challenge>" % (SASL, base64.b64encode(("rspauth=" + rspauth).encode()).decode()))
        c.read_until(rb"<response[^>]*(/>|>\s*</response>)")
        c.send("<success xmlns='%s'/>" % SASL)
        bind(c, args, sid)
    elif mode == "legacy":
        c.open_stream(sid, args.domain, "<auth xmlns='http://jabber.org/features/iq-auth'/>")
        m = c.read_until(rb"<iq[^>]*id=[\"']([^\"']+)[\"'][^>]*>(.*?)</iq>")
        body = m.group(2).decode()
        want = hashlib.sha1((sid + args.password).encode()).hexdigest()
        ok = ("<digest>%s</digest>" % want) in body and ("<username>%s</username>" % args.user) in body
        c.send("<iq type='%s' id='%s'/>" % ("result" if ok else "error", m.group(1).decode()))
    elif mode == "register409":
        c.open_stream(sid, args.domain, "<mechanisms xmlns='%s'><mechanism>PLAIN</mechanism></mechanisms>"
                      "<register xmlns='http://jabber.org/features/iq-register'/>" % SASL)
        m = c.read_until(rb"<iq[^>]*id=[\"']([^\"']+)[\"'][^>]*>.*?jabber:iq:register.*?</iq>")
        c.send("<iq type='error' id='%s'><error code='409' type='cancel'>"
               "<conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>" % m.group(1).decode())
    c.read_until(rb"\0never")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", required=True)
    p.add_argument("--domain", default="im.kvx.test")
    p.add_argument("--user", default="alice")
    p.add_argument("--password", default="pw")
    p.add_argument("--login-type", default="")
    p.add_argument("--script", default="")
    p.add_argument("--ref-id", default="77")
    p.add_argument("--stamp", default="1700000000000")
    p.add_argument("--after-receipts", default="")
    p.add_argument("--answers", default="")
    p.add_argument("--session-key-body", default='{"errorno": 0, "errorinfo": "", "bodies": [{"sessionkey": "sk-1"}]}')
    p.add_argument("--session-key-spoofers", default="")
    args = p.parse_args()
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    print(srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        try:
            serve(Client(conn), args)
        except (EOFError, OSError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
