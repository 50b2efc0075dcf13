#!/usr/bin/python3
"""Draws the demo server's three home banners with their words: banner1 "今日头条",
banner2 "市场全景", banner3 "国债逆回购", each with a line under its title and a button
mark. Run it from the repository root after changing it; it writes the PNGs into
resources/kvx.bundle/site/banner (committed: the demo server reads them, the build needs
nothing).

Needs Debian's python3-pil, fonts-wqy-microhei and fonts-dejavu-core.

Each picture is 750 x 320 pixels: the home's banner of 375 x 160 points at x2, shown
whole. The home lays its header (the message and search icons, to y 64) and the page dots
(the bottom 20 points) over it, so the words stand between y 70 and 136, left of the
picture's motif.
"""
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join("resources", "kvx.bundle", "site", "banner")
CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
W, H, SCALE = 375, 160, 2
SS = 2  # supersampling: drawn twice as large, then reduced
K = SCALE * SS
WHITE = (255, 255, 255, 255)


def p(v):
    return int(round(v * K))


def font(points, latin=False):
    return ImageFont.truetype(LATIN_BOLD if latin else CJK, p(points))


def lighter(c, t):
    return tuple(int(c[i] + (255 - c[i]) * t) for i in range(3))


def background(d, c1, c2):
    """A diagonal band of two colours with light stripes, as the banners always had."""
    w, h = p(W), p(H)
    d.rectangle([0, 0, w, h], fill=c1 + (255,))
    d.polygon([(w * 2 // 3, 0), (w, 0), (w, h), (w * 2 // 3 - h, h)], fill=c2 + (255,))
    step = p(12)
    for x in range(-h, w + h, step * 5):
        d.polygon([(x, 0), (x + step, 0), (x + step - h // 2, h), (x - h // 2, h)], fill=(255, 255, 255, 44))


def words(d, title, line, button):
    x = 24
    # A soft shadow under the white words keeps them readable on both colours of the band.
    for dx, dy, fill in ((0.6, 0.8, (0, 0, 0, 70)), (0, 0, WHITE)):
        d.text((p(x + dx), p(72 + dy)), title, font=font(30), fill=fill, stroke_width=p(0.5), stroke_fill=fill)
        d.text((p(x + dx), p(110 + dy)), line, font=font(13), fill=fill if fill != WHITE else (255, 255, 255, 235))
    # The button mark: a white outlined pill, as a banner invites a tap.
    f = font(11)
    tw = d.textlength(button, font=f) / K
    bx, by, bw, bh = x + d.textlength(title, font=font(30)) / K + 14, 80, tw + 20, 22
    d.rounded_rectangle([p(bx), p(by), p(bx + bw), p(by + bh)], radius=p(bh / 2), fill=(255, 255, 255, 40),
                        outline=WHITE, width=p(1))
    d.text((p(bx + bw / 2), p(by + bh / 2)), button, font=f, fill=WHITE, anchor="mm")


def news_motif(d):
    # A folded page with headline rows.
    x, y, w, h = 268, 50, 78, 86
    d.rounded_rectangle([p(x), p(y), p(x + w), p(y + h)], radius=p(6), fill=(255, 255, 255, 225))
    d.rectangle([p(x + 10), p(y + 12), p(x + 40), p(y + 34)], fill=(200, 50, 50, 255))
    for i, lw in enumerate((24, 24, 24)):
        d.rectangle([p(x + 46), p(y + 13 + i * 8), p(x + 46 + lw), p(y + 16 + i * 8)], fill=(150, 150, 150, 255))
    for i, lw in enumerate((58, 50, 58, 40)):
        d.rectangle([p(x + 10), p(y + 44 + i * 9), p(x + 10 + lw), p(y + 47 + i * 9)], fill=(170, 170, 170, 255))


def market_motif(d):
    # Rising candles over a trend line.
    x0, base = 250, 132
    heights = (22, 30, 26, 40, 36, 52, 60)
    for i, hgt in enumerate(heights):
        x = x0 + i * 14
        top = base - hgt
        d.line([(p(x + 4), p(top - 6)), (p(x + 4), p(top + 22))], fill=WHITE, width=p(1.2))
        d.rounded_rectangle([p(x), p(top), p(x + 8), p(top + 16)], radius=p(1.5),
                            fill=(255, 255, 255, 255) if i % 3 != 1 else (255, 255, 255, 150))
    pts = [(x0 + i * 14 + 4, base - hgt + 8) for i, hgt in enumerate(heights)]
    d.line([(p(a), p(b)) for a, b in pts], fill=(255, 230, 120, 255), width=p(2), joint="curve")


def repo_motif(d):
    # A stack of coins beside a percent sign.
    cx = 300
    for i in range(4):
        y = 124 - i * 11
        d.ellipse([p(cx - 24), p(y - 7), p(cx + 24), p(y + 7)], fill=(255, 214, 90, 255), outline=(200, 150, 40, 255),
                  width=p(1))
    d.text((p(cx + 40), p(100)), "%", font=font(34, latin=True), fill=WHITE, anchor="mm")


BANNERS = [
    ("banner1", (0xC8, 0x32, 0x32), (0xE8, 0x8A, 0x2E), "今日头条", "每日财经要闻  一手掌握", "立即查看", news_motif),
    ("banner2", (0x1F, 0x5F, 0xBF), (0x2E, 0xA8, 0xE8), "市场全景", "指数 板块 排行  一屏尽览", "立即查看", market_motif),
    ("banner3", (0x2E, 0x8B, 0x57), (0xC8, 0xB0, 0x32), "国债逆回购", "闲置资金  稳健增值", "马上参与", repo_motif),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, c1, c2, title, line, button, motif in BANNERS:
        img = Image.new("RGB", (p(W), p(H)))
        d = ImageDraw.Draw(img, "RGBA")
        background(d, c1, c2)
        motif(d)
        words(d, title, line, button)
        out = img.resize((W * SCALE, H * SCALE), Image.LANCZOS)
        path = os.path.join(OUT, name + ".png")
        out.save(path, optimize=True)
        print(path, out.size, os.path.getsize(path))


if __name__ == "__main__":
    main()
