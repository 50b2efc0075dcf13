#!/usr/bin/env python3
"""Draws the brokerage layer's pictures into resources/image: header and tab-bar icons,
the mine and discover entries, the function-grid icons, the home banners, the stock radar
card, the input
backgrounds, the grid button's delete and add marks, the scanner's back button and the
fallback picture "white_yjfk". Plain shapes only, so the pictures
come out the same on every machine; run it again after changing a shape.

    python3 tools/make-plwa-images.py [resources/image]
"""
import math
import os
import sys

from plainshapes import circle, frame, line, png, polygon, polyline, rect, ring

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "image")

WHITE = (255, 255, 255)
GREY = (136, 136, 136)
RED = (200, 37, 44)
GOLD = (212, 175, 55)


# Shapes here are in unit coordinates (0..1 across the picture).
def draw(path, w, h, layers, background=None, samples=4):
    """layers: (shape, rgb) from the bottom up; background: rgb(a) filling the picture."""
    pixels = []
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x, y = (px + (sx + 0.5) / samples) / w, (py + (sy + 0.5) / samples) / h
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
            n = samples * samples
            a = acc[3] / n
            if a <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
    png(path, w, h, pixels)


# --- the glyphs, each a list of shapes in one colour ---------------------------------------

def g_back():
    return [polyline([(0.62, 0.22), (0.36, 0.5), (0.62, 0.78)], 0.09)]


def g_search():
    return [ring(0.44, 0.44, 0.22, 0.08), line(0.6, 0.6, 0.78, 0.78, 0.1)]


def g_msg():
    return [frame(0.18, 0.26, 0.82, 0.74, 0.07, 0.06), polyline([(0.22, 0.32), (0.5, 0.54), (0.78, 0.32)], 0.07)]


def g_setting():
    teeth = [line(0.5 + 0.2 * math.cos(a), 0.5 + 0.2 * math.sin(a), 0.5 + 0.33 * math.cos(a), 0.5 + 0.33 * math.sin(a), 0.12)
             for a in [i * math.pi / 4 for i in range(8)]]
    return teeth + [ring(0.5, 0.5, 0.2, 0.1)]


def g_home():
    return [polygon([(0.5, 0.16), (0.86, 0.48), (0.14, 0.48)]), rect(0.24, 0.46, 0.76, 0.84, 0.02)]


def g_chart():
    return [frame(0.14, 0.16, 0.86, 0.84, 0.06, 0.06), polyline([(0.24, 0.66), (0.42, 0.46), (0.56, 0.58), (0.76, 0.32)], 0.07)]


def g_trade():
    return [polyline([(0.2, 0.36), (0.8, 0.36)], 0.08), polyline([(0.66, 0.22), (0.8, 0.36)], 0.08),
            polyline([(0.2, 0.64), (0.8, 0.64)], 0.08), polyline([(0.34, 0.78), (0.2, 0.64)], 0.08)]


def g_find():
    return [ring(0.5, 0.5, 0.32, 0.08), polygon([(0.64, 0.36), (0.56, 0.56), (0.36, 0.64), (0.44, 0.44)])]


def g_me():
    return [circle(0.5, 0.36, 0.16), polygon([(0.18, 0.84), (0.26, 0.62), (0.5, 0.56), (0.74, 0.62), (0.82, 0.84)])]


def g_coin():
    return [ring(0.5, 0.5, 0.3, 0.08), polyline([(0.38, 0.34), (0.5, 0.48), (0.62, 0.34)], 0.07),
            line(0.5, 0.48, 0.5, 0.72, 0.07), line(0.38, 0.54, 0.62, 0.54, 0.06)]


def g_card():
    return [frame(0.16, 0.26, 0.84, 0.74, 0.07, 0.06), line(0.16, 0.4, 0.84, 0.4, 0.07), line(0.26, 0.6, 0.46, 0.6, 0.06)]


def g_phone():
    return [frame(0.3, 0.14, 0.7, 0.86, 0.07, 0.08), line(0.44, 0.76, 0.56, 0.76, 0.06)]


def g_pen():
    return [line(0.28, 0.72, 0.7, 0.3, 0.12), polygon([(0.2, 0.8), (0.24, 0.66), (0.34, 0.76)])]


def g_globe():
    return [ring(0.5, 0.5, 0.32, 0.07), line(0.18, 0.5, 0.82, 0.5, 0.06), frame(0.38, 0.18, 0.62, 0.82, 0.06, 0.12)]


def g_doc():
    return [frame(0.24, 0.14, 0.76, 0.86, 0.07, 0.05), line(0.34, 0.36, 0.66, 0.36, 0.06), line(0.34, 0.52, 0.66, 0.52, 0.06),
            line(0.34, 0.68, 0.56, 0.68, 0.06)]


def g_swap():
    return g_trade()


def g_lock():
    return [frame(0.22, 0.44, 0.78, 0.84, 0.07, 0.06), ring(0.5, 0.4, 0.16, 0.07), circle(0.5, 0.63, 0.06)]


def g_bars():
    return [rect(0.2, 0.56, 0.32, 0.82), rect(0.44, 0.38, 0.56, 0.82), rect(0.68, 0.2, 0.8, 0.82)]


def g_news():
    return [frame(0.16, 0.2, 0.84, 0.8, 0.06, 0.05), rect(0.26, 0.3, 0.46, 0.5), line(0.54, 0.34, 0.74, 0.34, 0.06),
            line(0.54, 0.46, 0.74, 0.46, 0.06), line(0.26, 0.64, 0.74, 0.64, 0.06)]


def g_flag():
    return [line(0.28, 0.18, 0.28, 0.84, 0.07), polygon([(0.3, 0.2), (0.78, 0.32), (0.3, 0.48)])]


def g_bull():
    return [polyline([(0.16, 0.72), (0.4, 0.5), (0.54, 0.62), (0.84, 0.28)], 0.09), polygon([(0.86, 0.2), (0.86, 0.4), (0.68, 0.26)])]


def g_star():
    pts = []
    for i in range(10):
        r = 0.34 if i % 2 == 0 else 0.15
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.52 + r * math.sin(a)))
    return [polygon(pts)]


def g_more():
    return [circle(0.28, 0.5, 0.07), circle(0.5, 0.5, 0.07), circle(0.72, 0.5, 0.07)]


def g_dragon():
    return [rect(0.18, 0.46, 0.34, 0.82, 0.02), rect(0.42, 0.3, 0.58, 0.82, 0.02), rect(0.66, 0.14, 0.82, 0.82, 0.02)]


def g_mic():
    return [rect(0.4, 0.16, 0.6, 0.56, 0.1), polyline([(0.3, 0.46), (0.3, 0.54), (0.5, 0.7), (0.7, 0.54), (0.7, 0.46)], 0.06),
            line(0.5, 0.7, 0.5, 0.84, 0.06)]


def g_plus():
    return [line(0.5, 0.26, 0.5, 0.74, 0.09), line(0.26, 0.5, 0.74, 0.5, 0.09)]


def scaled(shape, cx, cy, sx, sy):
    """The shape drawn around (cx, cy), shrunk by the factors."""
    return lambda x, y: shape(0.5 + (x - cx) * sx, 0.5 + (y - cy) * sy)


def icon(name, glyph, colour, size=44):
    draw(os.path.join(OUT, name + "@2x.png"), size, size, [(s, colour) for s in glyph])


def tile(name, glyph, colour, size=88):
    """A function-grid icon: the glyph in white on a rounded tile of the colour."""
    shapes = [(rect(0.04, 0.04, 0.96, 0.96, 0.24), colour)]
    shapes += [(scaled(s, 0.5, 0.5, 1 / 0.62, 1 / 0.62), WHITE) for s in glyph]
    draw(os.path.join(OUT, name + "@2x.png"), size, size, shapes)


def banner(name, top, bottom, glyph):
    w, h = 375, 160

    def gradient(x, y):
        return tuple(int(top[i] + (bottom[i] - top[i]) * (x * 0.6 + y * 0.4)) for i in range(3))

    shapes = [(circle(0.86, 0.2, 0.36), tuple(min(255, c + 26) for c in top)),
              (circle(0.08, 1.0, 0.3), tuple(min(255, c + 18) for c in bottom))]
    shapes += [(scaled(s, 0.74, 0.55, 2.2, 1.0), (255, 255, 255, 230)) for s in glyph]
    shapes += [(rect(0.08, 0.34, 0.5, 0.42, 0.02), (255, 255, 255, 235)), (rect(0.08, 0.52, 0.38, 0.58, 0.02), (255, 255, 255, 170))]
    draw(os.path.join(OUT, name + "@2x.png"), w * 2, h * 2, shapes, background=gradient, samples=1)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, glyph in [("plwa_back", g_back), ("plwa_search", g_search), ("plwa_msg", g_msg), ("plwa_setting", g_setting)]:
        icon(name, glyph(), WHITE)
    for name, glyph in [("finacing", g_home), ("quotation", g_chart), ("trade", g_trade), ("find", g_find), ("me", g_me)]:
        icon("plwa_tab_" + name, glyph(), GREY, 50)
        icon("plwa_tab_" + name + "_sel", glyph(), RED, 50)
        icon("plwa_tab_" + name + "_gold", glyph(), GOLD, 50)
    entries = [("plwa_me_asset", g_coin, (232, 96, 58)), ("plwa_me_openaccount", g_card, (58, 132, 232)),
               ("plwa_me_contact", g_phone, (38, 176, 120)), ("plwa_me_opinion", g_pen, (240, 160, 40)),
               ("plwa_me_openggt", g_globe, (120, 90, 220)), ("plwa_me_contract", g_doc, (58, 132, 232)),
               ("plwa_me_cybsign", g_flag, (232, 96, 58)), ("plwa_me_modifypwd", g_lock, (110, 118, 130)),
               ("plwa_find_ytg", g_star, (232, 96, 58)), ("plwa_find_mrbb", g_news, (58, 132, 232)),
               ("plwa_find_gpc", g_bars, (240, 160, 40)), ("plwa_find_zx", g_doc, (38, 176, 120)),
               ("plwa_find_mnjy", g_bull, (200, 37, 44)), ("plwa_find_ggt", g_globe, (120, 90, 220)),
               ("plwa_find_tzzjy", g_card, (58, 132, 232)), ("plwa_find_ttkx", g_msg, (232, 96, 58))]
    for name, glyph, colour in entries:
        tile(name, glyph(), colour, 60)
    funcs = [("plwa_func_news", g_news, (58, 132, 232)), ("plwa_func_dragon", g_dragon, (200, 37, 44)),
             ("plwa_func_search", g_search, (240, 160, 40)), ("plwa_func_quote", g_chart, (232, 96, 58)),
             ("plwa_func_trade", g_trade, (38, 176, 120)), ("plwa_func_position", g_coin, (120, 90, 220)),
             ("plwa_func_transfer", g_swap, (58, 132, 232)), ("plwa_func_options", g_bull, (200, 37, 44)),
             ("plwa_func_repo", g_card, (240, 160, 40)), ("plwa_func_setting", g_setting, (110, 118, 130)),
             ("plwa_func_ranking", g_bars, (232, 96, 58)), ("plwa_func_audio", g_mic, (38, 176, 120)),
             ("plwa_func_more", g_more, (110, 118, 130)), ("plwa_func_add", g_plus, (212, 175, 55)),
             ("plwa_func_account", g_me, (24, 112, 210))]
    for name, glyph, colour in funcs:
        tile(name, glyph(), colour)
    banner("plwa_banner_market", (196, 36, 44), (232, 110, 60), g_bull())
    banner("plwa_banner_news", (40, 96, 200), (70, 160, 230), g_news())
    banner("plwa_banner_trade", (150, 110, 30), (212, 175, 55), g_coin())
    # Fallback picture: a light rounded tile with a question-like dot.
    draw(os.path.join(OUT, "white_yjfk@2x.png"), 44, 44,
         [(rect(0.06, 0.06, 0.94, 0.94, 0.2), (236, 236, 240)), (ring(0.5, 0.42, 0.16, 0.07), GREY), (circle(0.5, 0.74, 0.06), GREY)])
    # The grid button's badge: a red disc with a minus (delete), a green one with a plus (add).
    draw(os.path.join(OUT, "h_sc_btn@2x.png"), 28, 28,
         [(circle(0.5, 0.5, 0.46), RED), (line(0.28, 0.5, 0.72, 0.5, 0.12), WHITE)])
    draw(os.path.join(OUT, "h_tj_btn@2x.png"), 28, 28,
         [(circle(0.5, 0.5, 0.46), (38, 176, 120)), (line(0.28, 0.5, 0.72, 0.5, 0.12), WHITE),
          (line(0.5, 0.28, 0.5, 0.72, 0.12), WHITE)])
    # The scanner's back button: a white arrow on a dark translucent disc (40 x 35 points).
    draw(os.path.join(OUT, "ErWeiMaBack@2x.png"), 80, 70,
         [(scaled(circle(0.5, 0.5, 0.4), 0.5, 0.5, 80 / 70, 1), (0, 0, 0, 110)),
          (scaled(polyline([(0.58, 0.3), (0.4, 0.5), (0.58, 0.7)], 0.08), 0.5, 0.5, 80 / 70, 1), WHITE)])
    # The stock radar card (365 x 113 points): a white card with a light frame and a soft
    # shadow under it; and the home grid's customise item.
    draw(os.path.join(OUT, "hp_yy_bg@2x.png"), 730, 226,
         [(rect(0.006, 0.05, 0.994, 1.0, 0.02), (0, 0, 0, 22)), (rect(0.002, 0.0, 0.998, 0.96, 0.02), (226, 226, 232)),
          (rect(0.004, 0.007, 0.996, 0.952, 0.018), WHITE)], samples=2)
    tile("hp_dz_icon", g_setting(), (212, 175, 55))
    # The home page's rows: the main functions' gold corner mark with a star (30 points);
    # the morning-meeting icon, a blue headset (21 x 18); the activity strip's gift on the
    # left (65 x 70) and coin on the right (47); the product state marks in the top-right
    # corner (70): a red open one with a tick, a grey upcoming one with a clock hand.
    star = [(x * 0.5 + 0.25, y * 0.5) for x, y in [(0.5, 0.12), (0.61, 0.4), (0.9, 0.4), (0.66, 0.58), (0.75, 0.88),
                                                 (0.5, 0.7), (0.25, 0.88), (0.34, 0.58), (0.1, 0.4), (0.39, 0.4)]]
    draw(os.path.join(OUT, "icon_z@2x.png"), 60, 60,
         [(polygon([(0, 0), (1, 0), (0, 1)]), GOLD), (scaled(polygon(star), 0.32, 0.3, 1.6, 1.6), WHITE)])
    blue = (68, 142, 229)
    draw(os.path.join(OUT, "hq_chyp_icon@2x.png"), 42, 36,
         [(ring(0.5, 0.56, 0.38, 0.1), blue), (rect(0, 0.56, 1, 1), (0, 0, 0, 0)),
          (rect(0.06, 0.52, 0.3, 0.94, 0.06), blue), (rect(0.7, 0.52, 0.94, 0.94, 0.06), blue)])
    draw(os.path.join(OUT, "activeLeft@2x.png"), 130, 140,
         [(rect(0.16, 0.4, 0.84, 0.86, 0.04), (232, 96, 58)), (rect(0.1, 0.3, 0.9, 0.44, 0.03), (200, 37, 44)),
          (rect(0.44, 0.3, 0.56, 0.86), GOLD), (ring(0.4, 0.22, 0.09, 0.05), GOLD), (ring(0.6, 0.22, 0.09, 0.05), GOLD)],
         background=(255, 244, 230))
    coin = [(s_, WHITE) for s_ in g_coin()]
    draw(os.path.join(OUT, "activeRight@2x.png"), 94, 94, [(circle(0.5, 0.5, 0.46), (240, 160, 40))] + coin)
    corner = polygon([(0.3, 0), (1, 0), (1, 0.7)])
    draw(os.path.join(OUT, "icon_klq@2x.png"), 140, 140,
         [(corner, RED), (polyline([(0.62, 0.22), (0.72, 0.32), (0.88, 0.14)], 0.05), WHITE)])
    draw(os.path.join(OUT, "icon_jjfs@2x.png"), 140, 140,
         [(corner, (150, 150, 158)), (ring(0.76, 0.24, 0.11, 0.035), WHITE), (line(0.76, 0.24, 0.76, 0.16, 0.035), WHITE),
          (line(0.76, 0.24, 0.82, 0.27, 0.035), WHITE)])
    # The first-run introduction (320 x 568 points): the brand's red over a light ground,
    # a round emblem and two bars where a welcome would be written.
    def intro_ground(x, y):
        t = min(1.0, y * 1.2)
        return tuple(int(a + (b - a) * t) for a, b in zip((200, 37, 44), (255, 250, 246)))
    draw(os.path.join(OUT, "jieshao1-568@2x.png"), 640, 1136,
         [(circle(0.5, 0.34, 0.2), (255, 255, 255, 235)), (scaled(polygon([(0.5, 0.16), (0.86, 0.48), (0.14, 0.48)]), 0.5, 0.32, 3.2, 5.6), RED),
          (scaled(rect(0.24, 0.46, 0.76, 0.84, 0.02), 0.5, 0.37, 3.2, 5.6), RED),
          (rect(0.2, 0.62, 0.8, 0.66, 0.02), (200, 37, 44)), (rect(0.3, 0.7, 0.7, 0.73, 0.02), (230, 140, 120)),
          (rect(0.32, 0.84, 0.68, 0.89, 0.03), (200, 37, 44))],
         background=intro_ground, samples=1)
    # Input backgrounds: a white (grey) field with a line along the bottom, stretched by the
    # middle (left 10, right 9 and bottom 3 points stay).
    for name, fill in [("bg_Input_White", (255, 255, 255)), ("bg_Input_Gray", (242, 242, 245))]:
        draw(os.path.join(OUT, name + "@2x.png"), 40, 16,
             [(rect(0, 0, 1, 1), fill), (rect(0, 0.82, 1, 1), (210, 210, 215))], samples=1)


if __name__ == "__main__":
    main()
