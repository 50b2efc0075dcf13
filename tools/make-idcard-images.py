#!/usr/bin/env python3
"""Draws the ID-card capture's pictures: the photo overlay's frame picture ("background.png",
a framework image) and card outlines ("idcard2.png", "idcard3.png"), the scan screens' corner
marks, scan net, back and shutter buttons and side silhouettes, and the two faces of the
made-up demo card the camera stand-in shows (no real card's layout, only bars and shapes).
Plain shapes only, so the pictures come out the same on every machine; run it again after
changing a shape.

    python3 tools/make-idcard-images.py [resources]
"""
import math
import os
import sys

from plainshapes import circle, frame, line, png, polygon, polyline, rect, ring

RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
APP = os.path.join(RES, "image")
FRAMEWORK = os.path.join(RES, "kvx.bundle", "image")

WHITE = (255, 255, 255)
SCAN = (0, 174, 255)


def star(cx, cy, r):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.42
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts)


def draw(path, w, h, scale, layers, background=None, samples=2):
    """Shapes in design units (the picture is w x h units drawn at scale pixels a unit);
    layers: (shape, rgb or rgba) from the bottom up."""
    pw, ph = int(round(w * scale)), int(round(h * scale))
    pixels = []
    n = samples * samples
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
                    if col is None and background is not None:
                        col = background(x, y) if callable(background) else background
                    if col is not None:
                        a = col[3] / 255.0 if len(col) > 3 else 1.0
                        for i in range(3):
                            acc[i] += col[i] * a
                        acc[3] += a
            a = acc[3] / n
            if a <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
    png(path, pw, ph, pixels)


def bars(x, y, widths, height, gap=4):
    """A row of text-like bars from x."""
    out = []
    for w in widths:
        out.append(rect(x, y, x + w, y + height, height / 2))
        x += w + gap
    return out


# --- the demo card, 428 x 270 units, upright (landscape) ---------------------------------

CARD_W, CARD_H = 428, 270


def card_background(tint):
    def bg(x, y):
        # A soft diagonal guilloche of light waves over the tint.
        t = math.sin((x * 0.9 + y * 1.3) / 9.0) * math.sin((x * 0.4 - y * 0.7) / 13.0)
        k = 10 if t > 0.55 else 0
        return tuple(min(255, c + k) for c in tint)
    return bg


def card_front():
    ink, soft = (70, 78, 92), (150, 158, 170)
    layers = [(frame(0, 0, CARD_W, CARD_H, 3, 18), (190, 200, 210))]
    # Label and value bars on the left: name, sex and nation, birth, two address lines.
    rows = [(40, [34], [70]), (78, [34], [24, 34, 40]), (116, [34], [48, 20, 24, 20]), (154, [34], [120, 60]),
            (180, [], [150])]
    for y, labels, values in rows:
        layers += [(b, soft) for b in bars(30, y, labels, 12)]
        layers += [(b, ink) for b in bars(78, y, values, 12)]
    # The number along the bottom, in groups.
    layers += [(b, soft) for b in bars(30, 226, [60], 12)]
    layers += [(b, ink) for b in bars(104, 224, [30, 30, 40, 40, 40], 16, 6)]
    # The photo: a head and shoulders on a pale panel.
    layers += [(rect(290, 34, 398, 176, 6), (224, 232, 240)),
               (polygon([(300, 176), (306, 150), (326, 136), (362, 136), (382, 150), (388, 176)]), (150, 164, 182)),
               (circle(344, 96, 30), (150, 164, 182))]
    return layers, card_background((238, 242, 244))


def card_back():
    red, gold, ink, soft = (196, 40, 40), (240, 196, 60), (70, 78, 92), (150, 158, 170)
    layers = [(frame(0, 0, CARD_W, CARD_H, 3, 18), (190, 200, 210))]
    # The emblem: a red disc with a gold ring and star.
    layers += [(circle(76, 74, 44), red), (ring(76, 74, 36, 4), gold), (star(76, 70, 22), gold),
               (rect(52, 98, 100, 104, 2), gold)]
    # The title: two thick bars.
    layers += [(b, ink) for b in bars(150, 46, [54, 54, 54, 54], 22, 8)]
    layers += [(b, ink) for b in bars(186, 86, [44, 44, 44], 16, 8)]
    # Issuing authority and validity period.
    layers += [(b, soft) for b in bars(60, 184, [60], 12)]
    layers += [(b, ink) for b in bars(134, 184, [90, 60], 12)]
    layers += [(b, soft) for b in bars(60, 216, [60], 12)]
    layers += [(b, ink) for b in bars(134, 216, [70, 10, 70], 12)]
    return layers, card_background((232, 240, 238))


# --- overlay pictures ------------------------------------------------------------------

def outline(kind):
    """The faint outline of a card standing upright in the 248 x 393 frame (the card's top
    towards the right edge, as the scan turns it)."""
    layers = [(frame(6, 6, 242, 387, 4, 16), WHITE)]
    if kind == "portrait":
        # The photo sits towards the bottom, the head pointing right.
        layers += [(circle(150, 318, 26), WHITE),
                   (polygon([(90, 270), (108, 286), (116, 318), (108, 350), (90, 366)]), WHITE)]
        layers += [(rect(40, 40 + i * 40, 52, 180 + i * 20, 6), WHITE) for i in range(3)]
    else:
        # The emblem at the top right.
        layers += [(ring(186, 64, 34, 6), WHITE), (star(186, 64, 18), WHITE)]
        layers += [(rect(40, 60, 54, 330, 7), WHITE), (rect(80, 150, 94, 330, 7), WHITE)]
    return layers


def corner(which):
    """A 16-point corner mark: an L of two bars (which: tl, tr, bl, br)."""
    t = 3
    x0, x1 = (0, t) if which[1] == "l" else (16 - t, 16)
    y0, y1 = (0, t) if which[0] == "t" else (16 - t, 16)
    return [(rect(x0, 0, x1, 16), SCAN), (rect(0, y0, 16, y1), SCAN)]


def scan_net():
    def net(x, y):
        fade = y / 241.0
        if (x % 13) < 1 or (y % 13) < 1:
            return SCAN + (int(40 + 150 * fade),)
        return SCAN + (int(40 * fade * fade),)
    return net


def main():
    os.makedirs(APP, exist_ok=True)
    os.makedirs(FRAMEWORK, exist_ok=True)
    layers, bg = card_front()
    draw(os.path.join(APP, "kvxDemoIDCardFront.png"), CARD_W, CARD_H, 1, layers, bg)
    layers, bg = card_back()
    draw(os.path.join(APP, "kvxDemoIDCardBack.png"), CARD_W, CARD_H, 1, layers, bg)

    draw(os.path.join(APP, "idcard2.png"), 248, 393, 1, outline("portrait"))
    draw(os.path.join(APP, "idcard3.png"), 248, 393, 1, outline("emblem"))
    # The photo overlay's frame: four brackets near the corners over a clear middle.
    arm, t = 28, 3
    brackets = []
    for (cx, cy, sx, sy) in [(12, 12, 1, 1), (308, 12, -1, 1), (12, 500, 1, -1), (308, 500, -1, -1)]:
        brackets += [(rect(min(cx, cx + sx * arm), min(cy, cy + sy * t), max(cx, cx + sx * arm), max(cy, cy + sy * t)), WHITE),
                     (rect(min(cx, cx + sx * t), min(cy, cy + sy * arm), max(cx, cx + sx * t), max(cy, cy + sy * arm)), WHITE)]
    draw(os.path.join(FRAMEWORK, "background.png"), 320, 568, 1, brackets, samples=1)

    for i, which in enumerate(["tl", "tr", "bl", "br"], 1):
        draw(os.path.join(APP, "scan_%d@2x.png" % i), 16, 16, 2, corner(which))
    draw(os.path.join(APP, "scan_net.png"), 260, 241, 1, [], background=scan_net(), samples=1)
    draw(os.path.join(APP, "navback@2x.png"), 40, 40, 2,
         [(circle(20, 20, 17), (0, 0, 0, 110)), (polyline([(23, 12), (15, 20), (23, 28)], 3), WHITE)])
    draw(os.path.join(APP, "capture_button@2x.png"), 50, 50, 2,
         [(ring(25, 25, 22, 3), WHITE), (circle(25, 25, 17), WHITE)])
    # The side silhouettes, upright (the scan shows them turned a quarter turn clockwise).
    draw(os.path.join(APP, "IDCardImageF.png"), 140, 140, 1,
         [(ring(70, 52, 24, 4), WHITE + (200,)),
          (polyline([(24, 128), (32, 100), (52, 86), (88, 86), (108, 100), (116, 128)], 4), WHITE + (200,))])
    draw(os.path.join(APP, "IDCardImageB.png"), 140, 140, 1,
         [(ring(70, 70, 48, 5), WHITE + (200,)), (star(70, 66, 30), WHITE + (200,)),
          (line(42, 108, 98, 108, 5), WHITE + (200,))])


if __name__ == "__main__":
    main()
