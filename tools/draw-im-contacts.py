#!/usr/bin/env python3
"""Draws the pictures of the messaging contacts screens and the stand-alone main screen:

  JQIMSDKAssets.bundle/im_icon_open@2x.png, im_icon_superposition@2x.png
                          a friend group's header arrow, open (pointing down) and closed (right)
  JQIMSDKAssets.bundle/im_icon_add@2x.png   "添加分组": a plus in a circle
  JQIMSDKAssets.bundle/im_icon_jia@2x.png   the friend list's "+" bar button (white)
  JQIMSDKAssets.bundle/im_icon_{converse,friend}_{select,unselect}@2x.png, im_icon_set_select@2x.png
                          the main screen's tab pictures (blue selected, grey not; the settings
                          tab has one picture for both states)
  image/im_icon_computer@2x.png, image/im_icon_phone@2x.png   an online friend's device

The output is checked in; run this again after changing it (needs Debian's python3-pil):
  /usr/bin/python3 tools/draw-im-contacts.py [--out RESOURCES]
"""
import argparse
import os

from PIL import Image, ImageDraw

BLUE = (38, 123, 224)
GREY = (150, 150, 156)
WHITE = (255, 255, 255)


def canvas(px):
    im = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def arrow(down, px=40):
    im, d = canvas(px)
    if down:
        pts = [(px * 0.25, px * 0.38), (px * 0.75, px * 0.38), (px * 0.5, px * 0.66)]
    else:
        pts = [(px * 0.38, px * 0.25), (px * 0.38, px * 0.75), (px * 0.66, px * 0.5)]
    d.polygon(pts, fill=GREY)
    return im


def plus(px, colour, ring):
    im, d = canvas(px)
    w = max(2, px // 14)
    if ring:
        d.ellipse([px * 0.2, px * 0.2, px * 0.8, px * 0.8], outline=colour, width=w)
        a, b = px * 0.35, px * 0.65
    else:
        a, b = px * 0.2, px * 0.8
    d.rectangle([a, px / 2 - w / 2, b, px / 2 + w / 2], fill=colour)
    d.rectangle([px / 2 - w / 2, a, px / 2 + w / 2, b], fill=colour)
    return im


def converse(colour, px=50):
    im, d = canvas(px)
    d.rounded_rectangle([px * 0.12, px * 0.16, px * 0.88, px * 0.70], radius=px * 0.14, fill=colour)
    d.polygon([(px * 0.28, px * 0.66), (px * 0.22, px * 0.86), (px * 0.46, px * 0.68)], fill=colour)
    for x in (0.32, 0.5, 0.68):
        d.ellipse([px * (x - 0.05), px * 0.38, px * (x + 0.05), px * 0.48], fill=WHITE)
    return im


def friend(colour, px=50):
    im, d = canvas(px)
    d.ellipse([px * 0.32, px * 0.10, px * 0.68, px * 0.46], fill=colour)
    d.chord([px * 0.14, px * 0.52, px * 0.86, px * 1.24], 180, 360, fill=colour)
    return im


def gear(colour, px=50):
    im, d = canvas(px)
    c = px / 2
    import math
    pts = []
    for i in range(16):
        r = px * (0.42 if i % 2 == 0 else 0.32)
        a = math.pi * 2 * i / 16
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    d.polygon(pts, fill=colour)
    d.ellipse([c - px * 0.12, c - px * 0.12, c + px * 0.12, c + px * 0.12], fill=(0, 0, 0, 0))
    return im


def computer(px=40):
    im, d = canvas(px)
    d.rounded_rectangle([px * 0.1, px * 0.16, px * 0.9, px * 0.68], radius=px * 0.06, fill=BLUE)
    d.rectangle([px * 0.17, px * 0.23, px * 0.83, px * 0.61], fill=WHITE)
    d.rectangle([px * 0.44, px * 0.68, px * 0.56, px * 0.80], fill=BLUE)
    d.rectangle([px * 0.28, px * 0.80, px * 0.72, px * 0.86], fill=BLUE)
    return im


def phone(px=40):
    im, d = canvas(px)
    d.rounded_rectangle([px * 0.28, px * 0.08, px * 0.72, px * 0.92], radius=px * 0.08, fill=BLUE)
    d.rectangle([px * 0.33, px * 0.18, px * 0.67, px * 0.76], fill=WHITE)
    d.ellipse([px * 0.46, px * 0.80, px * 0.54, px * 0.88], fill=WHITE)
    return im


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--out", default=os.path.join(here, "..", "resources"))
    out = p.parse_args().out
    bundle = os.path.join(out, "JQIMSDKAssets.bundle")
    image = os.path.join(out, "image")
    pictures = {
        (bundle, "im_icon_open"): arrow(True),
        (bundle, "im_icon_superposition"): arrow(False),
        (bundle, "im_icon_add"): plus(88, BLUE, True),
        (bundle, "im_icon_jia"): plus(44, WHITE, False),
        (bundle, "im_icon_converse_select"): converse(BLUE),
        (bundle, "im_icon_converse_unselect"): converse(GREY),
        (bundle, "im_icon_friend_select"): friend(BLUE),
        (bundle, "im_icon_friend_unselect"): friend(GREY),
        (bundle, "im_icon_set_select"): gear(BLUE),
        (image, "im_icon_computer"): computer(),
        (image, "im_icon_phone"): phone(),
    }
    for (folder, name), im in pictures.items():
        im.save(os.path.join(folder, name + "@2x.png"), optimize=True)


if __name__ == "__main__":
    main()
