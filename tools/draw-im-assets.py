#!/usr/bin/env python3
"""Draws the messaging screens' pictures and writes the emoji tables into the messaging
resource bundle (resources/JQIMSDKAssets.bundle):

  im_icon_*@2x.png        the head placeholder and the entry-row icons the style classes name
  im_icon_nomsg@2x.png    the message centre's empty view (an empty speech bubble)
  ../image/gupiaoyujing@2x.png   the message centre's price-alert row (a rising line on orange)
  im_emotion_delete@2x.png, im_icon_voice_record@2x.png   the emoji panel's delete key, the voice key
  1.gif .. 20.gif         the emoji, small animated pictures (a blink or a pulse)
  1@2x.png .. 20@2x.png   the same emoji at 46 pixels for the chat texts' 23-point pictures,
                          kept as GIF data under the ".png" names the emoticon loader asks for
  im_bg_chat_sendMsg@2x.png, im_bg_chat_reciveMsg@2x.png   the stretchable chat bubbles (own:
                          orange, tail right; received: white, tail left; _dark: the black skin's)
  im_icon_loading0..3@2x.png, im_icon_fail@2x.png, im_icon_playVideo@2x.png   the bubble's
                          sending frames, its failure mark and the video's play button
  im_icon_account@2x.png, im_icon_pwd@2x.png   the login form's field icons (a person, a lock)
  im_icon_grade@2x.png, im_icon_grade2@2x.png  the service score's stars (chosen, not chosen)
  ../image/btn_back@2x.png   the chat's back arrow (white, for the title bar)
  ../image/icon_checked@2x.png, ../image/icon_uncheck@2x.png   the application's tick boxes
  JQIMToolBar.plist       the input bar's tables: "emotion", "voice" and "tool", each with the
                          parallel arrays "keys" (names) and "values" (picture names; the tool
                          icons are drawn by tools/draw-im-inputbar.py)
  JQIMEmotion.json        {"emotion": {"[@emoji_<code>]": "<code>"}}: each token's picture file

The output is checked in; run this again after changing it (needs Debian's python3-pil):
  /usr/bin/python3 tools/draw-im-assets.py [--out DIR]
"""
import argparse
import json
import math
import os
import plistlib

from PIL import Image, ImageDraw

EMOJI = [
    # (name, kind)
    ("[微笑]", "smile"), ("[大笑]", "laugh"), ("[眨眼]", "wink"), ("[害羞]", "shy"),
    ("[惊讶]", "wow"), ("[难过]", "sad"), ("[大哭]", "cry"), ("[生气]", "angry"),
    ("[困]", "sleepy"), ("[酷]", "cool"), ("[亲亲]", "kiss"), ("[吐舌]", "tongue"),
    ("[疑问]", "ask"), ("[汗]", "sweat"), ("[晕]", "dizzy"), ("[再见]", "bye"),
    ("[爱心]", "heart"), ("[赞]", "thumb"), ("[鼓掌]", "clap"), ("[玫瑰]", "rose"),
]

YELLOW = (255, 204, 51)
RIM = (214, 150, 20)
INK = (80, 50, 20)
RED = (226, 60, 60)
GREY = (170, 170, 176)
BLUE = (66, 133, 244)


def face(d, s, kind, frame):
    """One face of side s; frame 1 closes the eyes (a blink) or moves a detail."""
    d.ellipse([s * 0.06, s * 0.06, s * 0.94, s * 0.94], fill=YELLOW, outline=RIM, width=max(1, s // 25))
    ey = s * 0.40
    lx, rx = s * 0.35, s * 0.65
    er = s * 0.06
    closed = frame == 1 and kind not in ("wow", "cool", "dizzy")

    def eye(x, shut=False):
        if shut:
            d.line([x - er, ey, x + er, ey], fill=INK, width=max(2, s // 20))
        else:
            d.ellipse([x - er, ey - er * 1.3, x + er, ey + er * 1.3], fill=INK)

    if kind == "cool":
        d.rounded_rectangle([s * 0.2, ey - s * 0.08, s * 0.8, ey + s * 0.08], radius=s * 0.05, fill=(30, 30, 30))
    elif kind == "dizzy":
        for x in (lx, rx):
            a0 = frame * 90
            d.arc([x - er * 1.6, ey - er * 1.6, x + er * 1.6, ey + er * 1.6], a0, a0 + 270, fill=INK, width=max(2, s // 25))
    elif kind == "sleepy":
        eye(lx, True)
        eye(rx, True)
    elif kind == "wink":
        eye(lx, closed)
        eye(rx, True)
    else:
        eye(lx, closed)
        eye(rx, closed)

    w = max(2, s // 18)
    box = [s * 0.30, s * 0.45, s * 0.70, s * 0.75]
    if kind in ("smile", "wink", "shy", "bye", "sweat"):
        d.arc(box, 20, 160, fill=INK, width=w)
    elif kind == "laugh":
        d.chord([s * 0.28, s * 0.52, s * 0.72, s * 0.80], 0, 180, fill=(150, 40, 40))
    elif kind == "wow":
        r = s * (0.08 if frame == 0 else 0.1)
        d.ellipse([s * 0.5 - r, s * 0.66 - r, s * 0.5 + r, s * 0.66 + r], fill=(150, 40, 40))
    elif kind in ("sad", "cry"):
        d.arc([s * 0.32, s * 0.62, s * 0.68, s * 0.86], 200, 340, fill=INK, width=w)
    elif kind == "angry":
        d.line([s * 0.36, s * 0.72, s * 0.64, s * 0.72], fill=INK, width=w)
        d.line([lx - er * 1.5, ey - er * 2.5, lx + er * 1.2, ey - er * 1.2], fill=INK, width=w)
        d.line([rx + er * 1.5, ey - er * 2.5, rx - er * 1.2, ey - er * 1.2], fill=INK, width=w)
    elif kind == "sleepy":
        d.ellipse([s * 0.45, s * 0.64, s * 0.55, s * 0.74], outline=INK, width=w)
        z = s * (0.12 + 0.04 * frame)
        d.text((s * 0.72, s * 0.08 + z * 0.3), "z", fill=BLUE)
    elif kind == "cool":
        d.arc(box, 20, 160, fill=INK, width=w)
    elif kind == "kiss":
        d.ellipse([s * 0.44, s * 0.62, s * 0.56, s * 0.74], fill=RED)
    elif kind == "tongue":
        d.arc(box, 20, 160, fill=INK, width=w)
        d.ellipse([s * 0.45, s * 0.66, s * 0.58, s * 0.82 + frame * s * 0.03], fill=(235, 90, 110))
    elif kind == "ask":
        d.line([s * 0.38, s * 0.70, s * 0.62, s * 0.68], fill=INK, width=w)
        d.text((s * 0.74, s * 0.05), "?", fill=BLUE)
    elif kind == "dizzy":
        d.ellipse([s * 0.44, s * 0.64, s * 0.56, s * 0.76], outline=INK, width=w)
    if kind in ("shy",):
        for x in (s * 0.25, s * 0.75):
            d.ellipse([x - s * 0.08, s * 0.52, x + s * 0.08, s * 0.62], fill=(245, 140, 140))
    if kind == "cry":
        y = s * (0.5 + 0.08 * frame)
        for x in (lx, rx):
            d.ellipse([x - er, y, x + er, y + er * 2.4], fill=(90, 170, 250))
    if kind == "sweat":
        y = s * (0.12 + 0.06 * frame)
        d.ellipse([s * 0.72, y, s * 0.84, y + s * 0.16], fill=(90, 170, 250))
    if kind == "bye":
        x = s * (0.80 + 0.04 * (1 if frame else -1))
        d.rounded_rectangle([x - s * 0.07, s * 0.45, x + s * 0.07, s * 0.70], radius=s * 0.05, fill=YELLOW, outline=RIM)


def heart(d, s, frame):
    k = 1.0 if frame == 0 else 0.86
    c, r = s / 2, s * 0.22 * k
    d.ellipse([c - 2 * r, c - 1.6 * r, c, c + 0.4 * r], fill=RED)
    d.ellipse([c, c - 1.6 * r, c + 2 * r, c + 0.4 * r], fill=RED)
    d.polygon([(c - 1.95 * r, c - 0.35 * r), (c + 1.95 * r, c - 0.35 * r), (c, c + 2.1 * r)], fill=RED)


def thumb(d, s, frame):
    dy = -s * 0.04 * frame
    d.rounded_rectangle([s * 0.18, s * 0.46 + dy, s * 0.34, s * 0.86 + dy], radius=s * 0.04, fill=BLUE)
    d.rounded_rectangle([s * 0.38, s * 0.42 + dy, s * 0.80, s * 0.86 + dy], radius=s * 0.1, fill=YELLOW, outline=RIM)
    d.rounded_rectangle([s * 0.44, s * 0.12 + dy, s * 0.62, s * 0.50 + dy], radius=s * 0.08, fill=YELLOW, outline=RIM)


def clap(d, s, frame):
    gap = s * (0.06 if frame == 0 else 0.0)
    for sign in (-1, 1):
        x = s / 2 + sign * (s * 0.14 + gap)
        d.rounded_rectangle([x - s * 0.14, s * 0.22, x + s * 0.14, s * 0.80], radius=s * 0.1, fill=YELLOW, outline=RIM)
    if frame == 1:
        for a in range(0, 360, 60):
            x1, y1 = s / 2 + math.cos(math.radians(a)) * s * 0.40, s * 0.16 + math.sin(math.radians(a)) * s * 0.08
            d.point((x1, y1), fill=RED)


def rose(d, s, frame):
    d.line([s * 0.5, s * 0.50, s * 0.5, s * 0.92], fill=(60, 150, 60), width=max(2, s // 16))
    d.ellipse([s * 0.5, s * 0.64, s * 0.72, s * 0.74], fill=(60, 150, 60))
    r = s * (0.22 if frame == 0 else 0.24)
    d.ellipse([s * 0.5 - r, s * 0.34 - r, s * 0.5 + r, s * 0.34 + r], fill=RED)
    d.arc([s * 0.5 - r * 0.6, s * 0.34 - r * 0.6, s * 0.5 + r * 0.6, s * 0.34 + r * 0.6], 0, 270, fill=(150, 20, 40), width=2)


def emoji_frames(kind, s=50):
    frames = []
    for frame in (0, 1):
        im = Image.new("RGBA", (s, s), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        {"heart": heart, "thumb": thumb, "clap": clap, "rose": rose}.get(kind, lambda d, s, f: face(d, s, kind, f))(d, s, frame)
        frames.append(im)
    return frames


def save_gif(frames, path):
    # Transparent GIF with one palette for all frames: the clear pixels take a key colour no
    # picture uses, whose palette index becomes the transparent one.
    key = (255, 0, 255)
    flats = []
    for im in frames:
        flat = Image.new("RGB", im.size, key)
        flat.paste(im.convert("RGB"), mask=im.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
        flats.append(flat)
    strip = Image.new("RGB", (sum(f.width for f in flats), flats[0].height))
    x = 0
    for f in flats:
        strip.paste(f, (x, 0))
        x += f.width
    shared = strip.quantize(colors=64, method=Image.Quantize.MEDIANCUT)
    palette = shared.getpalette()[:64 * 3]
    colours = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
    index = min(range(len(colours)), key=lambda i: sum((a - b) ** 2 for a, b in zip(colours[i], key)))
    out = [f.quantize(palette=shared, dither=Image.Dither.NONE) for f in flats]
    out[0].save(path, format="GIF", save_all=True, append_images=out[1:], duration=[1600, 220], loop=0,
                transparency=index, disposal=2, optimize=False)


def bubble(own, w=40, h=36, scale=2, dark=False):
    """A chat bubble of w x h points: a rounded body and a tail at the side of its sender
    near the top (within the 70 % the stretching keeps), drawn at scale; dark: a received
    bubble of the black skin."""
    W, H = w * scale, h * scale
    im = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    tail = 6 * scale
    fill = (255, 138, 61) if own else (46, 46, 46) if dark else (255, 255, 255)
    rim = (226, 110, 40) if own else (69, 69, 67) if dark else (212, 212, 216)
    body = [0, 0, W - tail - 1, H - 1] if own else [tail, 0, W - 1, H - 1]
    d.rounded_rectangle(body, radius=8 * scale, fill=fill, outline=rim, width=scale)
    ty = 12 * scale
    if own:
        pts = [(W - tail - 2 * scale, ty), (W - 1, ty + 4 * scale), (W - tail - 2 * scale, ty + 8 * scale)]
    else:
        pts = [(tail + 2 * scale, ty), (0, ty + 4 * scale), (tail + 2 * scale, ty + 8 * scale)]
    d.polygon(pts, fill=fill)
    d.line([pts[0], pts[1], pts[2]], fill=rim, width=scale)
    return im


def loading(step, px=60):
    """One of four frames of the sending mark: eight dots, the bright one moving on."""
    im, d = canvas(px)
    for i in range(8):
        a = math.pi * 2 * i / 8 - math.pi / 2
        x, y = px / 2 + math.cos(a) * px * 0.3, px / 2 + math.sin(a) * px * 0.3
        r = px * 0.06
        lit = (i - step * 2) % 8
        shade = 90 + lit * 20
        d.ellipse([x - r, y - r, x + r, y + r], fill=(shade, shade, shade, 255))
    return im


def fail_mark(px=60):
    im, d = canvas(px)
    d.ellipse([px * 0.2, px * 0.2, px * 0.8, px * 0.8], fill=(232, 60, 50))
    d.rectangle([px * 0.46, px * 0.3, px * 0.54, px * 0.56], fill=W)
    d.ellipse([px * 0.45, px * 0.62, px * 0.55, px * 0.72], fill=W)
    return im


def play_button(px=100):
    im, d = canvas(px)
    d.ellipse([2, 2, px - 3, px - 3], fill=(0, 0, 0, 90), outline=W, width=max(2, px // 25))
    d.polygon([(px * 0.40, px * 0.30), (px * 0.72, px * 0.50), (px * 0.40, px * 0.70)], fill=W)
    return im


def tick_box(checked, px=44):
    im, d = canvas(px)
    if checked:
        d.ellipse([1, 1, px - 2, px - 2], fill=(232, 72, 60))
        d.line([(px * 0.26, px * 0.52), (px * 0.44, px * 0.70), (px * 0.76, px * 0.34)], fill=W, width=max(3, px // 10))
    else:
        d.ellipse([1, 1, px - 2, px - 2], fill=(255, 255, 255), outline=(180, 180, 186), width=max(2, px // 20))
    return im


def canvas(px):
    im = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def head(px=90):
    im, d = canvas(px)
    d.ellipse([0, 0, px - 1, px - 1], fill=(208, 212, 218))
    d.ellipse([px * 0.33, px * 0.18, px * 0.67, px * 0.52], fill=(255, 255, 255))
    d.chord([px * 0.16, px * 0.56, px * 0.84, px * 1.20], 180, 360, fill=(255, 255, 255))
    mask = Image.new("L", (px, px), 0)
    ImageDraw.Draw(mask).ellipse([0, 0, px - 1, px - 1], fill=255)
    im.putalpha(mask)
    return im


def tile(colour, draw, px=80):
    im, d = canvas(px)
    d.rounded_rectangle([0, 0, px - 1, px - 1], radius=px * 0.2, fill=colour)
    draw(d, px)
    return im


W = (255, 255, 255)


def people(d, px, plus=False):
    d.ellipse([px * 0.22, px * 0.20, px * 0.46, px * 0.44], fill=W)
    d.chord([px * 0.12, px * 0.48, px * 0.56, px * 0.92], 180, 360, fill=W)
    d.ellipse([px * 0.52, px * 0.26, px * 0.72, px * 0.46], fill=W)
    d.chord([px * 0.46, px * 0.52, px * 0.84, px * 0.90], 180, 360, fill=W)
    if plus:
        d.rectangle([px * 0.70, px * 0.58, px * 0.76, px * 0.84], fill=(255, 220, 120))
        d.rectangle([px * 0.60, px * 0.68, px * 0.86, px * 0.74], fill=(255, 220, 120))


def bubbles(d, px):
    d.rounded_rectangle([px * 0.16, px * 0.20, px * 0.62, px * 0.52], radius=px * 0.1, fill=W)
    d.polygon([(px * 0.26, px * 0.50), (px * 0.22, px * 0.62), (px * 0.36, px * 0.50)], fill=W)
    d.rounded_rectangle([px * 0.40, px * 0.44, px * 0.84, px * 0.74], radius=px * 0.1, fill=(255, 255, 255, 210))
    d.polygon([(px * 0.72, px * 0.72), (px * 0.78, px * 0.84), (px * 0.64, px * 0.72)], fill=(255, 255, 255, 210))


def envelope(d, px):
    d.rectangle([px * 0.18, px * 0.28, px * 0.82, px * 0.72], fill=W)
    d.line([px * 0.18, px * 0.28, px * 0.5, px * 0.54, px * 0.82, px * 0.28], fill=(240, 140, 60), width=max(2, px // 20))


def book(d, px):
    d.rounded_rectangle([px * 0.24, px * 0.16, px * 0.76, px * 0.84], radius=px * 0.05, fill=W)
    d.ellipse([px * 0.40, px * 0.30, px * 0.60, px * 0.50], fill=(90, 190, 120))
    d.chord([px * 0.32, px * 0.54, px * 0.68, px * 0.86], 180, 360, fill=(90, 190, 120))


def qr(d, px):
    u = px / 10
    for x0, y0 in ((2, 2), (6, 2), (2, 6)):
        d.rectangle([x0 * u, y0 * u, (x0 + 2) * u, (y0 + 2) * u], outline=W, width=max(2, px // 30))
        d.rectangle([(x0 + 0.7) * u, (y0 + 0.7) * u, (x0 + 1.3) * u, (y0 + 1.3) * u], fill=W)
    for x0, y0 in ((6, 6), (7.3, 7.3), (6, 7.6), (7.6, 6)):
        d.rectangle([x0 * u, y0 * u, (x0 + 0.7) * u, (y0 + 0.7) * u], fill=W)


def megaphone(d, px):
    d.polygon([(px * 0.22, px * 0.40), (px * 0.62, px * 0.22), (px * 0.62, px * 0.78), (px * 0.22, px * 0.60)], fill=W)
    d.rectangle([px * 0.28, px * 0.58, px * 0.38, px * 0.78], fill=W)
    d.arc([px * 0.58, px * 0.34, px * 0.82, px * 0.66], 300, 60, fill=W, width=max(2, px // 20))


def no_messages(px=120):
    im, d = canvas(px)
    grey = (200, 204, 210)
    d.rounded_rectangle([px * 0.08, px * 0.14, px * 0.92, px * 0.72], radius=px * 0.14, outline=grey, width=max(3, px // 24))
    d.polygon([(px * 0.30, px * 0.70), (px * 0.24, px * 0.88), (px * 0.46, px * 0.70)], fill=grey)
    for i in range(3):
        x = px * (0.32 + 0.18 * i)
        d.ellipse([x - px * 0.05, px * 0.38, x + px * 0.05, px * 0.48], fill=grey)
    return im


def rising_line(d, px):
    w = max(3, px // 14)
    d.line([px * 0.18, px * 0.70, px * 0.40, px * 0.48, px * 0.56, px * 0.60, px * 0.80, px * 0.30], fill=W, width=w)
    d.polygon([(px * 0.84, px * 0.24), (px * 0.68, px * 0.28), (px * 0.80, px * 0.40)], fill=W)
    d.rectangle([px * 0.18, px * 0.78, px * 0.82, px * 0.78 + w], fill=(255, 255, 255, 200))


def mic(px=120):
    im, d = canvas(px)
    d.ellipse([0, 0, px - 1, px - 1], fill=(246, 246, 248), outline=(200, 200, 206), width=max(2, px // 40))
    d.rounded_rectangle([px * 0.40, px * 0.20, px * 0.60, px * 0.58], radius=px * 0.1, fill=BLUE)
    d.arc([px * 0.32, px * 0.34, px * 0.68, px * 0.68], 0, 180, fill=BLUE, width=max(2, px // 25))
    d.line([px * 0.5, px * 0.68, px * 0.5, px * 0.80], fill=BLUE, width=max(2, px // 25))
    d.line([px * 0.38, px * 0.80, px * 0.62, px * 0.80], fill=BLUE, width=max(2, px // 25))
    return im


def backspace(px=60):
    im, d = canvas(px)
    d.polygon([(px * 0.08, px * 0.5), (px * 0.32, px * 0.22), (px * 0.92, px * 0.22), (px * 0.92, px * 0.78),
               (px * 0.32, px * 0.78)], outline=(110, 110, 116), fill=(255, 255, 255))
    d.line([px * 0.48, px * 0.38, px * 0.72, px * 0.62], fill=(110, 110, 116), width=max(2, px // 15))
    d.line([px * 0.72, px * 0.38, px * 0.48, px * 0.62], fill=(110, 110, 116), width=max(2, px // 15))
    return im


def star(chosen, px=80):
    im, d = canvas(px)
    c, r_out, r_in = px / 2, px * 0.46, px * 0.19
    points = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        points.append((c + r * math.cos(a), c - r * math.sin(a) + px * 0.03))
    if chosen:
        d.polygon(points, fill=(250, 170, 30), outline=(226, 140, 20))
    else:
        d.polygon(points, fill=(236, 236, 240), outline=(190, 190, 196))
    return im


def field_person(px=56):
    im, d = canvas(px)
    w = max(2, px // 14)
    d.ellipse([px * 0.32, px * 0.10, px * 0.68, px * 0.46], outline=GREY, width=w)
    d.arc([px * 0.14, px * 0.52, px * 0.86, px * 1.22], 180, 360, fill=GREY, width=w)
    return im


def field_lock(px=56):
    im, d = canvas(px)
    w = max(2, px // 14)
    d.arc([px * 0.30, px * 0.08, px * 0.70, px * 0.52], 180, 360, fill=GREY, width=w)
    d.line([px * 0.30 + w / 2, px * 0.30, px * 0.30 + w / 2, px * 0.44], fill=GREY, width=w)
    d.line([px * 0.70 - w / 2, px * 0.30, px * 0.70 - w / 2, px * 0.44], fill=GREY, width=w)
    d.rounded_rectangle([px * 0.18, px * 0.42, px * 0.82, px * 0.92], radius=px * 0.08, outline=GREY, width=w)
    d.ellipse([px * 0.44, px * 0.56, px * 0.56, px * 0.68], fill=GREY)
    d.line([px * 0.5, px * 0.64, px * 0.5, px * 0.80], fill=GREY, width=w)
    return im


def back_arrow(w=24, h=40):
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.line([(w * 0.80, h * 0.14), (w * 0.22, h * 0.5), (w * 0.80, h * 0.86)], fill=(255, 255, 255), width=max(3, w // 7),
           joint="curve")
    return im


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--out", default=os.path.join(here, "..", "resources", "JQIMSDKAssets.bundle"))
    out = p.parse_args().out
    os.makedirs(out, exist_ok=True)

    head().save(os.path.join(out, "im_icon_userDefault@2x.png"))
    icons = {
        "im_icon_request": ((240, 140, 60), envelope),
        "im_icon_room": ((66, 160, 230), bubbles),
        "im_icon_group": ((90, 190, 120), people),
        "im_icon_creategroup": ((90, 190, 120), lambda d, px: people(d, px, True)),
        "im_icon_contact": ((120, 110, 220), book),
        "im_icon_qrcode0": ((70, 80, 96), qr),
        "im_icon_sysmessage": ((232, 72, 60), megaphone),
    }
    for name, (colour, draw) in icons.items():
        tile(colour, draw).save(os.path.join(out, name + "@2x.png"))
    no_messages().save(os.path.join(out, "im_icon_nomsg@2x.png"))
    mic().save(os.path.join(out, "im_icon_voice_record@2x.png"))
    bubble(True).save(os.path.join(out, "im_bg_chat_sendMsg@2x.png"))
    bubble(False).save(os.path.join(out, "im_bg_chat_reciveMsg@2x.png"))
    bubble(False, dark=True).save(os.path.join(out, "im_bg_chat_reciveMsg_dark@2x.png"))
    for step in range(4):
        loading(step).save(os.path.join(out, "im_icon_loading%d@2x.png" % step))
    fail_mark().save(os.path.join(out, "im_icon_fail@2x.png"))
    play_button().save(os.path.join(out, "im_icon_playVideo@2x.png"))
    field_person().save(os.path.join(out, "im_icon_account@2x.png"))
    field_lock().save(os.path.join(out, "im_icon_pwd@2x.png"))
    star(True).save(os.path.join(out, "im_icon_grade@2x.png"))
    star(False).save(os.path.join(out, "im_icon_grade2@2x.png"))
    app_images = os.path.join(out, "..", "image")
    if os.path.isdir(app_images):
        tick_box(True).save(os.path.join(app_images, "icon_checked@2x.png"))
        tick_box(False).save(os.path.join(app_images, "icon_uncheck@2x.png"))
        tile((245, 154, 35), rising_line, 90).save(os.path.join(app_images, "gupiaoyujing@2x.png"))
        back_arrow().save(os.path.join(app_images, "btn_back@2x.png"))
    backspace().save(os.path.join(out, "im_emotion_delete@2x.png"))

    codes, names, table = [], [], {}
    for i, (name, kind) in enumerate(EMOJI, 1):
        code = "%d.gif" % i
        save_gif(emoji_frames(kind), os.path.join(out, code))
        save_gif(emoji_frames(kind, 46), os.path.join(out, "%d@2x.png" % i))
        codes.append(code)
        names.append(name)
        table["[@emoji_%s]" % code] = code

    toolbar = {
        "emotion": {"keys": names + ["delete"], "values": codes + ["im_emotion_delete"]},
        "voice": {"keys": ["按住 说话"], "values": ["im_icon_voice_record"]},
        # The more-tools panel acts by position: album, camera photo, location, camera video.
        "tool": {"keys": ["照片", "拍照", "位置", "视频"],
                 "values": ["im_tool_album", "im_tool_camera", "im_tool_location", "im_tool_video"]},
    }
    with open(os.path.join(out, "JQIMToolBar.plist"), "wb") as f:
        plistlib.dump(toolbar, f, fmt=plistlib.FMT_XML)
    with open(os.path.join(out, "JQIMEmotion.json"), "w", encoding="utf-8") as f:
        json.dump({"emotion": table}, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
