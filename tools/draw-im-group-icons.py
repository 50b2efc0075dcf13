#!/usr/bin/env python3
"""Draws the group screens' pictures into the messaging resource bundle
(resources/JQIMSDKAssets.bundle) and the application's main bundle (resources/):

  im_icon_add_member@2x.png      the member grid's add tile (a grey plus in a dashed square)
  im_icon_delete_member@2x.png   the member grid's remove tile (a grey minus in a dashed square)
  IM_blue_ic_group_1@2x.png      a member tile's placeholder head (a person on blue)
  ../im_icon_rigthArrow@2x.png   the "全部群成员" bar's arrow (a grey chevron)

The output is checked in; run this again after changing it (needs Debian's python3-pil):
  /usr/bin/python3 tools/draw-im-group-icons.py [--out DIR]
"""
import argparse
import os

from PIL import Image, ImageDraw

GREY = (170, 170, 176, 255)
BLUE = (66, 133, 244, 255)
WHITE = (255, 255, 255, 255)


def dashed_square(d, px):
    step, dash, w = px / 10, px / 18, max(2, px // 40)
    lo, hi = w, px - w - 1
    pos = lo
    while pos < hi:
        end = min(pos + dash, hi)
        for a, b in ((pos, end),):
            d.line([a, lo, b, lo], fill=GREY, width=w)
            d.line([a, hi, b, hi], fill=GREY, width=w)
            d.line([lo, a, lo, b], fill=GREY, width=w)
            d.line([hi, a, hi, b], fill=GREY, width=w)
        pos += step


def member_tile(plus, px=110):
    im = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    dashed_square(d, px)
    w = max(3, px // 22)
    c, arm = px / 2, px * 0.26
    d.line([c - arm, c, c + arm, c], fill=GREY, width=w)
    if plus:
        d.line([c, c - arm, c, c + arm], fill=GREY, width=w)
    return im


def group_head(px=110):
    im = Image.new("RGBA", (px, px), BLUE)
    d = ImageDraw.Draw(im)
    r = px * 0.17
    cx, cy = px / 2, px * 0.38
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=WHITE)
    d.pieslice([px * 0.2, px * 0.58, px * 0.8, px * 1.1], 180, 360, fill=WHITE)
    return im


def arrow(px=40):
    im = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    w = max(2, px // 12)
    d.line([px * 0.38, px * 0.22, px * 0.64, px * 0.5, px * 0.38, px * 0.78], fill=GREY, width=w, joint="curve")
    return im


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--out", default=os.path.join(here, "..", "resources", "JQIMSDKAssets.bundle"))
    out = p.parse_args().out
    member_tile(True).save(os.path.join(out, "im_icon_add_member@2x.png"))
    member_tile(False).save(os.path.join(out, "im_icon_delete_member@2x.png"))
    group_head().save(os.path.join(out, "IM_blue_ic_group_1@2x.png"))
    arrow().save(os.path.join(out, "..", "im_icon_rigthArrow@2x.png"))


if __name__ == "__main__":
    main()
