#!/usr/bin/env python3
"""Draws the chat input bar's pictures into the messaging resource bundle
(resources/JQIMSDKAssets.bundle), all at twice their size in points:

  im_icon_voice@2x.png, im_icon_face_normal@2x.png, im_but_tool@2x.png,
  im_icon_keyboard_nor@2x.png      the bar's voice, emoji and more buttons, and the keyboard
                                   picture a button shows while its panel is open
  im_but_keyboardDown@2x.png, im_but_keyboardUp@2x.png   the switches between the text row and
                                   a service account's menu bar
  im_Mode_textmenuicon@2x.png      the mark of a menu button that opens a sub-menu
  im_tool_album@2x.png, im_tool_camera@2x.png, im_tool_location@2x.png,
  im_tool_video@2x.png             the more-tools panel's icons ("tool" of JQIMToolBar.plist)
  im_record_animate_01..07@2x.png  the voice overlay's microphone at seven input levels
  kefu_menu@2x.png, kefu_phone@2x.png   the customer-service bar's menu and telephone buttons

The tables (JQIMToolBar.plist) are written by tools/draw-im-assets.py. The output is checked
in; run this again after changing it (needs Debian's python3-pil):
  /usr/bin/python3 tools/draw-im-inputbar.py [--out DIR]
"""
import argparse
import os

from PIL import Image, ImageDraw

GREY = (123, 123, 128)
LIGHT = (200, 200, 206)
W = (255, 255, 255)
BLUE = (21, 126, 251)
ORANGE = (245, 150, 50)
GREEN = (76, 186, 110)
RED = (232, 72, 60)
PURPLE = (120, 110, 220)


def canvas(w, h=None):
    im = Image.new("RGBA", (w, h or w), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def ring(px=72):
    """The bar buttons' round outline."""
    im, d = canvas(px)
    d.ellipse([2, 2, px - 3, px - 3], outline=GREY, width=max(2, px // 24))
    return im, d


def voice(px=72):
    im, d = ring(px)
    lw = max(2, px // 20)
    d.ellipse([px * 0.30, px * 0.44, px * 0.40, px * 0.56], fill=GREY)
    d.arc([px * 0.26, px * 0.30, px * 0.58, px * 0.70], 300, 60, fill=GREY, width=lw)
    d.arc([px * 0.18, px * 0.18, px * 0.74, px * 0.82], 305, 55, fill=GREY, width=lw)
    return im


def face(px=72):
    im, d = ring(px)
    d.ellipse([px * 0.33, px * 0.34, px * 0.41, px * 0.44], fill=GREY)
    d.ellipse([px * 0.59, px * 0.34, px * 0.67, px * 0.44], fill=GREY)
    d.arc([px * 0.28, px * 0.34, px * 0.72, px * 0.74], 20, 160, fill=GREY, width=max(2, px // 20))
    return im


def plus(px=72):
    im, d = ring(px)
    lw = max(2, px // 18)
    d.line([px * 0.5, px * 0.26, px * 0.5, px * 0.74], fill=GREY, width=lw)
    d.line([px * 0.26, px * 0.5, px * 0.74, px * 0.5], fill=GREY, width=lw)
    return im


def keys(d, box, colour):
    x0, y0, x1, y1 = box
    d.rounded_rectangle(box, radius=(y1 - y0) * 0.15, outline=colour, width=max(2, int((x1 - x0) / 22)))
    kw, kh = (x1 - x0) / 8, (y1 - y0) / 5
    for row in range(2):
        for col in range(5):
            x = x0 + kw * (1.0 + col * 1.25)
            y = y0 + kh * (1.0 + row * 1.3)
            d.rectangle([x, y, x + kw * 0.75, y + kh * 0.7], fill=colour)
    d.rectangle([x0 + kw * 2, y0 + kh * 3.6, x1 - kw * 2, y0 + kh * 4.2], fill=colour)


def keyboard_round(px=72):
    im, d = ring(px)
    keys(d, (px * 0.22, px * 0.32, px * 0.78, px * 0.68), GREY)
    return im


def keyboard_switch(up, px=100):
    im, d = canvas(px)
    keys(d, (px * 0.24, px * 0.26, px * 0.76, px * 0.60), GREY)
    lw = max(2, px // 25)
    y = px * 0.74
    if up:
        d.line([px * 0.42, y + px * 0.05, px * 0.5, y - px * 0.03, px * 0.58, y + px * 0.05], fill=GREY, width=lw)
    else:
        d.line([px * 0.42, y - px * 0.03, px * 0.5, y + px * 0.05, px * 0.58, y - px * 0.03], fill=GREY, width=lw)
    return im


def menu_mark(px=28):
    im, d = canvas(px)
    for i in range(3):
        y = px * (0.28 + 0.22 * i)
        d.rectangle([px * 0.18, y, px * 0.82, y + max(2, px // 10)], fill=GREY)
    return im


def tool_tile(colour, glyph, px=120):
    im, d = canvas(px)
    d.rounded_rectangle([3, 3, px - 4, px - 4], radius=px * 0.18, fill=W, outline=LIGHT, width=max(2, px // 40))
    glyph(d, px, colour)
    return im


def album(d, px, c):
    d.rounded_rectangle([px * 0.24, px * 0.28, px * 0.76, px * 0.72], radius=px * 0.04, outline=c, width=px // 24)
    d.polygon([(px * 0.30, px * 0.66), (px * 0.44, px * 0.46), (px * 0.54, px * 0.58), (px * 0.60, px * 0.50),
               (px * 0.70, px * 0.66)], fill=c)
    d.ellipse([px * 0.58, px * 0.34, px * 0.66, px * 0.42], fill=c)


def camera(d, px, c):
    d.rounded_rectangle([px * 0.22, px * 0.34, px * 0.78, px * 0.72], radius=px * 0.06, fill=c)
    d.rectangle([px * 0.40, px * 0.28, px * 0.60, px * 0.36], fill=c)
    d.ellipse([px * 0.38, px * 0.40, px * 0.62, px * 0.64], fill=W)
    d.ellipse([px * 0.43, px * 0.45, px * 0.57, px * 0.59], fill=c)


def location(d, px, c):
    d.ellipse([px * 0.32, px * 0.22, px * 0.68, px * 0.58], fill=c)
    d.polygon([(px * 0.34, px * 0.46), (px * 0.5, px * 0.80), (px * 0.66, px * 0.46)], fill=c)
    d.ellipse([px * 0.43, px * 0.33, px * 0.57, px * 0.47], fill=W)


def video(d, px, c):
    d.rounded_rectangle([px * 0.20, px * 0.34, px * 0.62, px * 0.66], radius=px * 0.05, fill=c)
    d.polygon([(px * 0.64, px * 0.50), (px * 0.80, px * 0.36), (px * 0.80, px * 0.64)], fill=c)


def record_level(level, px=100):
    """The white microphone, and level - 1 bars beside it (01: none, 07: six)."""
    im, d = canvas(px)
    lw = max(2, px // 25)
    d.rounded_rectangle([px * 0.22, px * 0.14, px * 0.42, px * 0.56], radius=px * 0.1, fill=W)
    d.arc([px * 0.14, px * 0.30, px * 0.50, px * 0.66], 0, 180, fill=W, width=lw)
    d.line([px * 0.32, px * 0.66, px * 0.32, px * 0.80], fill=W, width=lw)
    d.line([px * 0.20, px * 0.80, px * 0.44, px * 0.80], fill=W, width=lw)
    for i in range(level - 1):
        y = px * (0.74 - 0.1 * i)
        d.rectangle([px * 0.56, y, px * (0.62 + 0.05 * i), y + px * 0.05], fill=W)
    return im


def kefu_menu(px=48):
    im, d = canvas(px)
    for i in range(3):
        y = px * (0.24 + 0.24 * i)
        d.rounded_rectangle([px * 0.14, y, px * 0.86, y + px * 0.08], radius=px * 0.04, fill=(60, 60, 66))
    return im


def kefu_phone(px=48):
    im, d = canvas(px)
    c = (60, 60, 66)
    d.arc([px * 0.14, px * 0.14, px * 0.86, px * 0.86], 100, 170, fill=c, width=px // 6)
    d.rounded_rectangle([px * 0.10, px * 0.16, px * 0.34, px * 0.36], radius=px * 0.06, fill=c)
    d.rounded_rectangle([px * 0.64, px * 0.66, px * 0.86, px * 0.90], radius=px * 0.06, fill=c)
    d.arc([px * 0.14, px * 0.14, px * 0.86, px * 0.86], 100, 170, fill=c, width=px // 6)
    d.line([px * 0.22, px * 0.36, px * 0.30, px * 0.58, px * 0.44, px * 0.72, px * 0.66, px * 0.80], fill=c, width=px // 8)
    return im


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--out", default=os.path.join(here, "..", "resources", "JQIMSDKAssets.bundle"))
    out = p.parse_args().out
    os.makedirs(out, exist_ok=True)

    def save(im, name):
        im.save(os.path.join(out, name + "@2x.png"))

    save(voice(), "im_icon_voice")
    save(face(), "im_icon_face_normal")
    save(plus(), "im_but_tool")
    save(keyboard_round(), "im_icon_keyboard_nor")
    save(keyboard_switch(False), "im_but_keyboardDown")
    save(keyboard_switch(True), "im_but_keyboardUp")
    save(menu_mark(), "im_Mode_textmenuicon")
    save(tool_tile(ORANGE, album), "im_tool_album")
    save(tool_tile(BLUE, camera), "im_tool_camera")
    save(tool_tile(GREEN, location), "im_tool_location")
    save(tool_tile(PURPLE, video), "im_tool_video")
    for level in range(1, 8):
        save(record_level(level), "im_record_animate_%02d" % level)
    save(kefu_menu(), "kefu_menu")
    save(kefu_phone(), "kefu_phone")


if __name__ == "__main__":
    main()
