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
             stanza the client sends, one a line, to stderr. A message under an id it
             had (from this or an earlier connection) gets the server's receipt only.
             With --record FILE, each new message's id is appended as a JSON line {"id"}
  demo       kvxapp's demo server (imdemo.py): many clients, one thread each; STARTTLS
             required, with the CA and certificate made under --tls-dir at the first
             start; PLAIN for the demo user with $KVX_IM_DEMO_PASSWORD; the roster with a
             friend group, friend requests on the first presence, a customer-service
             account that answers at once, an adviser and a friend who answer after a
             second, a service account that answers with cards, and a group (a
             multi-user chat room with three members and history). Ends with its parent.
             Prints the port, and stanzas only with --verbose (to stderr). With
             --record FILE, each message body the client sends is appended to FILE as
             one JSON line {"to", "type", "body"} (what the server received). With
             --state FILE (shared with imhttp.py --state) the friends gained are kept
             (and its message ids and receipt numbers go on from the last run's):
             a request the user sends to a demo person is accepted after a second, a
             request of the demo's the user accepts makes a friend, and one refused is
             not asked again; the roster, the friend requests and the chats follow it.
             A message under an id the server has is acknowledged as the first copy was
             (same number and time), neither recorded nor answered again. An answer due
             on a connection that has ended goes on the user's newest one, or waits for
             the next one's first presence.
             The rooms keep what is said in them in the same file (the user's lines and
             the members'), and an entry gets what its history element asks for
             (maxstanzas, since).
  say        puts a demo member's line (--from, --text) into a room (--room) of the
             --state file, as one said while the user's app was away, and ends.
"""
import argparse
import base64
import hashlib
import hmac
import itertools
import json
import re
import socket
import ssl
import subprocess
import sys
import threading
import time

import imdemo


# XML's escapes, written here: xml.sax.saxutils brings urllib.request and the HTTP client with
# it, a third of this server's start, which every app start pays.
def escape(data, entities=None):
    """&, < and > as entities, then the given replacements."""
    data = data.replace("&", "&amp;").replace(">", "&gt;").replace("<", "&lt;")
    for old, new in (entities or {}).items():
        data = data.replace(old, new)
    return data


def unescape(data, entities=None):
    """&lt; and &gt;, the given entities, then &amp; last."""
    data = data.replace("&lt;", "<").replace("&gt;", ">")
    for old, new in (entities or {}).items():
        data = data.replace(old, new)
    return data.replace("&amp;", "&")


def quoteattr(data):
    """An attribute value in quotes: escaped, line breaks and tabs as character references,
    in double quotes unless it holds one and no apostrophe."""
    data = escape(data, {"\n": "&#10;", "\r": "&#13;", "\t": "&#9;"})
    if '"' in data:
        if "'" in data:
            return '"%s"' % data.replace('"', "&quot;")
        return "'%s'" % data
    return '"%s"' % data


HEADER = ("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
          "xmlns:stream='http://etherx.jabber.org/streams' id='{sid}' from='{domain}' version='1.0'>")
SASL = "urn:ietf:params:xml:ns:xmpp-sasl"


class ClientClosed(EOFError):
    """The client ended its stream; a server answers with the end of its own."""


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
            if b"</stream:stream>" in self.buf:
                raise ClientClosed()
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
        if stanza.startswith("<iq") and "urn:xmpp:ping" in stanza and sid:
            c.send("<iq type='result' id='%s' from='%s' to='%s'/>" % (sid.group(1), args.domain, me))
            continue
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
        # A copy under an id it has is the same message: the server's receipt again, nothing
        # else (and not recorded twice).
        first = mid not in args.received
        args.received.add(mid)
        if first and args.record:
            with open(args.record, "a", encoding="utf-8") as f:
                f.write(json.dumps({"id": mid}) + "\n")
        c.send("<message from='%s' to='%s'><received xmlns='urn:xmpp:receipts' id='%s' refId='%s' stamp='%s'/>"
               "</message>" % (args.domain, me, mid, args.ref_id, args.stamp))
        if not first:
            continue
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
    # Signed in: the client's pings are answered (it takes a silent server for a hung one).
    while True:
        stanza = next_stanza(c)
        sid = re.search(r"\sid=[\"']([^\"']+)[\"']", stanza)
        if stanza.startswith("<iq") and "urn:xmpp:ping" in stanza and sid:
            c.send("<iq type='result' id='%s' from='%s'/>" % (sid.group(1), args.domain))


# ---- the demo mode ----

TLS_NS = "urn:ietf:params:xml:ns:xmpp-tls"
MUC_USER = "http://jabber.org/protocol/muc#user"
XML_ENTITIES = {"&quot;": '"', "&apos;": "'"}


def xml_text(text):
    return unescape(text, XML_ENTITIES)


def attr(stanza, name):
    m = re.search(r"\s%s=([\"'])(.*?)\1" % name, stanza, re.S)
    return xml_text(m.group(2)) if m else None


def element_text(stanza, name):
    m = re.search(r"<%s\b[^>]*>(.*?)</%s>" % (name, name), stanza, re.S)
    return xml_text(m.group(1)) if m else None


def history_asked(stanza):
    """What a room entry asks of the room's history: (at most so many lines or None, since
    that moment in ms or None)."""
    most = re.search(r"maxstanzas=[\"'](\d+)", stanza)
    since = re.search(r"since=[\"'](\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(?:\.\d+)?Z[\"']", stanza)
    moment = None
    if since:
        import calendar
        moment = calendar.timegm(time.strptime(since.group(1), "%Y-%m-%dT%H:%M:%S")) * 1000
    return (int(most.group(1)) if most else None), moment


class DemoSession:
    """One client of the demo server after its login."""

    streams = itertools.count(1)  # stream ids: new for each connection of this run

    def __init__(self, client, server, resource):
        self.c = client
        self.server = server
        self.domain = server.domain
        self.me = "%s@%s/%s" % (imdemo.USER, self.domain, resource)
        self.conference = "conference." + self.domain
        self.room_nick = imdemo.USER
        self.lock = threading.Lock()
        self.alive = True
        self.presented = False

    def send(self, text):
        if self.server.verbose:
            print("S: " + text, file=sys.stderr, flush=True)
        with self.lock:
            if self.alive:
                try:
                    self.c.send(text)
                except OSError:
                    self.alive = False

    def later(self, seconds, fn):
        """fn(session) after a while, on this connection, or on the user's newest one when this
        one has ended by then (a client that gave up on a hung server comes back on a new
        one), or at the next one's first presence when none is open (as offline messages)."""
        t = threading.Timer(seconds, lambda: self.server.deliver(self, fn))
        t.daemon = True
        t.start()

    def message(self, frm_user, nick, parts, ext=None, stamp_ms=None, mid=None):
        """A chat message from a demo account to the user."""
        mid = mid or "demo-%d" % self.server.state.next_number("message", 1)
        text = imdemo.body(frm_user, imdemo.USER, nick, parts, ext)
        delay = ""
        if stamp_ms is not None:
            delay = "<delay xmlns='urn:xmpp:delay' stamp='%s'/>" % time.strftime(
                "%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(stamp_ms / 1000))
        self.send("<message type='chat' id=%s from='%s@%s/demo' to=%s><body>%s</body>%s</message>"
                  % (quoteattr(mid), frm_user, self.domain, quoteattr(self.me), escape(text), delay))

    def room_message(self, frm_user, nick, text, stamp_ms=None, mid=None, room=None):
        room = room or imdemo.GROUP[0]
        mid = mid or "demo-%d" % self.server.state.next_number("message", 1)
        delay = ""
        if stamp_ms is not None:
            delay = "<delay xmlns='urn:xmpp:delay' stamp='%s' from='%s@%s'/>" % (
                time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(stamp_ms / 1000)), room, self.conference)
        content = imdemo.body(frm_user, room, nick, [imdemo.txt(text)])
        self.send("<message type='groupchat' id=%s from='%s@%s/%s' to=%s><body>%s</body>%s</message>"
                  % (quoteattr(mid), room, self.conference, frm_user, quoteattr(self.me), escape(content), delay))

    def say_in_group(self, room, frm_user, nick, text):
        """A demo member's line in a group: kept by the room, then sent to the user."""
        mid = "demo-%d" % self.server.state.next_number("message", 1)
        when = int(imdemo.now() * 1000)
        self.server.state.say_in_room(room, {"id": mid, "nick": frm_user, "body": imdemo.body(
            frm_user, room, nick, [imdemo.txt(text)]), "when": when})
        self.room_message(frm_user, nick, text, mid=mid, room=room)

    def result(self, iq_id, inner="", frm=None):
        frm_attr = " from=%s" % quoteattr(frm) if frm else ""
        self.send("<iq type='result' id=%s to=%s%s>%s</iq>" % (quoteattr(iq_id or ""), quoteattr(self.me), frm_attr,
                                                               inner))

    # -- stanzas of the client --

    def handle(self, stanza):
        if self.server.verbose:
            print("C: " + stanza, file=sys.stderr, flush=True)
        if stanza.startswith("<iq"):
            self.iq(stanza)
        elif stanza.startswith("<presence"):
            self.presence(stanza)
        elif stanza.startswith("<message"):
            self.chat(stanza)

    def iq(self, stanza):
        iq_id = attr(stanza, "id")
        kind = attr(stanza, "type")
        to = attr(stanza, "to") or ""
        if kind in ("result", "error"):
            return
        if "jabber:iq:roster" in stanza and kind == "get":
            items = "".join(
                "<item jid='%s@%s' name=%s subscription='both'><group>%s</group></item>"
                % (uid, self.domain, quoteattr(nick), escape(imdemo.FRIEND_GROUP[1]))
                for uid, nick in self.server.state.friends())
            self.result(iq_id, "<query xmlns='jabber:iq:roster'>%s</query>" % items)
        elif "http://jabber.org/protocol/disco#items" in stanza and to.startswith(self.conference):
            rows = [(room, name) for room, name, _, _ in imdemo.group_rows()]
            rows += [g for g in self.server.state.groups() if g[0] not in dict(rows)]
            items = "".join("<item jid='%s@%s' name=%s/>" % (room, self.conference, quoteattr(name))
                            for room, name in rows if room not in self.server.state.left_groups())
            self.result(iq_id, "<query xmlns='http://jabber.org/protocol/disco#items'>%s</query>" % items,
                        frm=self.conference)
        elif iq_id == "JQIMLeaveGroupIQ" or ("muc#owner" in stanza and "<destroy" in stanza):
            # The user leaves (or dissolves) a group: it is not among the user's groups any more.
            self.server.state.leave_group(to.split("@", 1)[0])
            if iq_id != "JQIMLeaveGroupIQ" and "@" + self.conference in to:
                # A room destroyed tells its occupants so before the owner's answer.
                self.send("<presence type='unavailable' from=%s to=%s><x xmlns='%s'><item affiliation='none' "
                          "role='none'/><destroy/><status code='110'/></x></presence>"
                          % (quoteattr(to + "/" + self.room_nick), quoteattr(self.me), MUC_USER))
            self.result(iq_id, frm=to or None)
        elif "muc#owner" in stanza and kind == "set" and "@" + self.conference in to:
            # A made group's form names it.
            m = re.search(r"<field[^>]*var=[\"']muc#roomconfig_roomname[\"'][^>]*>\s*<value>([^<]*)</value>", stanza)
            room = to.split("@", 1)[0]
            if m and room in dict(self.server.state.groups()):
                self.server.state.add_group(room, unescape(m.group(1)))
            d = re.search(r"<field[^>]*var=[\"']muc#roomconfig_roomdesc[\"'][^>]*>\s*<value>([^<]*)</value>", stanza)
            if d and room in dict(self.server.state.groups()):
                self.server.state.describe_group(room, unescape(d.group(1)))
            self.result(iq_id, frm=to or None)
        elif "muc#admin" in stanza and kind == "set" and "@" + self.conference in to:
            # Members the owner removes (by nick, as they joined): gone from the group's members.
            room = to.split("@", 1)[0]
            gone = [unescape(n) for n in re.findall(r"<item\b[^>]*\bnick=[\"']([^\"']+)[\"']", stanza)]
            if gone:
                self.server.state.change_members(room, removed=gone)
                self.server.keep(to, "remove", {"members": gone})
            self.result(iq_id, frm=to or None)
        elif "jabber:iq:expand:user:auth" in stanza:
            answer = json.dumps({"errorno": 0, "errorinfo": "", "bodies": [{"sessionkey": "demo-session"}]})
            self.result(iq_id, "<query xmlns='jabber:iq:expand:user:auth'><body>%s</body></query>" % escape(answer),
                        frm=self.domain)
        elif "jabber:iq:search" in stanza and kind == "set":
            # The form's "search" field; each hit as the app reads it: nickname, -, id, jid.
            m = re.search(r"<field[^>]*var=[\"']search[\"'][^>]*>\s*<value>([^<]*)</value>", stanza)
            key = unescape(m.group(1)) if m else ""
            items = "".join("<item><field>%s</field><field/><field>%s</field><field><value>%s@%s</value></field></item>"
                            % (escape(nick), escape(uid), escape(uid), self.domain)
                            for uid, nick in imdemo.search_people(key))
            self.result(iq_id, "<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data' type='result'>%s</x></query>"
                        % items, frm=to or None)
        elif "vcard-temp" in stanza and kind == "get":
            self.result(iq_id, "<vCard xmlns='vcard-temp'/>", frm=to or None)
        else:
            # Pings, session, and what the demo does not model: an empty success.
            self.result(iq_id, frm=to or None)

    def presence(self, stanza):
        to = attr(stanza, "to") or ""
        kind = attr(stanza, "type")
        room_jid = "%s@%s" % (imdemo.GROUP[0], self.conference)
        if to.startswith(room_jid + "/") and kind is None:
            self.room_nick = to.split("/", 1)[1] or imdemo.USER
            self.join_room(room_jid, *history_asked(stanza))
            return
        if to.startswith(room_jid):
            return
        if "@" + self.conference + "/" in to:
            # Another room (the user's own group, a public group, a chat room, a new group):
            # entered at once, the user its owner where the demo has it so.
            if kind is None:
                most, since = history_asked(stanza)
                self.enter_room(to.split("/", 1)[0], to.split("/", 1)[1] or imdemo.USER,
                                imdemo.ROOM_HISTORY if most is None and since is None else most, since)
            return
        if kind == "subscribed":
            # A friend request accepted: the requester is a friend from now on (it asked for the
            # user's presence and takes the user's ask back at once), pushed to the roster as
            # a server does once the subscription changed.
            who = to.split("@", 1)[0]
            nick = imdemo.nick_of(who)
            self.server.state.add_friend(who, nick)
            self.roster_push(who, nick)
            self.send("<presence from='%s@%s/demo' to=%s/>" % (who, self.domain, quoteattr(self.me)))
            return
        if kind == "unsubscribed":
            self.server.state.answer_request(to.split("@", 1)[0])
            return
        if kind == "subscribe":
            self.asked(to.split("@", 1)[0], element_text(stanza, "status") or "")
            return
        if kind in ("unsubscribe", "unavailable", "probe"):
            return
        if to:
            return
        if self.presented:
            return
        self.presented = True
        for uid, _ in self.server.state.friends() + [imdemo.KEFU]:
            self.send("<presence from='%s@%s/demo' to=%s/>" % (uid, self.domain, quoteattr(self.me)))
        for uid, nick, text in self.server.state.open_requests():
            self.send("<presence type='subscribe' from='%s@%s' to=%s><nick xmlns='http://jabber.org/protocol/nick'>"
                      "%s</nick><status>%s</status></presence>"
                      % (uid, self.domain, quoteattr(self.me), escape(nick), escape(text)))
        self.server.open(self)

    def asked(self, who, status):
        """The user asks a demo person to be friends: the person agrees after a second (the
        roster gets the friend, who is then online). The answer to the user's own consent
        ("[resp:true]") and a request to a friend already are no new request."""
        if status.startswith("[resp:true]") or who in dict(self.server.state.friends()):
            return
        if who not in dict(imdemo.SEARCHABLE + [(r[0], r[1]) for r in imdemo.REQUESTS]):
            return
        nick = imdemo.nick_of(who)

        def agree(s):
            s.server.state.add_friend(who, nick)
            jid = "%s@%s" % (who, s.domain)
            s.roster_push(who, nick)
            s.send("<presence type='subscribed' from='%s' to=%s/>" % (jid, quoteattr(s.me)))
            s.send("<presence from='%s/demo' to=%s/>" % (jid, quoteattr(s.me)))
        self.later(1.0, agree)

    def accepted(self, room, uid, reason):
        """The room tells the user that a person accepted the user's invitation into it."""
        try:
            asked = json.loads(reason) if reason else {}
        except ValueError:
            asked = {}
        if not isinstance(asked, dict):
            asked = {}
        name = dict(self.server.state.groups()).get(room) or (imdemo.group_by_id(room) or (room,))[0]
        answer = {"reason": "", "type": "invite", "roomJid": "%s@%s" % (room, self.conference),
                  "roomName": asked.get("roomName") or name, "roomId": room, "nickname": imdemo.nick_of(uid)}
        self.send("<message from=%s to=%s><x xmlns='%s'><accept from=%s><reason>%s</reason></accept></x></message>"
                  % (quoteattr(answer["roomJid"]), quoteattr(self.me), MUC_USER, quoteattr("%s@%s" % (uid, self.domain)),
                     escape(json.dumps(answer, ensure_ascii=False))))

    def roster_push(self, who, nick):
        self.send("<iq type='set' id='push-%d' to=%s><query xmlns='jabber:iq:roster'><item jid='%s@%s' name=%s "
                  "subscription='both'><group>%s</group></item></query></iq>"
                  % (self.server.state.next_number("message", 1), quoteattr(self.me), who, self.domain, quoteattr(nick),
                     escape(imdemo.FRIEND_GROUP[1])))

    def replay(self, room_jid, kept, most, since):
        """The lines the room keeps that the entry asks for: those since the moment (ms) when
        given, the last `most` of them (none for 0, all for None)."""
        lines = [m for m in kept if since is None or int(m.get("when", 0)) >= since]
        if most is not None:
            lines = lines[-most:] if most > 0 else []
        for said in lines:
            self.send("<message type='groupchat' id=%s from=%s to=%s><body>%s</body><delay xmlns='urn:xmpp:delay' "
                      "stamp='%s' from='%s'/></message>"
                      % (quoteattr(str(said.get("id"))), quoteattr(room_jid + "/" + str(said.get("nick"))),
                         quoteattr(self.me), escape(str(said.get("body"))),
                         time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(int(said.get("when", 0)) / 1000)),
                         room_jid))

    def join_room(self, room_jid, most=None, since=None):
        for uid, nick in imdemo.GROUP_MEMBERS:
            if uid == imdemo.USER:
                continue
            self.send("<presence from='%s/%s' to=%s><x xmlns='%s'><item affiliation='%s' role='participant' "
                      "jid='%s@%s/demo'/></x></presence>"
                      % (room_jid, uid, quoteattr(self.me), MUC_USER,
                         "owner" if uid == imdemo.ADVISER[0] else "member", uid, self.domain))
        self.send("<presence from=%s to=%s><x xmlns='%s'><item affiliation='member' role='participant' jid=%s/>"
                  "<status code='110'/></x></presence>"
                  % (quoteattr(room_jid + "/" + self.room_nick), quoteattr(self.me), MUC_USER, quoteattr(self.me)))
        # The demo's own lines at every entry (the client drops those it has by their ids),
        # from the moment asked for when one is; then what was said in it since, as asked.
        for partner, _, _, rows in imdemo.history():
            if partner != imdemo.GROUP[0]:
                continue
            for mid, frm, nick, _, parts, _, when in rows:
                if since is None or when >= since:
                    self.room_message(frm, nick, parts[0]["msg"], stamp_ms=when, mid=mid)
        self.replay(room_jid, self.server.state.room_history(imdemo.GROUP[0]), 0 if most is None and since is None
                    else most, since)
        self.send("<message type='groupchat' from='%s' to=%s><subject>%s</subject></message>"
                  % (room_jid, quoteattr(self.me), escape(imdemo.GROUP[1])))

    def enter_room(self, room_jid, nick, most=0, since=None):
        room = room_jid.split("@", 1)[0]
        group = imdemo.group_by_id(room)
        owner = group is None or group[1] == imdemo.USER
        kept = dict(self.server.state.groups())
        # A room no one had made before is made by this entry (status 201); the user's
        # groups list it from now on, as they list a public group the user joined.
        created = group is None and room not in dict(imdemo.CHAT_ROOMS) and room not in kept
        if created:
            self.server.state.add_group(room, room)
        elif group is not None and room in dict((g[0], g[1]) for g in imdemo.PUBLIC_GROUPS) and (
                room not in kept or room in self.server.state.left_groups()):
            # Joined again after the user left it: among his groups again.
            self.server.state.add_group(room, group[0])
        for uid, member_nick in (group[3] if group else []):
            if uid == imdemo.USER:
                continue
            self.send("<presence from='%s/%s' to=%s><x xmlns='%s'><item affiliation='member' role='participant' "
                      "jid='%s@%s/demo'/></x></presence>" % (room_jid, uid, quoteattr(self.me), MUC_USER, uid,
                                                              self.domain))
        self.send("<presence from=%s to=%s><x xmlns='%s'><item affiliation='%s' role='%s' jid=%s/>"
                  "<status code='110'/>%s</x></presence>"
                  % (quoteattr(room_jid + "/" + nick), quoteattr(self.me), MUC_USER, "owner" if owner else "member",
                     "moderator" if owner else "participant", quoteattr(self.me),
                     "<status code='201'/>" if created else ""))
        name = group[0] if group else dict(imdemo.CHAT_ROOMS).get(room, kept.get(room, room))
        # The room's last messages (as many as the entry asks for, since when it asks), then
        # its subject.
        self.replay(room_jid, self.server.state.room_history(room), most, since)
        self.send("<message type='groupchat' from='%s' to=%s><subject>%s</subject></message>"
                  % (room_jid, quoteattr(self.me), escape(name)))

    def chat(self, stanza):
        mid = attr(stanza, "id")
        to = attr(stanza, "to") or ""
        kind = attr(stanza, "type") or "normal"
        raw = element_text(stanza, "body")
        invited = [unescape(j).split("@", 1)[0] for j in re.findall(r"<invite\b[^>]*\bto=[\"']([^\"']+)[\"']", stanza)]
        if invited and "@" + self.conference in to:
            # The demo's people accept an invitation at once: members of the group from now on.
            room = to.split("@", 1)[0]
            self.server.state.change_members(room, added=[(u, imdemo.nick_of(u)) for u in invited])
            for uid in invited:
                self.server.keep(to, "invite", {"to": uid})
            # Then the room relays each acceptance to the inviter, as a server does once the
            # members are counted in: the inviter's screens ask for the members on it.
            for uid in invited:
                self.accepted(room, uid, element_text(stanza, "reason"))
            return
        if raw is None or not mid:
            return
        try:
            content = json.loads(raw)
            parts = content.get("bodies") or [{}]
            kind_of_part = parts[0].get("type", "txt")
            text = parts[0].get("msg") if kind_of_part == "txt" else "[%s]" % PART_NAMES.get(kind_of_part, kind_of_part)
        except (ValueError, AttributeError, IndexError):
            return
        # A copy under an id the server has (sent again after the client gave up waiting for
        # the first one's receipt) is the same message: acknowledged as the first one was,
        # neither kept nor answered again.
        ref, stamp, first = self.server.state.receipt(mid, numbered=kind != "groupchat")
        if not first:
            if kind == "groupchat":
                self.send("<message type='groupchat' id=%s from=%s to=%s><body>%s</body></message>"
                          % (quoteattr(mid), quoteattr(to.split("/", 1)[0] + "/" + self.room_nick),
                             quoteattr(self.me), escape(raw)))
            else:
                self.send("<message from='%s' to=%s><received xmlns='urn:xmpp:receipts' id=%s refId='%d' "
                          "stamp='%d'/></message>" % (self.domain, quoteattr(self.me), quoteattr(mid), ref, stamp))
            return
        self.server.keep(to, kind, content)
        if not isinstance(text, str):
            text = ""
        partner = to.split("@", 1)[0]
        if kind == "groupchat":
            # The room hands the message back to its sender (every occupant gets it), then the
            # adviser joins in.
            self.send("<message type='groupchat' id=%s from=%s to=%s><body>%s</body></message>"
                      % (quoteattr(mid), quoteattr(to.split("/", 1)[0] + "/" + self.room_nick), quoteattr(self.me),
                         escape(raw)))
            room = partner
            group = imdemo.group_of(room, self.server.state)
            # The room keeps what is said in it (a chat room and a group alike): whoever enters
            # later asks for it.
            if room in dict(imdemo.CHAT_ROOMS) or group is not None:
                self.server.state.say_in_room(room, {"id": mid, "nick": self.room_nick, "body": raw,
                                                     "when": int(imdemo.now() * 1000)})
            # Only where he is a member (not in a group the user made without him, nor in a
            # chat room).
            if group is not None and imdemo.ADVISER[0] in dict(group[3]):
                answer = "@%s %s" % (imdemo.USER_NICK, imdemo.adviser_answer(text))
                self.later(1.0, lambda s: s.say_in_group(room, imdemo.ADVISER[0], imdemo.ADVISER[1], answer))
            return
        # The server's delivery receipt: the sequence number and the server's time.
        self.send("<message from='%s' to=%s><received xmlns='urn:xmpp:receipts' id=%s refId='%d' stamp='%d'/>"
                  "</message>" % (self.domain, quoteattr(self.me), quoteattr(mid), ref, stamp))
        if parts[0].get("type") == "cmd":
            # A command (the customer-service window's opening, a menu order) is no question:
            # the service greets, the people say nothing.
            if partner == imdemo.KEFU[0] and not self.server.kefu_greeted:
                self.server.kefu_greeted = True
                self.message(imdemo.KEFU[0], imdemo.KEFU[1], [imdemo.txt(imdemo.KEFU_WELCOME)], {"channel": "chat"})
            if partner != imdemo.OFFICIAL[0]:
                return
        if partner in (imdemo.SERVICE[0], imdemo.OFFICIAL[0]) and not self.server.state.followed(partner):
            return  # an account the user no longer follows sends nothing
        if partner == imdemo.KEFU[0]:
            self.server.kefu_greeted = False
            self.message(imdemo.KEFU[0], imdemo.KEFU[1], [imdemo.txt(imdemo.kefu_answer(text))], {"channel": "chat"})
        elif partner == imdemo.ADVISER[0]:
            self.later(1.0, lambda s: s.message(imdemo.ADVISER[0], imdemo.ADVISER[1],
                                                 [imdemo.txt(imdemo.adviser_answer(text))]))
        elif partner == imdemo.FRIEND[0]:
            self.later(1.0, lambda s: s.message(imdemo.FRIEND[0], imdemo.FRIEND[1],
                                                 [imdemo.txt("[自动回复] 我在开会，稍后回复你。")]))
        elif partner in dict(self.server.state.friends()):
            nick = imdemo.nick_of(partner)
            self.later(1.0, lambda s: s.message(partner, nick, [imdemo.txt(imdemo.friend_answer(nick))]))
        elif partner == imdemo.SERVICE[0]:
            # The menu's orders (and anything typed) answered after a moment.
            self.later(1.0, lambda s: s.message(imdemo.SERVICE[0], imdemo.SERVICE[1], imdemo.service_answer(text)))
        elif partner == imdemo.OFFICIAL[0]:
            self.message(imdemo.OFFICIAL[0], imdemo.OFFICIAL[1], [imdemo.cards(imdemo.OFFICIAL_CARDS[:1])],
                         {"channel": "push"})


# What the people call a message that is no text when they answer it.
PART_NAMES = {"img": "图片", "audio": "语音", "video": "视频", "loc": "位置", "file": "文件"}


class DemoServer:
    def __init__(self, args):
        self.domain = args.domain
        self.verbose = args.verbose
        self.record = args.record
        self.record_lock = threading.Lock()
        self.password = imdemo.password()
        # The service's greeting ends its history: a window opened again greets only once
        # the customer has asked something since.
        self.kefu_greeted = True
        self.state = imdemo.State(args.state or None)
        # The user's connections that are open, oldest first, and what waits for the next one.
        self.sessions_lock = threading.Lock()
        self.sessions = []
        self.waiting = []
        try:
            ca, cert, key = imdemo.tls_files(args.tls_dir, self.domain)
        except (OSError, ValueError, subprocess.CalledProcessError) as e:
            imdemo.fail("imsim", "cannot make the demo TLS certificate under %s (%s)" % (args.tls_dir, e))
        self.ca = ca
        self.ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        self.ctx.load_cert_chain(cert, key)

    def open(self, session):
        """A connection the user has announced himself on: it gets what waited for one."""
        with self.sessions_lock:
            if session not in self.sessions:
                self.sessions.append(session)
            waiting, self.waiting = self.waiting, []
        for fn in waiting:
            fn(session)

    def close(self, session):
        with self.sessions_lock:
            if session in self.sessions:
                self.sessions.remove(session)

    def deliver(self, session, fn):
        """fn(session) on that connection while it is open, else on the newest open one, else
        at the next connection's first presence."""
        with self.sessions_lock:
            target = session if session in self.sessions else (self.sessions[-1] if self.sessions else None)
            if target is None:
                self.waiting.append(fn)
                return
        fn(target)

    def keep(self, to, kind, content):
        """Appends a received message to the --record file."""
        if not self.record:
            return
        line = json.dumps({"to": to, "type": kind, "body": content}, ensure_ascii=False)
        with self.record_lock, open(self.record, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def serve(self, conn):
        c = Client(conn)
        session = None
        try:
            sid = "demo%d" % next(DemoSession.streams)
            c.open_stream(sid, self.domain, "<starttls xmlns='%s'><required/></starttls>" % TLS_NS)
            c.read_until(rb"<starttls\b[^>]*?(/>|>\s*</starttls>)")
            c.send("<proceed xmlns='%s'/>" % TLS_NS)
            c.conn = self.ctx.wrap_socket(conn, server_side=True)
            c.buf = b""
            c.open_stream(sid + "t", self.domain,
                          "<mechanisms xmlns='%s'><mechanism>PLAIN</mechanism></mechanisms>" % SASL)
            m = c.read_until(rb"<auth[^>]*mechanism=[\"']PLAIN[\"'][^>]*>([^<]*)</auth>")
            fields = base64.b64decode(m.group(1)).split(b"\0")
            # authzid NUL user NUL password, or the brokerage's form with a login type first.
            user = fields[-2].decode("utf-8", "replace").lower() if len(fields) >= 3 else ""
            pw = fields[-1].decode("utf-8", "replace") if len(fields) >= 3 else ""
            if user != imdemo.USER or not hmac.compare_digest(pw.encode(), self.password.encode()):
                c.send("<failure xmlns='%s'><not-authorized/></failure>" % SASL)
                return
            c.send("<success xmlns='%s'/>" % SASL)
            c.open_stream(sid + "b", self.domain, "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                          "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/>")
            m = c.read_until(rb"<iq[^>]*id=[\"']([^\"']+)[\"'][^>]*>.*?</iq>")
            resource = re.search(rb"<resource>([^<]*)</resource>", m.group(0))
            resource = resource.group(1).decode() if resource else "mobile"
            session = DemoSession(c, self, resource)
            c.send("<iq type='result' id='%s'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>%s</jid></bind></iq>"
                   % (m.group(1).decode(), session.me))
            while True:
                stanza = next_stanza(c)
                session.handle(stanza)
                if "</stream:stream>" in c.buf.decode("utf-8", "ignore"):
                    break
        except (EOFError, OSError, ssl.SSLError, ValueError, UnicodeDecodeError) as e:
            if self.verbose:
                print("imsim: client gone (%s)" % e, file=sys.stderr, flush=True)
        finally:
            if session is not None:
                self.close(session)
            try:
                c.conn.close()
            except OSError:
                pass


def demo(args):
    imdemo.watch_parent()
    if not args.tls_dir:
        imdemo.fail("imsim", "--mode demo needs --tls-dir DIR")
    server = DemoServer(args)
    if args.listen_fd >= 0:
        # The parent's listening socket: its clients wait in its queue while this starts.
        srv = socket.socket(fileno=args.listen_fd)
    else:
        srv = socket.socket()
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", args.port))
        srv.listen(16)
    print(srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=server.serve, args=(conn,), daemon=True).start()


def say(args):
    """A demo member's line kept by a room of the --state file while no server runs (as one
    said while the user's app was away): the next entry that asks for it gets it. Prints the
    line's id."""
    if not args.state or not args.room or not args.sender:
        imdemo.fail("imsim", "--mode say needs --state, --room and --from")
    state = imdemo.State(args.state)
    mid = "demo-%d" % state.next_number("message", 1)
    nick = imdemo.nick_of(args.sender)
    state.say_in_room(args.room, {"id": mid, "nick": args.sender, "when": int(imdemo.now() * 1000),
                                  "body": imdemo.body(args.sender, args.room, nick, [imdemo.txt(args.text)])})
    print(mid, flush=True)
    return 0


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
    p.add_argument("--tls-dir", default="")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--listen-fd", type=int, default=-1)
    p.add_argument("--verbose", action="store_true")
    p.add_argument("--record", default="")
    p.add_argument("--state", default="")
    p.add_argument("--room", default="")
    p.add_argument("--from", dest="sender", default="")
    p.add_argument("--text", default="")
    args = p.parse_args()
    args.received = set()  # the ids of the client's messages, across its connections (chat)
    if args.mode == "demo":
        return demo(args)
    if args.mode == "say":
        return say(args)
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    print(srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        try:
            serve(Client(conn), args)
        except ClientClosed:
            try:
                conn.sendall(b"</stream:stream>")
            except OSError:
                pass
        except (EOFError, OSError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
