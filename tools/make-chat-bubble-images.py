#!/usr/bin/env python3
"""Draws the pictures of the chat bubbles for pictures, voice, places, files, score cards and
service articles:

  JQIMSDKAssets.bundle/im_icon_imageDefault@2x.png   a picture still loading (60 x 60 points)
  JQIMSDKAssets.bundle/im_voice_p1..p3@2x.png        the sent voice's speaker, one to three waves
  JQIMSDKAssets.bundle/im_voice_p4..p6@2x.png        the received voice's speaker, the same
  JQIMSDKAssets.bundle/im_bg_location@2x.png         the place bubble's map (188 x 110 points)
  JQIMSDKAssets.bundle/im_icon_file@2x.png           a document (40 x 40 points)
  JQIMSDKAssets.bundle/im_icon_arrow_right@2x.png    the article card's "read on" arrow
  image/score_img@2x.png, image/score_img1@2x.png    a score card's empty and full star
  image/default_imgbackground@2x.png                 an article picture still loading

Plain shapes only (tools/plainshapes.py), so the pictures come out the same on every machine;
run it again after changing a shape:

    python3 tools/make-chat-bubble-images.py [resources]
"""
import math
import os
import sys

from plainshapes import circle, line, polygon, polyline, render, ring

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
ASSETS = os.path.join(ROOT, "JQIMSDKAssets.bundle")
IMAGES = os.path.join(ROOT, "image")


def draw(path, w, h, layers, background=None, samples=3):
    render(path, w, h, layers, background, samples)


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


def arc(cx, cy, r, width, start, end):
    """A ring's part between two angles (degrees, 0 to the right, counter-clockwise)."""
    band = ring(cx, cy, r, width)

    def inside(x, y):
        if not band(x, y):
            return False
        a = math.degrees(math.atan2(cy - y, x - cx))
        return start <= a <= end
    return inside


def mirrored(shape, w):
    return lambda x, y: shape(w - x, y)


def picture_placeholder():
    s = 120
    grey, dark = (226, 228, 232, 255), (176, 180, 188, 255)
    draw(os.path.join(ASSETS, "im_icon_imageDefault@2x.png"), s, s, [
        (rounded(14, 24, 106, 96, 10), grey),
        (rounded(20, 30, 100, 90, 6), (245, 246, 248, 255)),
        (circle(44, 50, 8), dark),
        (polygon([(24, 86), (52, 60), (66, 74), (80, 56), (96, 86)]), dark),
    ])


def speaker(waves, colour, facing_left):
    """The voice bubble's speaker: a dot and up to three waves opening to the right (or left)."""
    s = 40
    layers = [(circle(10, 20, 3.6), colour)]
    for i in range(waves):
        layers.append((arc(10, 20, 9 + i * 7, 3.2, -48, 48), colour))
    if facing_left:
        layers = [(mirrored(shape, s), c) for shape, c in layers]
    return layers


def voices():
    sent, received = (255, 255, 255, 255), (96, 100, 108, 255)
    for i in range(3):
        draw(os.path.join(ASSETS, "im_voice_p%d@2x.png" % (i + 1)), 40, 40, speaker(i + 1, sent, True), samples=4)
        draw(os.path.join(ASSETS, "im_voice_p%d@2x.png" % (i + 4)), 40, 40, speaker(i + 1, received, False), samples=4)


def location_map():
    w, h = 376, 220
    land, block, road, water, park = (236, 233, 224, 255), (222, 218, 206, 255), (255, 255, 255, 255), \
        (170, 206, 238, 255), (198, 226, 184, 255)
    layers = [
        (polygon([(0, 150), (90, 130), (170, 170), (260, 150), (376, 180), (376, 220), (0, 220)]), water),
        (rounded(30, 20, 120, 80, 6), park),
        (rounded(150, 24, 230, 64, 4), block),
        (rounded(250, 20, 350, 70, 4), block),
        (rounded(150, 86, 230, 120, 4), block),
        (rounded(260, 92, 340, 130, 4), block),
        (line(0, 100, 376, 90, 10), road),
        (line(138, 0, 138, 220, 9), road),
        (line(240, 0, 246, 150, 7), road),
        (line(0, 10, 376, 200, 6), road),
    ]
    # The pin at the middle: a red drop with a white dot, its point on the place.
    cx, top = 188, 52
    layers += [
        (circle(cx, top + 18, 17), (232, 62, 52, 255)),
        (polygon([(cx - 14, top + 28), (cx + 14, top + 28), (cx, top + 56)]), (232, 62, 52, 255)),
        (circle(cx, top + 18, 7), (255, 255, 255, 255)),
    ]
    draw(os.path.join(ASSETS, "im_bg_location@2x.png"), w, h, layers, land, samples=2)


def file_icon():
    s = 80
    paper, fold, ink = (255, 255, 255, 255), (208, 220, 236, 255), (90, 140, 210, 255)
    draw(os.path.join(ASSETS, "im_icon_file@2x.png"), s, s, [
        (polygon([(14, 4), (52, 4), (68, 20), (68, 76), (14, 76)]), (120, 160, 220, 255)),
        (polygon([(17, 7), (50, 7), (65, 22), (65, 73), (17, 73)]), paper),
        (polygon([(50, 7), (50, 22), (65, 22)]), fold),
        (rect(24, 32, 58, 36), ink),
        (rect(24, 44, 58, 48), ink),
        (rect(24, 56, 46, 60), ink),
    ], samples=4)


def arrow():
    draw(os.path.join(ASSETS, "im_icon_arrow_right@2x.png"), 40, 40,
         [(polyline([(15, 10), (26, 20), (15, 30)], 3.5), (170, 170, 176, 255))], samples=4)


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def stars():
    s = 60
    outer, inner = star(30, 32, 27, 11), star(30, 32, 22, 8.5)
    draw(os.path.join(IMAGES, "score_img@2x.png"), s, s,
         [(outer, (200, 202, 208, 255)), (inner, (250, 250, 252, 255))], samples=4)
    draw(os.path.join(IMAGES, "score_img1@2x.png"), s, s,
         [(outer, (240, 150, 30, 255)), (inner, (255, 190, 50, 255))], samples=4)


def article_placeholder():
    w, h = 200, 120
    dark = (196, 199, 206, 255)
    draw(os.path.join(IMAGES, "default_imgbackground@2x.png"), w, h, [
        (circle(80, 46, 10), dark),
        (polygon([(60, 86), (90, 58), (104, 72), (122, 50), (142, 86)]), dark),
    ], (232, 234, 238, 255), samples=2)


if __name__ == "__main__":
    picture_placeholder()
    voices()
    location_map()
    file_icon()
    arrow()
    stars()
    article_placeholder()
