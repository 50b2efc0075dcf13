#!/usr/bin/python3
"""Draws the bundle's start-up pictures: the launch picture, the six pages of the
first-launch guide with the start button and the check box of its last page, and the
icons of the tab bar's more panel. Run it from the repository root after changing it; it
writes the PNGs into resources/kvx.bundle/image (committed, so the build needs nothing).

Needs Debian's python3-pil, fonts-wqy-microhei and fonts-dejavu-core.

Sizes are those the screens load (points, x2 for the "@2x" files):
  Default6@2x.png          375 x 667   launch picture of a 375 x 667 phone
  Default.png              320 x 480   launch picture of any other screen (x1)
  kvxStart6_stepN@2x.png   375 x 667   guide pages 1..6
  plwaGuideStart@2x.png    150 x 44    start button of the last page
  checkBox_*Check@2x.png   15 x 15     check box of the last page, at (80, 355)
  kvxmore_*@2x.png         46 x 46     more panel cells
The launch picture keeps its foot line below the launch view's tip (the bottom 60 to 36
points). The last guide page carries the check box's text beside the box (x 100, y 355) and leaves
the start button's place (y 503 to 547) and the dots' row (y 632 to 642) free.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join("resources", "kvx.bundle", "image")
CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SS = 2  # supersampling: drawn twice as large, then reduced

RED = (228, 57, 60)
BLUE = (38, 110, 212)
GREEN = (26, 170, 90)
NAVY = (20, 38, 72)
INK = (27, 43, 75)
GREY = (107, 115, 133)
LIGHT = (226, 231, 240)


def font(size_px, latin=False):
    return ImageFont.truetype(LATIN_BOLD if latin else CJK, int(round(size_px)))


class Canvas:
    """A picture of w x h points at `scale` pixels a point; every call takes points."""

    def __init__(self, w, h, scale, bg=(255, 255, 255, 0)):
        self.w, self.h, self.scale = w, h, scale
        self.k = scale * SS
        self.img = Image.new("RGBA", (int(w * self.k), int(h * self.k)), bg)
        self.d = ImageDraw.Draw(self.img)

    def p(self, v):
        return v * self.k

    def box(self, x, y, w, h):
        return [self.p(x), self.p(y), self.p(x + w) - 1, self.p(y + h) - 1]

    def vgradient(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        a, b = int(self.p(y0)), int(self.p(y1))
        for y in range(a, b):
            t = (y - a) / max(1, b - a - 1)
            c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
            self.d.line([(0, y), (self.img.width, y)], fill=c)

    def rect(self, x, y, w, h, fill, r=0, outline=None, width=0):
        self.d.rounded_rectangle(self.box(x, y, w, h), radius=self.p(r), fill=fill, outline=outline,
                                 width=int(self.p(width)) if width else 0)

    def circle(self, cx, cy, r, fill):
        self.d.ellipse([self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)], fill=fill)

    def line(self, points, fill, width):
        self.d.line([(self.p(x), self.p(y)) for x, y in points], fill=fill, width=max(1, int(self.p(width))),
                    joint="curve")

    def polygon(self, points, fill):
        self.d.polygon([(self.p(x), self.p(y)) for x, y in points], fill=fill)

    def text(self, x, y, s, size, fill, anchor="la", bold=False, latin=False):
        f = font(self.p(size), latin)
        self.d.text((self.p(x), self.p(y)), s, font=f, fill=fill, anchor=anchor,
                    stroke_width=max(1, int(self.p(size) / 60)) if bold else 0, stroke_fill=fill)

    def overlay(self, draw):
        """Draws translucent shapes on a layer of their own, then lays it over."""
        layer = Canvas(self.w, self.h, self.scale)
        draw(layer)
        self.img.alpha_composite(layer.img)

    def save(self, name, opaque=True):
        out = self.img.resize((int(self.w * self.scale), int(self.h * self.scale)), Image.LANCZOS)
        if opaque:
            out = out.convert("RGB")
        path = os.path.join(OUT, name)
        out.save(path, optimize=True)
        print(path, out.size)


# --- pieces ---------------------------------------------------------------------------

def emblem(c, cx, cy, size):
    """The brand mark: a red rounded square with three rising bars and an arrow."""
    c.rect(cx - size / 2, cy - size / 2, size, size, RED + (255,), r=size * 0.24)
    u = size / 10
    for i, hgt in enumerate((2.6, 4.0, 5.6)):
        x = cx - 3.2 * u + i * 2.4 * u
        c.rect(x, cy + 3.0 * u - hgt * u, 1.5 * u, hgt * u, (255, 255, 255, 255), r=0.3 * u)
    c.line([(cx - 3.6 * u, cy - 0.4 * u), (cx - 0.8 * u, cy - 2.4 * u), (cx + 0.6 * u, cy - 1.2 * u),
            (cx + 3.4 * u, cy - 3.6 * u)], (255, 255, 255, 255), 0.55 * u)
    c.polygon([(cx + 3.9 * u, cy - 4.1 * u), (cx + 2.1 * u, cy - 3.9 * u), (cx + 3.7 * u, cy - 2.3 * u)],
              (255, 255, 255, 255))


def candles(c, x0, y0, w, h, n, seed, up=RED, down=GREEN, rising=True, wick=True, vol=0.2):
    """A run of candles in (x0, y0, w, h) drifting upwards; deterministic."""
    state = seed
    def rnd():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        return state / 0x7FFFFFFF
    price, pts = 0.3 if rising else 0.7, []
    step = w / n
    for i in range(n):
        o = price
        price += (rnd() - 0.38 if rising else rnd() - 0.62) * vol
        price = min(0.95, max(0.08, price))
        cl = price
        hi, lo = max(o, cl) + rnd() * 0.05, min(o, cl) - rnd() * 0.05
        col = up if cl >= o else down
        x = x0 + i * step + step * 0.2
        top = y0 + h * (1 - max(o, cl))
        body = max(h * abs(cl - o), 1.2)
        if wick:
            c.line([(x + step * 0.3, y0 + h * (1 - hi)), (x + step * 0.3, y0 + h * (1 - lo))], col + (255,), 0.8)
        c.rect(x, top, step * 0.6, body, col + (255,))
        pts.append((x + step * 0.3, y0 + h * (1 - (o + cl) / 2)))
    return pts


def smooth(points, k=3):
    out = []
    for i in range(len(points)):
        a = points[max(0, i - k):i + k + 1]
        out.append((points[i][0], sum(p[1] for p in a) / len(a)))
    return out


def card(c, x, y, w, h, r=14):
    c.overlay(lambda l: l.rect(x + 2, y + 6, w, h, (20, 38, 72, 34), r=r))
    c.rect(x, y, w, h, (255, 255, 255, 255), r=r)


def bar(c, x, y, w, h=7, shade=LIGHT):
    c.rect(x, y, w, h, shade + (255,), r=h / 2)


def guide_background(c, tint):
    c.vgradient(tuple(int(255 - (255 - t) * 0.16) for t in tint), (255, 255, 255))
    c.overlay(lambda l: (l.circle(c.w - 40, 60, 120, tint + (28,)), l.circle(30, 560, 90, tint + (18,))))


def headline(c, title, sub, y=92):
    c.text(c.w / 2, y, title, 30, INK + (255,), anchor="mm", bold=True)
    c.text(c.w / 2, y + 42, sub, 15, GREY + (255,), anchor="mm")


# --- the launch picture -----------------------------------------------------------------

def launch(w, h, scale, name):
    c = Canvas(w, h, scale)
    c.vgradient((10, 28, 60), (22, 62, 122))
    def glow(l):
        for i in range(6):
            y = h * 0.58 + i * 26
            l.line([(0, y), (w, y)], (255, 255, 255, 14), 0.6)
        pts = candles(l, 12, h * 0.52, w - 24, h * 0.22, 26, 7, up=(255, 96, 96), down=(70, 200, 140), vol=0.16)
        l.line(smooth(pts, 2), (255, 214, 102, 120), 1.6)
    c.overlay(glow)
    emblem(c, w / 2, h * 0.30, min(w, h) * 0.24)
    c.text(w / 2, h * 0.30 + min(w, h) * 0.2, "KVX证券", 38 * w / 375, (255, 255, 255, 255), anchor="mm", bold=True)
    c.text(w / 2, h * 0.30 + min(w, h) * 0.2 + 42 * w / 375, "行情 · 交易 · 资讯  一站掌握", 16 * w / 375,
           (170, 196, 235, 255), anchor="mm")
    c.text(w / 2, h - 18, "投资有风险  入市需谨慎", 12 * w / 375, (120, 146, 190, 255), anchor="mm")
    c.save(name)


# --- the guide pages --------------------------------------------------------------------

W, H = 375, 667
CX, CY, CW, CH = 40, 190, 295, 330  # the illustration's card


def page_quotes():
    c = Canvas(W, H, 2)
    guide_background(c, RED)
    headline(c, "实时行情", "沪深港股 指数板块 涨跌一目了然")
    card(c, CX, CY, CW, CH)
    tiles = (("上证指数", RED, 3), ("深证成指", GREEN, 11), ("创业板指", RED, 5))
    tw = (CW - 32) / 3
    for i, (label, col, seed) in enumerate(tiles):
        x = CX + 12 + i * (tw + 4)
        c.rect(x, CY + 14, tw, 78, (246, 248, 252, 255), r=8)
        c.text(x + tw / 2, CY + 30, label, 11, INK + (255,), anchor="mm")
        pts = smooth(candles(Canvas(1, 1, 1), x + 8, CY + 44, tw - 16, 34, 18, seed, rising=col == RED, vol=0.3), 1)
        c.line(pts, col + (255,), 1.4)
    c.text(CX + 16, CY + 118, "涨幅榜", 12, INK + (255,), anchor="lm", bold=True)
    for r in range(5):
        y = CY + 140 + r * 36
        c.line([(CX + 12, y - 10), (CX + CW - 12, y - 10)], LIGHT + (255,), 0.6)
        bar(c, CX + 16, y, 58 + (r * 13) % 30, 8, (210, 216, 228))
        bar(c, CX + 150, y, 40, 8, (240, 170, 172))
        c.rect(CX + CW - 74, y - 5, 58, 18, RED + (255,), r=4)
    c.save("kvxStart6_step1@2x.png")


def page_charts():
    c = Canvas(W, H, 2)
    guide_background(c, BLUE)
    headline(c, "专业图表", "分时 日K 周K 技术指标 随心切换")
    card(c, CX, CY, CW, CH)
    for i, t in enumerate(("分时", "日K", "周K", "月K", "分钟")):
        x = CX + 14 + i * 54
        if i == 1:
            c.rect(x - 4, CY + 12, 46, 22, BLUE + (255,), r=11)
        c.text(x + 19, CY + 23, t, 12, (255, 255, 255, 255) if i == 1 else GREY + (255,), anchor="mm")
    for i in range(5):
        y = CY + 50 + i * 38
        c.line([(CX + 12, y), (CX + CW - 12, y)], LIGHT + (255,), 0.6)
    pts = candles(c, CX + 14, CY + 50, CW - 28, 152, 28, 21)
    c.line(smooth(pts, 2), (245, 166, 35, 255), 1.4)
    c.line(smooth(pts, 5), (140, 90, 220, 255), 1.4)
    state = 5
    for i in range(28):
        state = (state * 69069 + 1) & 0xFFFF
        vh = 10 + state % 36
        x = CX + 14 + i * (CW - 28) / 28 + 2
        c.rect(x, CY + CH - 22 - vh, (CW - 28) / 28 * 0.6, vh, (RED if state % 3 else GREEN) + (255,))
    c.save("kvxStart6_step2@2x.png")


def page_trade():
    c = Canvas(W, H, 2)
    guide_background(c, (232, 120, 40))
    headline(c, "便捷交易", "买入 卖出 撤单 持仓 一键直达")
    card(c, CX, CY, CW, CH)
    fx = CX + 14
    for i, label in enumerate(("证券代码", "委托价格", "委托数量")):
        y = CY + 18 + i * 50
        c.text(fx, y + 8, label, 11, GREY + (255,), anchor="lm")
        c.rect(fx, y + 18, 150, 26, (246, 248, 252, 255), r=6, outline=LIGHT + (255,), width=1)
        bar(c, fx + 10, y + 27, 60 + i * 12, 8, (200, 206, 220))
    c.rect(fx, CY + 178, 70, 36, RED + (255,), r=8)
    c.text(fx + 35, CY + 196, "买入", 15, (255, 255, 255, 255), anchor="mm", bold=True)
    c.rect(fx + 80, CY + 178, 70, 36, BLUE + (255,), r=8)
    c.text(fx + 115, CY + 196, "卖出", 15, (255, 255, 255, 255), anchor="mm", bold=True)
    bx = CX + 180
    for i in range(10):
        y = CY + 22 + i * 19 + (8 if i >= 5 else 0)
        col = GREEN if i < 5 else RED
        c.text(bx, y, ("卖" if i < 5 else "买") + "五四三二一一二三四五"[i], 10, GREY + (255,), anchor="lm")
        c.rect(bx + 34, y - 4, 14 + (i * 37) % 46, 8, col + (255,), r=2)
    for i, t in enumerate(("撤单", "持仓", "查询")):
        x = CX + 14 + i * 92
        c.rect(x, CY + 240, 84, 70, (246, 248, 252, 255), r=10)
        c.circle(x + 42, CY + 264, 12, (232, 120, 40, 255))
        c.text(x + 42, CY + 294, t, 12, INK + (255,), anchor="mm")
    c.save("kvxStart6_step3@2x.png")


def page_margin_options():
    c = Canvas(W, H, 2)
    guide_background(c, (120, 70, 200))
    headline(c, "融资融券 · 股票期权", "信用交易与期权T型报价 全面支持")
    card(c, CX, CY, CW, CH)
    c.rect(CX, CY, CW, 36, (120, 70, 200, 255), r=14)
    c.rect(CX, CY + 20, CW, 16, (120, 70, 200, 255))
    for x, t in ((CX + 50, "认购"), (CX + CW / 2, "行权价"), (CX + CW - 50, "认沽")):
        c.text(x, CY + 18, t, 13, (255, 255, 255, 255), anchor="mm", bold=True)
    for r in range(8):
        y = CY + 54 + r * 32
        if r == 3:
            c.rect(CX + 8, y - 12, CW - 16, 26, (244, 238, 252, 255), r=6)
        c.rect(CX + CW / 2 - 26, y - 6, 52, 13, (220, 222, 230, 255), r=3)
        bar(c, CX + 22, y - 4, 30 + (r * 11) % 26, 8, (240, 170, 172))
        bar(c, CX + 84, y - 4, 24, 8, (210, 216, 228))
        bar(c, CX + CW - 22 - 30 - (r * 7) % 20, y - 4, 30 + (r * 7) % 20, 8, (160, 214, 184))
        bar(c, CX + CW - 108, y - 4, 24, 8, (210, 216, 228))
    c.save("kvxStart6_step4@2x.png")


def page_news():
    c = Canvas(W, H, 2)
    guide_background(c, GREEN)
    headline(c, "资讯早知道", "要闻 研报 自选股资讯 实时送达")
    card(c, CX, CY, CW, CH)
    for i, t in enumerate(("要闻", "滚动", "自选", "研报")):
        x = CX + 14 + i * 68
        c.rect(x, CY + 14, 56, 24, (GREEN if i == 0 else (238, 242, 246)) + (255,), r=12)
        c.text(x + 28, CY + 26, t, 12, (255, 255, 255, 255) if i == 0 else GREY + (255,), anchor="mm")
    shades = ((255, 214, 102), (140, 190, 255), (255, 170, 150), (150, 220, 190))
    for r in range(4):
        y = CY + 54 + r * 68
        c.rect(CX + 14, y, 64, 52, shades[r] + (255,), r=8)
        c.circle(CX + 46, y + 26, 12, (255, 255, 255, 150))
        bar(c, CX + 90, y + 6, 180 - (r * 17) % 40, 9, (190, 198, 212))
        bar(c, CX + 90, y + 24, 150 - (r * 29) % 50, 8, LIGHT)
        bar(c, CX + 90, y + 40, 50, 7, (236, 239, 244))
    c.save("kvxStart6_step5@2x.png")


def page_start():
    c = Canvas(W, H, 2)
    guide_background(c, RED)
    emblem(c, W / 2, 170, 92)
    c.text(W / 2, 262, "开启财富之旅", 30, INK + (255,), anchor="mm", bold=True)
    c.text(W / 2, 302, "KVX证券 陪您把握每一个机会", 15, GREY + (255,), anchor="mm")
    # The check box (80, 355, 15, 15) is the screen's own button; its text stands beside it.
    c.text(100, 362.5, "我已阅读并同意", 13, GREY + (255,), anchor="lm")
    c.text(100 + 13 * 7, 362.5, "《用户服务协议》", 13, BLUE + (255,), anchor="lm")
    c.save("kvxStart6_step6@2x.png")


# --- the last page's controls and the more panel's icons ---------------------------------

def start_button():
    c = Canvas(150, 44, 2)
    c.rect(0, 0, 150, 44, RED + (255,), r=22)
    c.overlay(lambda l: l.rect(2, 2, 146, 20, (255, 255, 255, 36), r=10))
    c.text(75, 22, "立即体验", 18, (255, 255, 255, 255), anchor="mm", bold=True)
    c.save("plwaGuideStart@2x.png", opaque=False)


def check_boxes():
    c = Canvas(15, 15, 2)
    c.rect(0.5, 0.5, 14, 14, (255, 255, 255, 255), r=3, outline=(150, 158, 172, 255), width=1)
    c.save("checkBox_blankCheck@2x.png", opaque=False)
    c = Canvas(15, 15, 2)
    c.rect(0.5, 0.5, 14, 14, RED + (255,), r=3)
    c.line([(3.6, 7.8), (6.3, 10.4), (11.4, 4.6)], (255, 255, 255, 255), 1.8)
    c.save("checkBox_selectCheck@2x.png", opaque=False)


MORE_ICONS = (("bank", "银", (38, 110, 212)), ("orders", "委", (232, 120, 40)), ("trades", "成", (26, 170, 90)),
              ("funds", "资", (228, 57, 60)), ("credit", "融", (120, 70, 200)), ("hk", "港", (0, 150, 170)),
              ("password", "密", (90, 100, 120)), ("repo", "债", (200, 150, 20)), ("options", "期", (210, 60, 130)))


def more_icons():
    for name, glyph, col in MORE_ICONS:
        c = Canvas(46, 46, 2)
        c.rect(3, 3, 40, 40, col + (255,), r=11)
        c.overlay(lambda l: l.rect(3, 3, 40, 18, (255, 255, 255, 30), r=11))
        c.text(23, 23, glyph, 20, (255, 255, 255, 255), anchor="mm", bold=True)
        c.save("kvxmore_%s@2x.png" % name, opaque=False)


def main():
    if not os.path.isdir(OUT):
        sys.exit("run from the repository root (no %s here)" % OUT)
    launch(375, 667, 2, "Default6@2x.png")
    launch(320, 480, 1, "Default.png")
    page_quotes()
    page_charts()
    page_trade()
    page_margin_options()
    page_news()
    page_start()
    start_button()
    check_boxes()
    more_icons()


if __name__ == "__main__":
    main()
