#!/usr/bin/env python3
"""Draws the news module's pictures into resources/ZRLImageBundle.bundle (at @2x): the
topic card's shadow "阴影", the follow buttons "关注" / "取消" of a topic row and "关注2" /
"取消2" of the detail bar, the rank badges "第一名" "第二名" "第三名", the delete button
"删除", the bar's back arrow "返回", the root's tab backgrounds "clear" and "white", the
subscription tabs' indicator "zixuan_icon4", and the empty states' illustrations "背景"
(the feed without news) and "bj_zx" (no subscribed topic). Plain shapes only, so the pictures come out the
same on every machine; run it again after changing a shape.

    python3 tools/make-news-images.py [resources/ZRLImageBundle.bundle]
"""
import math
import os
import sys

from plainshapes import circle, line, png, polygon, polyline, ring

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources",
                                                         "ZRLImageBundle.bundle")

WHITE = (255, 255, 255)
RED = (222, 67, 50)      # "de4332", the module's rise colour
GREY = (166, 166, 166)   # "a6a6a6"
GOLD = (240, 176, 32)
SILVER = (160, 170, 182)
BRONZE = (196, 120, 58)


# Shapes here are in the picture's points.
def arc(cx, cy, r, a0, a1, w, steps=16):
    pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy + r * math.sin(a0 + (a1 - a0) * i / steps))
           for i in range(steps + 1)]
    return polyline(pts, w)


def draw(name, w, h, layers, scale=2, samples=4):
    """layers: (shape, rgba) from the bottom up, in points; the picture is w x h points."""
    pw, ph = int(round(w * scale)), int(round(h * scale))
    pixels = []
    for py in range(ph):
        for px in range(pw):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x, y = (px + (sx + 0.5) / samples) / scale, (py + (sy + 0.5) / samples) / scale
                    col = None
                    for shape, rgb in layers:
                        if shape(x, y):
                            col = rgb
                    if col is not None:
                        a = col[3] / 255.0 if len(col) > 3 else 1.0
                        for i in range(3):
                            acc[i] += col[i] * a
                        acc[3] += a
            a = acc[3] / (samples * samples)
            if a <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
    png(os.path.join(OUT, name + "@2x.png"), pw, ph, pixels)


def shadow(name, w, h, blur=5.0, corner=4.0, scale=2):
    """A grey glow around a rounded card that leaves the card's place clear: the card lies
    blur points inside the picture on every side."""
    pw, ph = int(w * scale), int(h * scale)
    pixels = []
    x0, y0, x1, y1 = blur, blur, w - blur, h - blur
    for py in range(ph):
        for px in range(pw):
            x, y = (px + 0.5) / scale, (py + 0.5) / scale
            qx = max(x0 + corner - x, 0, x - (x1 - corner))
            qy = max(y0 + corner - y, 0, y - (y1 - corner))
            d = math.hypot(qx, qy) - corner  # distance outside the card, negative inside
            if d <= 0:
                a = 0.0
            else:
                a = 0.16 * (1 - min(d / blur, 1.0)) ** 2
            pixels.append((60, 60, 60, int(round(a * 255))))
    png(os.path.join(OUT, name + "@2x.png"), pw, ph, pixels)


def rrect(x0, y0, x1, y1, r):
    """A rounded rectangle."""
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r
    return inside


def newspaper(ox, oy, k):
    """A folded news sheet with a headline, a picture and text lines, k points a unit."""
    def p(x, y):
        return ox + x * k, oy + y * k
    sheet = rrect(*p(0, 0), *p(100, 120), 6 * k)
    layers = [(rrect(*p(6, 6), *p(106, 126), 6 * k), (214, 206, 190)), (sheet, WHITE),
              (rrect(*p(10, 12), *p(90, 24), 3 * k), (203, 165, 117)),
              (rrect(*p(10, 32), *p(46, 64), 3 * k), (236, 222, 200))]
    for i in range(4):
        y = 34 + i * 8
        layers.append((rrect(*p(52, y), *p(90 if i < 3 else 76, y + 3.5), 1.75 * k), (214, 214, 214)))
    for i in range(5):
        y = 74 + i * 8.5
        layers.append((rrect(*p(10, y), *p(90 if i < 4 else 60, y + 3.5), 1.75 * k), (224, 224, 224)))
    return layers


# --- digits as strokes in a box of the given centre and height ----------------------------

def digit(n, cx, cy, hgt, w):
    s = hgt / 2
    if n == 1:
        return [line(cx, cy - s, cx, cy + s, w), line(cx, cy - s, cx - s * 0.45, cy - s * 0.6, w)]
    if n == 2:
        return [arc(cx, cy - s * 0.45, s * 0.5, math.pi * 1.05, math.pi * 2.2, w),
                polyline([(cx + s * 0.42, cy - s * 0.2), (cx - s * 0.5, cy + s), (cx + s * 0.55, cy + s)], w)]
    return [arc(cx, cy - s * 0.5, s * 0.48, math.pi * 1.1, math.pi * 2.5, w),
            arc(cx, cy + s * 0.48, s * 0.52, math.pi * 1.5, math.pi * 2.9, w)]


def badge(name, n, colour):
    # A ribbon flag across the card's corner, 40 x 26 points, with the rank in white.
    w, h = 40, 26
    flag = polygon([(2, 2), (30, 2), (38, 13), (30, 24), (2, 24)])
    edge = polygon([(2, 2), (30, 2), (38, 13), (30, 24), (2, 24), (2, 21), (29, 21), (35, 13), (29, 5), (2, 5)])
    layers = [(flag, colour), (edge, tuple(int(c * 0.85) for c in colour))]
    layers += [(s, WHITE) for s in digit(n, 17, 13, 12, 2.4)]
    draw(name, w, h, layers)


def main():
    os.makedirs(OUT, exist_ok=True)
    # The topic card's shadow: the card (345 x 105 on the reference screen) and 5 points round it.
    shadow("阴影", 355, 115)
    # The topic row's follow button, 30 x 30: a red ring with a plus; followed, a grey disc with a tick.
    draw("关注", 30, 30, [(ring(15, 15, 12, 1.6), RED), (line(9, 15, 21, 15, 2), RED), (line(15, 9, 15, 21, 2), RED)])
    draw("取消", 30, 30, [(circle(15, 15, 12.8), GREY), (polyline([(9, 15.5), (13.5, 20), (21.5, 10.5)], 2.2), WHITE)])
    # The detail bar's follow button, 49 x 44, white on the dark or clear bar.
    draw("关注2", 49, 44, [(ring(24.5, 22, 10, 1.6), WHITE), (line(19.5, 22, 29.5, 22, 2), WHITE),
                          (line(24.5, 17, 24.5, 27, 2), WHITE)])
    draw("取消2", 49, 44, [(circle(24.5, 22, 10.8), WHITE),
                          (polyline([(19.5, 22.5), (23, 26), (29.5, 18.5)], 2.2), (59, 58, 62))])
    badge("第一名", 1, GOLD)
    badge("第二名", 2, SILVER)
    badge("第三名", 3, BRONZE)
    # The news row's delete button, 24 x 42: a grey cross.
    draw("删除", 24, 42, [(line(7, 16, 17, 26, 1.8), GREY), (line(17, 16, 7, 26, 1.8), GREY)])
    # The bar's back arrow, 44 x 44, white.
    draw("返回", 44, 44, [(polyline([(26, 12), (16, 22), (26, 32)], 2.6), WHITE)])
    # The root's tab backgrounds, stretched over a tab: nothing, and white.
    draw("clear", 4, 4, [], samples=1)
    draw("white", 4, 4, [(lambda x, y: True, WHITE)], samples=1)
    # The subscription tabs' indicator, a gold bar drawn centred under the selected tab.
    draw("zixuan_icon4", 64, 2, [(lambda x, y: True, (204, 139, 32))], samples=1)
    # The feed without news, 195.5 x 178.5: a news sheet with a bell on a soft disc.
    gold = (203, 165, 117)
    feed = [(circle(97.75, 92, 84), (238, 232, 222))] + newspaper(44, 30, 0.92)
    feed += [(circle(150, 46, 20), gold), (polygon([(140, 52), (143, 38), (150, 33), (157, 38), (160, 52)]), WHITE),
             (circle(150, 55, 3), WHITE)]
    draw("背景", 195.5, 178.5, feed, samples=2)
    # No subscribed topic, 275.5 x 251.5: the sheet with a gold plus, the way to the topics.
    empty = [(circle(137.75, 128, 112), (238, 232, 222))] + newspaper(76, 50, 1.1)
    empty += [(circle(202, 70, 26), gold), (line(188, 70, 216, 70, 5), WHITE), (line(202, 56, 202, 84, 5), WHITE)]
    draw("bj_zx", 275.5, 251.5, empty, samples=2)


if __name__ == "__main__":
    main()
