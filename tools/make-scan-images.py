#!/usr/bin/env python3
"""Draws the QR scanner's and the add-friend screen's pictures of the messaging bundle, in
plain shapes so they come out the same on every machine:
- im_bg_scan@2x.png (500 x 500, the 250-point scan frame): four green corner brackets on a
  clear ground with a faint green border between them;
- im_bg_scanLine@2x.png (500 x 4, the 2-point sweep line): green, fading out to both ends;
- im_icon_qrcode1@2x.png (60 x 60, the 30-point "my QR code" button): a small dark QR glyph.

    python3 tools/make-scan-images.py [resources]
"""
import os
import sys

from plainshapes import png, rect, render

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
BUNDLE = os.path.join(ROOT, "JQIMSDKAssets.bundle")
GREEN = (26, 188, 96)


def draw(path, w, h, layers, samples=3):
    render(path, w, h, layers, None, samples)


def scan_frame():
    s, arm, t = 500, 60, 10
    faint = GREEN + (110,)
    solid = GREEN + (255,)
    layers = [(rect(0, 0, s, 2), faint), (rect(0, s - 2, s, s), faint), (rect(0, 0, 2, s), faint),
              (rect(s - 2, 0, s, s), faint)]
    for x0, y0 in ((0, 0), (s - arm, 0), (0, s - arm), (s - arm, s - arm)):
        vx = x0 if x0 == 0 else s - t
        hy = y0 if y0 == 0 else s - t
        layers.append((rect(x0, hy, x0 + arm, hy + t), solid))
        layers.append((rect(vx, y0, vx + t, y0 + arm), solid))
    draw(os.path.join(BUNDLE, "im_bg_scan@2x.png"), s, s, layers, samples=1)


def scan_line():
    w, h = 500, 4
    pixels = []
    for y in range(h):
        for x in range(w):
            edge = min(x, w - 1 - x) / 80.0
            a = int(round(255 * min(1.0, edge) * (1.0 if y in (1, 2) else 0.5)))
            pixels.append(GREEN + (a,))
    path = os.path.join(BUNDLE, "im_bg_scanLine@2x.png")
    png(path, w, h, pixels)
    print(path, w, h)


def qr_glyph():
    dark = (70, 80, 96, 255)
    layers = []
    for x0, y0 in ((8, 8), (34, 8), (8, 34)):
        layers += [(rect(x0, y0, x0 + 18, y0 + 18, 2), dark), (rect(x0 + 4, y0 + 4, x0 + 14, y0 + 14), (255, 255, 255, 0)),
                   (rect(x0 + 6, y0 + 6, x0 + 12, y0 + 12), dark)]
    for x0, y0 in ((34, 34), (44, 34), (34, 44), (46, 46)):
        layers.append((rect(x0, y0, x0 + 6, y0 + 6), dark))
    draw(os.path.join(BUNDLE, "im_icon_qrcode1@2x.png"), 60, 60, layers)


if __name__ == "__main__":
    scan_frame()
    scan_line()
    qr_glyph()
