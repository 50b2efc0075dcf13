#!/usr/bin/env python3
"""Draws the dragon-tiger screens' pictures into resources/ZRLImageBundle.bundle (at @2x):
the card icons "winnersList_icon1" (listed stocks), "winnersList_icon2" (T-trading
branches) and "winnersList_icon3" (active hot money), the cards' arrow "right", the date
box "winnersList_riqi" (a calendar at its right end), the T mark "1.8_winnersListHomeT" and
the no-data picture "1.8_NotWinners.jpg" (a JPEG: the PPM goes through cjpeg, from
Debian's libjpeg-turbo-progs); the listed-stock tabs' underline "zixuan_icon4"; the branch
profile's icon "winnersList_icon4", its question mark "question", its history icon
"winnersList_icon5" and period box "winnersList_riqi2" (a small triangle at its right end);
the synergy rows' fold arrows "downFold" (closed) and "downFold2" (open). Plain shapes only; run
it again after changing a shape.

    python3 tools/make-winners-images.py [resources/ZRLImageBundle.bundle]
"""
import os
import subprocess
import sys

from plainshapes import circle, line, png, polygon, polyline, ring

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources",
                                                         "ZRLImageBundle.bundle")

WHITE = (255, 255, 255)
RED = (226, 102, 109)     # "e2666d", the dragon-tiger screens' buying colour
YELLOW = (244, 206, 70)   # "f4ce46", the topic chips
GREY = (190, 190, 196)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def render(w, h, layers, scale=2, samples=4, background=None):
    """layers: (shape, rgba) from the bottom up, in points; rows of (r, g, b, a)."""
    pw, ph = int(w * scale), int(h * scale)
    pixels = []
    for py in range(ph):
        for px in range(pw):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x, y = (px + (sx + 0.5) / samples) / scale, (py + (sy + 0.5) / samples) / scale
                    col = background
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
    return pw, ph, pixels


def draw(name, w, h, layers):
    pw, ph, pixels = render(w, h, layers)
    png(os.path.join(OUT, name + "@2x.png"), pw, ph, pixels)


def draw_jpeg(name, w, h, layers):
    # A JPEG has no alpha: the picture lies on white.
    pw, ph, pixels = render(w, h, layers, scale=1, background=WHITE)
    ppm = b"P6 %d %d 255\n" % (pw, ph) + bytes(c for p in pixels for c in p[:3])
    jpeg = subprocess.run(["cjpeg", "-quality", "90", "-optimize"], input=ppm, stdout=subprocess.PIPE,
                          check=True).stdout
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(jpeg)


def main():
    os.makedirs(OUT, exist_ok=True)
    # The card icons, 30 x 30: a round badge with a sign of the card.
    # Listed stocks: bars of a chart.
    draw("winnersList_icon1", 30, 30, [(circle(15, 15, 14), RED),
                                       (rect(8, 16, 11, 22), WHITE), (rect(13.5, 11, 16.5, 22), WHITE),
                                       (rect(19, 7, 22, 22), WHITE)])
    # T-trading branches: a "T" between an up and a down arrow.
    draw("winnersList_icon2", 30, 30, [(circle(15, 15, 14), (242, 146, 0)),
                                       (rect(9, 8, 21, 11), WHITE), (rect(13.5, 8, 16.5, 22), WHITE)])
    # Active hot money: a flame.
    draw("winnersList_icon3", 30, 30, [(circle(15, 15, 14), (205, 167, 110)),
                                       (polygon([(15, 6), (21, 15), (20, 21), (15, 24), (10, 21), (9, 15)]), WHITE),
                                       (polygon([(15, 14), (18, 19), (15, 22), (12, 19)]), (205, 167, 110))])
    # The cards' arrow, 24 x 60: a grey chevron in the middle.
    draw("right", 24, 60, [(polyline([(10, 24), (16, 30), (10, 36)], 1.6), GREY)])
    # The date box, 103 x 24: the text part left clear, a small calendar at the right.
    draw("winnersList_riqi", 103, 24, [(rect(88, 4, 88.5, 20), (235, 235, 235)),
                                       (rounded(91, 6, 100, 17, 1.2), (204, 139, 32)),
                                       (rect(92.2, 9, 98.8, 15.8), WHITE),
                                       (rect(93, 4.5, 94, 7.5), (204, 139, 32)), (rect(97, 4.5, 98, 7.5), (204, 139, 32))])
    # The T mark after a name, 14.5 x 14.5: a white "T" on red.
    draw("1.8_winnersListHomeT", 14.5, 14.5, [(rounded(0.5, 0.5, 14, 14, 2), RED),
                                             (rect(3.5, 3.3, 11, 5.2), WHITE), (rect(6.3, 3.3, 8.2, 11.3), WHITE)])
    # The selected tab's underline, 60 x 2 (shown aspect fit under a half-screen title).
    draw("zixuan_icon4", 60, 2, [(rounded(0, 0, 60, 2, 1), (204, 139, 32))])
    # A branch's profile, 30 x 30: a badge with a hall (roof, three columns, base).
    draw("winnersList_icon4", 30, 30, [(circle(15, 15, 14), (59, 58, 62)),
                                       (polygon([(7, 12), (15, 7), (23, 12)]), YELLOW),
                                       (rect(9, 13.5, 11, 20), YELLOW), (rect(14, 13.5, 16, 20), YELLOW),
                                       (rect(19, 13.5, 21, 20), YELLOW), (rect(7, 21, 23, 23), YELLOW)])
    # The question mark at the card's corner, 16 x 16 (shown centred, unscaled).
    draw("question", 16, 16, [(circle(8, 8, 7.5), GREY),
                              (polyline([(5.6, 6.2), (6.2, 4.6), (8, 3.9), (9.8, 4.6), (10.4, 6.2), (9.6, 7.6),
                                         (8, 8.6), (8, 10)], 1.6), WHITE),
                              (circle(8, 12.2, 1), WHITE)])
    # The history's icon, 29 x 29: a badge with a list.
    draw("winnersList_icon5", 29, 29, [(circle(14.5, 14.5, 13.5), RED),
                                       (rect(8, 9, 10, 11), WHITE), (rect(12, 9, 21, 11), WHITE),
                                       (rect(8, 14, 10, 16), WHITE), (rect(12, 14, 21, 16), WHITE),
                                       (rect(8, 19, 10, 21), WHITE), (rect(12, 19, 21, 21), WHITE)])
    # The period box, 70 x 24: the title part left clear, a down triangle at the right.
    draw("winnersList_riqi2", 70, 24, [(polygon([(58, 10), (64, 10), (61, 14)]), (204, 139, 32))])
    # The synergy rows' fold arrows, 14 x 8 (shown centred, unscaled): down closed, up open.
    draw("downFold", 14, 8, [(polyline([(2, 2), (7, 6), (12, 2)], 1.5), GREY)])
    draw("downFold2", 14, 8, [(polyline([(2, 6), (7, 2), (12, 6)], 1.5), GREY)])
    # The no-data picture, 184.5 x 136.5 (shown at that size): an empty list on a tray.
    board = [(rounded(52, 20, 132, 110, 6), (236, 236, 240)),
             (rounded(56, 24, 128, 106, 4), WHITE)]
    for k, y in enumerate((40, 58, 76)):
        board += [(rounded(66, y, 72, y + 6, 3), YELLOW), (rounded(78, y + 1, 118 - 10 * k, y + 5, 2), (226, 226, 232))]
    board += [(ring(126, 96, 13, 3), (200, 200, 208)), (line(135, 105, 146, 116, 4), (200, 200, 208)),
              (rounded(30, 118, 155, 122, 2), (236, 236, 240))]
    draw_jpeg("1.8_NotWinners.jpg", 184.5, 136.5, board)


if __name__ == "__main__":
    main()
