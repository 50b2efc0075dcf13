"""The demo content both messaging servers of kvxapp's demo serve (imsim.py --mode demo,
imhttp.py --demo): the demo user, its contacts, a service account, a group, and the history
of their conversations, with times counted back from the server's start. Also the
supervision of the parent (a demo server ends with the program that started it) and the
demo TLS files.
"""
import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

DOMAIN = "im.kvx.test"
USER = "kvxdemo"
USER_NICK = "演示用户"
# The password of the demo user: the program that starts both servers hands the same one
# to each (KVX_IM_DEMO_PASSWORD); run by hand, this one.
DEFAULT_PASSWORD = "kvxdemo-pw"

KEFU = ("kefu01", "在线客服")
ADVISER = ("adviser01", "投资顾问王明")
FRIEND = ("zhang3", "张三")
OFFICIAL = ("kvxnews", "财富资讯")
# A service account that talks in an ordinary chat: its menu shows under the chat.
SERVICE = ("kvxservice", "财富服务号")
SERVICE_WELCOME = "您好，欢迎关注财富服务号！点击下方菜单获取资讯与服务。"
# What the service-account search finds: (id, name, description).
SERVICE_ACCOUNTS = [(OFFICIAL[0], OFFICIAL[1], "每日早报、新股日历与市场要闻"),
                    (SERVICE[0], SERVICE[1], "开户、客服与营业网点服务")]
GROUP = ("g1001", "价值投资交流群")
GROUP_MEMBERS = [(USER, USER_NICK), ADVISER, FRIEND]
# A group the demo user owns (invitations, member removal), with the friend in it.
OWN_GROUP = ("g1002", "我的投资小组")
OWN_GROUP_MEMBERS = [(USER, USER_NICK), FRIEND]
# Public groups found by the group search, not joined yet (preview and join).
PUBLIC_GROUPS = [("g2001", "新股申购交流群", ADVISER[0], "每周新股申购提醒与讨论"),
                 ("g2002", "港股通投资交流群", FRIEND[0], "港股通标的与行情交流")]
# The server's open chat rooms (anyone enters; no members).
CHAT_ROOMS = [("r3001", "股市早茶室"), ("r3002", "收评夜话")]
# The messages a chat room keeps to replay (a client asks for at most this many).
ROOM_HISTORY = 10
FRIEND_GROUP = ("fg1", "我的好友")
FRIENDS = [ADVISER, FRIEND]
REQUESTS = [("lisi", "李四", "我是李四，想加您为好友"), ("wangwu", "王五", "一起交流投资心得吧")]
# The demo people's mobile numbers, as the phone's demo address book holds them: the
# friend 张三, the requesters 王五 and 李四, and 赵六, who uses the client too.
MOBILES = {"13812340001": FRIEND[0], "13912340002": "wangwu", "13712340003": "lisi", "13612340004": "zhao6"}


def contact_roles(numbers, friends_now=None):
    """The phone contacts who use the client (function 1003020): 1 a friend, 2 not yet."""
    friends = {uid for uid, _ in (friends_now or FRIENDS)}
    rows = []
    for n in numbers:
        uid = MOBILES.get("".join(c for c in n if c.isdigit())[-11:])
        if uid:
            rows.append({"username": n, "role": 1 if uid in friends else 2})
    return rows


# How many of the user's message ids the server remembers, to know a copy sent again.
RECEIPTS_KEPT = 1000


class State:
    """What the demo servers keep between their answers and across runs, in one JSON file of
    the demo folder that both servers read and write (--state FILE; in memory without one):
    the friends the user gained by requests, the requests answered, the tags and likes the
    user gave, the remarks given to friends, the groups left, the service accounts no
    longer followed, the reminder switches, what was said in the chat rooms, the numbers of its message ids and receipts, and the receipts of the user's last messages. Each change is read, made and written whole under a file lock."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.memory = {}

    def _read(self):
        if not self.path:
            return json.loads(json.dumps(self.memory))
        try:
            with open(self.path, encoding="utf-8") as f:
                data = json.load(f)
            return data if isinstance(data, dict) else {}
        except (OSError, ValueError):
            return {}

    def read(self):
        with self.lock:
            return self._read()

    def update(self, change):
        """change(data) edits the kept data in place; it is written before the next reader."""
        with self.lock:
            if not self.path:
                change(self.memory)
                return
            with open(self.path + ".lock", "a") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                data = self._read()
                change(data)
                tmp = self.path + ".tmp"
                with open(tmp, "w", encoding="utf-8") as f:
                    json.dump(data, f, ensure_ascii=False)
                os.replace(tmp, self.path)

    def next_number(self, name, first):
        """The next number of a sequence that never starts again (message ids, the receipts'
        sequence numbers): a client keys what it stores by them, across the server's restarts."""
        taken = []

        def change(data):
            counters = data.setdefault("counters", {})
            n = counters.get(name)
            n = n if isinstance(n, int) and n >= first else first
            taken.append(n)
            counters[name] = n + 1
        self.update(change)
        return taken[0]

    def receipt(self, mid, numbered=True):
        """What the server answers a message of the user's with id mid: (sequence number, time
        in ms, whether it is new). A copy of one it has (the client sent it again) gets the
        first copy's number and time; numbered=False takes no number (a group's line). The
        last RECEIPTS_KEPT ids are kept."""
        answer = []

        def change(data):
            kept = data.setdefault("receipts", {})
            if not isinstance(kept, dict):
                kept = data["receipts"] = {}
            had = kept.get(mid)
            if isinstance(had, list) and len(had) == 2:
                answer.append((had[0], had[1], False))
                return
            ref = 0
            if numbered:
                counters = data.setdefault("counters", {})
                n = counters.get("ref")
                ref = n if isinstance(n, int) and n >= 100 else 100
                counters["ref"] = ref + 1
            stamp = int(now() * 1000)
            kept[mid] = [ref, stamp]
            for old in list(kept)[:-RECEIPTS_KEPT]:
                del kept[old]
            answer.append((ref, stamp, True))
        self.update(change)
        return answer[0]

    def friends(self):
        """The user's friends: the demo's own, then those gained, as (id, nickname)."""
        gained = [(str(uid), str(nick)) for uid, nick in self.read().get("friends", [])
                  if isinstance(uid, str) and uid not in dict(FRIENDS)]
        return FRIENDS + gained

    def add_friend(self, uid, nick):
        def change(data):
            friends = data.setdefault("friends", [])
            if uid not in dict(FRIENDS) and all(f[0] != uid for f in friends):
                friends.append([uid, nick])
            answered = data.setdefault("answered", [])
            if uid not in answered:
                answered.append(uid)
        self.update(change)

    def answer_request(self, uid):
        """A request the user refused: it is not asked again."""
        def change(data):
            answered = data.setdefault("answered", [])
            if uid not in answered:
                answered.append(uid)
        self.update(change)

    def open_requests(self):
        answered = set(self.read().get("answered", []))
        return [r for r in REQUESTS if r[0] not in answered]

    def add_tags(self, uid, ids):
        """One vote of the user for each tag id given (the tag editor's save)."""
        def change(data):
            votes = data.setdefault("tags", {}).setdefault(uid, {})
            for i in ids:
                votes[str(i)] = votes.get(str(i), 0) + 1
        self.update(change)

    def tags(self, uid):
        """The friend's tags as (id, title, count): the others' votes, then the user's."""
        counts = dict(BASE_TAGS.get(uid, {}))
        for i, n in self.read().get("tags", {}).get(uid, {}).items():
            if i.isdigit() and int(i) in dict(TAGS) and isinstance(n, int):
                counts[int(i)] = counts.get(int(i), 0) + n
        return [(i, title, counts[i]) for i, title in TAGS if counts.get(i)]

    def add_group(self, gid, name):
        """A group the user joined or made (named again when its form gives a name)."""
        def change(data):
            data.setdefault("groups", {})[gid] = name
            data["left"] = [g for g in data.get("left", []) if g != gid]
        self.update(change)

    def leave_group(self, gid):
        """A group the user left or dissolved: no longer among the user's groups."""
        def change(data):
            left = data.setdefault("left", [])
            if gid not in left:
                left.append(gid)
        self.update(change)

    def follow(self, account, followed):
        """The user follows a service account again, or stops following it (不再关注)."""
        def change(data):
            off = [a for a in data.get("unfollowed", []) if a != account]
            data["unfollowed"] = off if followed else off + [account]
        self.update(change)

    def followed(self, account):
        return account not in self.read().get("unfollowed", [])

    def left_groups(self):
        left = self.read().get("left", [])
        return set(g for g in left if isinstance(g, str)) if isinstance(left, list) else set()

    def describe_group(self, gid, desc):
        """The introduction a made group's form gives it."""
        self.update(lambda data: data.setdefault("group_descs", {}).__setitem__(gid, desc))

    def group_desc(self, gid):
        kept = self.read().get("group_descs", {})
        desc = kept.get(gid, "") if isinstance(kept, dict) else ""
        return desc if isinstance(desc, str) else ""

    def groups(self):
        """The groups the user joined or made, as (id, name)."""
        kept = self.read().get("groups", {})
        return [(g, n) for g, n in kept.items() if isinstance(g, str) and isinstance(n, str)] \
            if isinstance(kept, dict) else []

    def change_members(self, gid, added=(), removed=()):
        """People the user invited to a group (each accepts at once) or removed from it."""
        def change(data):
            kept = data.setdefault("members", {}).setdefault(gid, {"added": [], "removed": []})
            for uid, nick in added:
                kept["removed"] = [u for u in kept["removed"] if u != uid]
                if all(a[0] != uid for a in kept["added"]):
                    kept["added"].append([uid, nick])
            for uid in removed:
                kept["added"] = [a for a in kept["added"] if a[0] != uid]
                if uid not in kept["removed"]:
                    kept["removed"].append(uid)
        self.update(change)

    def members(self, gid, people):
        """A group's members as (id, nickname): the demo's, less those removed, with the invited."""
        kept = self.read().get("members", {}).get(gid, {})
        removed = set(kept.get("removed", []))
        out = [(u, n) for u, n in people if u not in removed]
        return out + [(u, n) for u, n in kept.get("added", []) if u not in dict(out)]

    def like(self, uid):
        self.update(lambda data: data.setdefault("likes", {}).__setitem__(uid, data["likes"].get(uid, 0) + 1))

    def likes(self, uid):
        n = self.read().get("likes", {}).get(uid, 0)
        return BASE_LIKES.get(uid, 0) + (n if isinstance(n, int) else 0)

    def set_remark(self, uid, remark):
        """The user's remark for a friend (empty: none)."""
        def change(data):
            remarks = data.setdefault("remarks", {})
            if remark:
                remarks[uid] = remark
            else:
                remarks.pop(uid, None)
        self.update(change)

    def remark(self, uid):
        r = self.read().get("remarks", {}).get(uid, "")
        return r if isinstance(r, str) else ""

    def set_reminder(self, kind, state):
        """The user's reminder switch of a message kind (its id): "0" on, "1" off."""
        self.update(lambda data: data.setdefault("reminders", {}).__setitem__(kind, state))

    def reminder(self, kind, default):
        kept = self.read().get("reminders", {})
        state = kept.get(kind, default) if isinstance(kept, dict) else default
        return state if state in ("0", "1") else default

    def say_in_room(self, room, said):
        """A message said in a chat room ({"id", "nick", "body", "when"}): the room replays
        its last ones to whoever enters it, as a chat room keeps no history of its own on a
        phone."""
        def change(data):
            kept = data.setdefault("room_history", {}).setdefault(room, [])
            kept.append(said)
            del kept[:-ROOM_HISTORY]
        self.update(change)

    def room_history(self, room):
        kept = self.read().get("room_history", {}).get(room, [])
        return [m for m in kept if isinstance(m, dict)] if isinstance(kept, list) else []


# The tags a friend can be given (the catalogue), and those the demo's other users gave.
TAGS = [(1, "专业"), (2, "耐心"), (3, "稳健"), (4, "眼光独到"), (5, "回复及时"), (6, "靠谱")]
BASE_TAGS = {ADVISER[0]: {1: 5, 2: 3, 5: 1}}
BASE_LIKES = {ADVISER[0]: 36}


def card_of(uid, nick, state):
    """The friend card (function 1003120) of a demo person: the adviser's with its tags and
    likes, the others as customers."""
    row = {"name": nick, "likenum": str(state.likes(uid)),
           "labels": json.dumps([{"labelid": str(i), "labeltitle": t, "labelnum": str(n)}
                                 for i, t, n in state.tags(uid)], ensure_ascii=False)}
    if uid == ADVISER[0]:
        row.update({"uniquetype": "2", "adviserdept": "深圳福田营业部", "education": "硕士研究生",
                    "telephone": "0755-88886666", "professionalpost": "投资顾问", "workinglife": "8年",
                    "certificatenumber": "A0150612080001"})
    else:
        phone = next((n for n, who in MOBILES.items() if who == uid), "")
        row.update({"uniquetype": "3", "sex": "男", "telephone": phone, "signingtime": "2024-03-18",
                    "dateofaccount": "2023-11-02", "customerdept": "深圳福田营业部"})
    return row


# Whom the user search finds (besides the friends, whom the app leaves out): id, nickname.
SEARCHABLE = [("lisi", "李四"), ("wangwu", "王五"), ("zhao6", "赵六"), ("sun7", "孙七")]


def nick_of(uid):
    """The demo's nickname of a person (the user's own included), else the id."""
    return dict([(USER, USER_NICK)] + FRIENDS + SEARCHABLE + [(r[0], r[1]) for r in REQUESTS]).get(uid, uid)


def friend_answer(nick):
    """What a friend the user gained answers in a chat."""
    return "你好，我是%s，很高兴成为好友，一起交流投资心得！" % nick


def search_people(key):
    """The demo people whose id or nickname holds the key, friends and the adviser included."""
    key = (key or "").strip().lower()
    if not key:
        return []
    return [(uid, nick) for uid, nick in FRIENDS + SEARCHABLE if key in uid.lower() or key in nick.lower()]


def search_service_accounts(key):
    """The demo's service accounts whose id or name holds the key."""
    key = (key or "").strip().lower()
    if not key:
        return []
    return [a for a in SERVICE_ACCOUNTS if key in a[0].lower() or key in a[1].lower()]

_CLOCK_READ_AT = time.time()


def now():
    """Seconds since 1970 on the clock the app and kvxsim share: the system's, or the one
    KVX_CLOCK sets ("2026-12-26T10:00[:SS][Z|+HH:MM][@ANCHOR]", Beijing time without a zone,
    ANCHOR the real second it stood there; the app exports the anchored form)."""
    value = os.environ.get("KVX_CLOCK", "")
    m = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d))?(Z|[+-]\d\d:\d\d)?(?:@([\d.]+))?", value)
    if not m:
        return time.time()
    import calendar
    y, mo, d, h, mi = (int(m.group(i)) for i in range(1, 6))
    sec = int(m.group(6) or 0)
    zone = m.group(7)
    offset = 8 * 3600 if zone is None else 0 if zone == "Z" else \
        (1 if zone[0] == "+" else -1) * (int(zone[1:3]) * 3600 + int(zone[4:6]) * 60)
    moment = calendar.timegm((y, mo, d, h, mi, sec)) - offset
    return moment + time.time() - (float(m.group(8)) if m.group(8) else _CLOCK_READ_AT)


START_MS = int(now() * 1000)


def password():
    return os.environ.get("KVX_IM_DEMO_PASSWORD") or DEFAULT_PASSWORD


def minutes_ago(n):
    return START_MS - n * 60 * 1000


def body(frm, to, nick, parts, ext=None):
    """The JSON text of a message body as the engine reads it."""
    return json.dumps({"from": frm, "to": to, "nickname": nick, "bodies": parts, "ext": ext or {}},
                      ensure_ascii=False)


def txt(text):
    return {"type": "txt", "msg": text}


def video(name, length):
    """A video on the file server (imhttp.py serves it only with the secret "vs-<name>")."""
    return {"type": "video", "url": "/files/video/%d/%s" % (length, name), "secret": "vs-" + name,
            "file_length": length, "filename": name}


def cards(items):
    return {"type": "richtxt", "msg": items}


def card(title, description, url):
    return {"title": title, "description": description, "url": url, "picUrl": "", "action": {"url": url}}


# The adviser's text with a link, a mobile number and emoji codes of JQIMEmotion.json.
ADVISER_LINKS = "今日解读见 www.kvx.test/daily [@emoji_1.gif]，有问题可致电 13812345678 [@emoji_7.gif]"
DEMO_VIDEO = "demo.mp4"
KEFU_WELCOME = "您好，欢迎咨询在线客服，请问有什么可以帮您？"
# The cards link to the demo pages of the messaging HTTP server, by path: the app reads a
# path as one on its messaging file server, where the demo serves PAGES; the last one to a
# screen of the app.
OFFICIAL_CARDS = [
    card("今日早报：三大指数集体高开", "券商、半导体领涨，北向资金净流入超50亿元。", "/demo/morning"),
    card("本周新股申购一览", "共4只新股，周三申购2只。", "/demo/ipo"),
    # The app's own link: the card opens the stock's detail screen.
    card("海岳银行今日行情", "点击查看个股分时、盘口与资金流向。", "http://action:12051/?stockcode=600001"),
]
# The demo pages (GET /demo/<name> of imhttp.py --demo): title, source line, paragraphs.
PAGES = {
    "morning": ("今日早报：三大指数集体高开", "财富资讯 · 盘前早报", [
        "三大指数集体高开，沪指涨0.62%，深成指涨0.85%，创业板指涨1.02%。券商、半导体板块领涨，北向资金早盘净流入超50亿元。",
        "消息面上，多部门联合发文支持资本市场高质量发展，市场风险偏好有所回升。",
        "操作上建议保持合理仓位，关注业绩确定性较强的行业龙头，回避短期涨幅过大的题材个股。"]),
    "ipo": ("本周新股申购一览", "财富资讯 · 新股日历", [
        "本周共有4只新股申购，其中周三2只、周四1只、周五1只，沪市主板2只、创业板2只。",
        "申购新股需在T-2日前20个交易日日均持有市值1万元以上（深市）或1万元以上（沪市），每1万元市值可申购一个单位。",
        "中签后请于T+2日16:00前确保资金账户有足额资金缴款，以免视为放弃认购。"]),
    "open": ("线上开户指南", "财富服务号 · 开户服务", [
        "准备好本人二代身份证和本人实名的银行卡，在App首页点击“开户”，按提示完成身份验证、视频见证和风险测评。",
        "开户时间为交易日8:30-20:00，审核通过后将以短信通知资金账号。",
        "如遇问题，可在“在线客服”中咨询，或拨打客服热线95500。"]),
    "branches": ("营业网点查询", "财富服务号 · 营业网点", [
        "深圳福田营业部：深圳市福田区深南大道6008号，电话 0755-88886666。",
        "上海陆家嘴营业部：上海市浦东新区陆家嘴环路1000号，电话 021-66668888。",
        "北京金融街营业部：北京市西城区金融大街9号，电话 010-66669999。"]),
}


def service_answer(key):
    """What the service account sends for a menu order: cards for the news, else a text."""
    if key == "news":
        return [cards(OFFICIAL_CARDS)]
    texts = {"ipo": "本周共4只新股，周三申购2只，详情见新股日历。", "kefu": "客服热线 95500，工作日 8:30-17:30。"}
    return [txt(texts.get(key, "已收到指令：%s" % key))]


def kefu_answer(text):
    return "您好，我是在线客服。已收到您的问题：“%s”，正在为您查询，请稍候。" % text


def adviser_answer(text):
    return "收到“%s”。我是投资顾问王明：近期市场震荡，建议控制仓位，关注业绩确定的板块。" % text


def group_rows():
    """The groups of the demo user as the group list answers them: (id, name, owner, members)."""
    return [(GROUP[0], GROUP[1], ADVISER[0], GROUP_MEMBERS), (OWN_GROUP[0], OWN_GROUP[1], USER, OWN_GROUP_MEMBERS)]


def group_by_id(gid):
    """(name, owner, description, members) of a group the demo knows, or None."""
    for g, name, owner, members in group_rows():
        if g == gid:
            return name, owner, "交流价值投资心得" if g == GROUP[0] else "好友间的投资交流", members
    for g, name, owner, desc in PUBLIC_GROUPS:
        if g == gid:
            return name, owner, desc, [(owner, dict(FRIENDS + [ADVISER]).get(owner, owner))]
    return None


def group_of(gid, state):
    """(name, owner, description, members) of a group the demo knows or the user made (its
    owner and, until he invites, its one member); the members as the group has them now."""
    group = group_by_id(gid)
    if group is None:
        name = dict(state.groups()).get(gid)
        if name is None or gid in dict(CHAT_ROOMS):
            return None
        group = (name, USER, state.group_desc(gid), [(USER, USER_NICK)])
    name, owner, desc, people = group
    # A public group the user joined has him among its members.
    if gid in dict(state.groups()) and all(u != USER for u, _ in people):
        people = people + [(USER, USER_NICK)]
    return name, owner, desc, state.members(gid, people)


def history():
    """The stored conversations: (partner id, stanza type, unread count, rows), each row a
    (message id, sender, nickname, receiver, parts, ext, time in ms)."""
    me = USER
    g = GROUP[0]
    return [
        (KEFU[0], "chat", 1, [
            ("h-kefu-1", KEFU[0], KEFU[1], me, [txt(KEFU_WELCOME)], {"channel": "chat"}, minutes_ago(50)),
        ]),
        (ADVISER[0], "chat", 1, [
            ("h-adv-1", me, USER_NICK, ADVISER[0], [txt("王老师好，最近券商股怎么看？")], {}, minutes_ago(40)),
            ("h-adv-2", ADVISER[0], ADVISER[1], me, [txt("成交放量，券商有行情，注意节奏。")], {}, minutes_ago(38)),
            ("h-adv-3", ADVISER[0], ADVISER[1], me, [txt(ADVISER_LINKS)], {}, minutes_ago(37)),
            ("h-adv-4", ADVISER[0], ADVISER[1], me, [video(DEMO_VIDEO, 65536)], {}, minutes_ago(36)),
            ("h-adv-5", me, USER_NICK, ADVISER[0], [txt("好的，谢谢王老师！")], {}, minutes_ago(35)),
        ]),
        (OFFICIAL[0], "chat", 2, [
            ("h-off-1", OFFICIAL[0], OFFICIAL[1], me, [txt("【公告】本周六凌晨系统升级，期间暂停服务。")],
             {"channel": "push"}, minutes_ago(30)),
            ("h-off-2", OFFICIAL[0], OFFICIAL[1], me, [cards(OFFICIAL_CARDS)], {"channel": "push"}, minutes_ago(20)),
        ]),
        (SERVICE[0], "chat", 0, [
            ("h-srv-1", SERVICE[0], SERVICE[1], me, [txt(SERVICE_WELCOME)], {}, minutes_ago(60)),
        ]),
        (g, "groupchat", 3, [
            ("h-g-1", FRIEND[0], FRIEND[1], g, [txt("大家好，今天的成交量很大。")], {}, minutes_ago(15)),
            ("h-g-2", ADVISER[0], ADVISER[1], g, [txt("量能配合，短线可以关注。")], {}, minutes_ago(12)),
            ("h-g-3", FRIEND[0], FRIEND[1], g, [txt("谢谢王老师！")], {}, minutes_ago(10)),
        ]),
    ]


def row_of(mid, frm, nick, to, parts, ext, when, stanza_type, refid):
    return {"mid": mid, "mtype": stanza_type, "refid": str(refid), "timestamp": when,
            "content": body(frm, to, nick, parts, ext)}


def watch_parent():
    """Ends this process when the program that started it is gone (its parent changes),
    on top of the kernel's death signal the program asks for."""
    parent = os.getppid()
    try:
        import ctypes
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass
    if os.getppid() != parent:
        os._exit(0)

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def tls_files(folder, domain):
    """The demo CA and the server's key and certificate for the domain under folder, made
    with the openssl program at the first start (nothing of them is shipped): the paths
    (ca.pem, server.pem, server.key). The folder and the keys are readable by the owner
    only."""
    if not re.fullmatch(r"[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?", domain or ""):
        raise ValueError("not a domain name: %r" % domain)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, pem = os.path.join(folder, "server.key"), os.path.join(folder, "server.pem")
    stamp = os.path.join(folder, "server.domain")
    made_for = ""
    if os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            made_for = f.read().strip()
    if all(os.path.exists(p) for p in (ca_key, ca_pem, key, pem)) and made_for == domain:
        return ca_pem, pem, key
    old = os.umask(0o077)
    try:
        run = lambda *args: subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE)
        # P-256 keys: made in a millisecond, where 2048-bit RSA ones took most of a second.
        ec = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-sha256")
        if not (os.path.exists(ca_key) and os.path.exists(ca_pem)):
            run("req", "-x509", *ec, "-days", "3650", "-subj", "/CN=kvx messaging demo CA", "-keyout", ca_key,
                "-out", ca_pem, "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        # The server's key and its certificate signed by the CA in one step.
        run("req", "-x509", "-CA", ca_pem, "-CAkey", ca_key, *ec, "-days", "825", "-subj", "/CN=" + domain,
            "-keyout", key, "-out", pem, "-addext", "subjectAltName=DNS:" + domain,
            "-addext", "basicConstraints=CA:FALSE", "-addext", "extendedKeyUsage=serverAuth")
        with open(stamp, "w", encoding="utf-8") as f:
            f.write(domain)
    finally:
        os.umask(old)
    return ca_pem, pem, key


def fail(program, message):
    """One line on stderr, then the end (the program that started it says messaging is off)."""
    print("%s: %s" % (program, message), file=sys.stderr, flush=True)
    sys.exit(1)
