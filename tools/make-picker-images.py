#!/usr/bin/env python3
"""Draws the chat photo picker's pictures: the tick boxes of the grid and the preview
(resources/JQIMSDKAssets.bundle/photo_checked@2x.png and photo_unchecked@2x.png, 25 x 25
points) and the demo photo library that the desktop's folder library starts from
(resources/DemoPhotos/<album>/<n>.png: landscapes of plain shapes, one portrait and one
wide picture among them). Plain shapes only, so the pictures come out the same on every
machine; run it again after changing a shape.

    python3 tools/make-picker-images.py [resources]
"""
import os
import sys

from plainshapes import circle, line, polygon, polyline, render, ring

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")


def draw(path, w, h, layers, background=None, samples=3):
    render(path, w, h, layers, background, samples)


def tick_boxes():
    out = os.path.join(ROOT, "JQIMSDKAssets.bundle")
    s = 50
    # Unticked: a white ring round a dim disc, readable on any photo.
    draw(os.path.join(out, "photo_unchecked@2x.png"), s, s,
         [(circle(25, 25, 21), (0, 0, 0, 70)), (ring(25, 25, 21, 3), (255, 255, 255, 255))], samples=4)
    # Ticked: the picker's blue disc with a white tick and rim.
    draw(os.path.join(out, "photo_checked@2x.png"), s, s,
         [(circle(25, 25, 22.5), (255, 255, 255, 255)), (circle(25, 25, 20.5), (59, 163, 237, 255)),
          (polyline([(15, 25.5), (22, 32.5), (35, 18)], 4.5), (255, 255, 255, 255))], samples=4)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


def landscape(path, w, h, sky_top, sky_bottom, sun, hills, water=None):
    """sun: (x, y, r, rgb) in fractions of the picture; hills: [(points in fractions, rgb)]."""
    def sky(x, y):
        return mix(sky_top, sky_bottom, y / h)
    layers = []
    sx, sy, sr, scol = sun
    layers.append((circle(sx * w, sy * h, sr * min(w, h)), scol + (255,)))
    for pts, col in hills:
        layers.append((polygon([(x * w, y * h) for x, y in pts]), col + (255,)))
    if water:
        top, col = water
        layers.append((lambda x, y, t=top: y >= t * h, col + (255,)))
        layers.append((line(0.2 * w, (top + 0.06) * h, 0.45 * w, (top + 0.06) * h, 2), (255, 255, 255, 140)))
    draw(path, w, h, layers, sky, samples=1)


def demo_library():
    base = os.path.join(ROOT, "DemoPhotos")
    roll = os.path.join(base, "相机胶卷")
    landscape(os.path.join(roll, "01.png"), 320, 240, (110, 170, 230), (220, 235, 250), (0.78, 0.22, 0.09, (255, 214, 90)),
              [([(0, 0.75), (0.3, 0.45), (0.55, 0.7), (0.8, 0.4), (1, 0.62), (1, 1), (0, 1)], (70, 140, 90)),
               ([(0, 0.9), (0.5, 0.72), (1, 0.88), (1, 1), (0, 1)], (40, 105, 60))])
    landscape(os.path.join(roll, "02.png"), 320, 240, (250, 140, 90), (255, 220, 160), (0.3, 0.55, 0.12, (255, 240, 200)),
              [([(0, 0.68), (0.25, 0.55), (0.6, 0.66), (1, 0.5), (1, 1), (0, 1)], (120, 70, 90))],
              water=(0.74, (70, 90, 140)))
    landscape(os.path.join(roll, "03.png"), 240, 320, (30, 40, 90), (90, 110, 170), (0.7, 0.18, 0.08, (240, 240, 220)),
              [([(0, 0.7), (0.5, 0.35), (1, 0.7), (1, 1), (0, 1)], (60, 70, 110)),
               ([(0.35, 0.5), (0.5, 0.35), (0.65, 0.5)], (235, 240, 250))])
    landscape(os.path.join(roll, "04.png"), 320, 240, (150, 200, 240), (240, 248, 255), (0.15, 0.2, 0.07, (255, 230, 120)),
              [([(0, 0.6), (1, 0.55), (1, 1), (0, 1)], (225, 205, 150))], water=(0.8, (60, 150, 200)))
    landscape(os.path.join(roll, "05.png"), 320, 240, (60, 120, 200), (170, 210, 240), (0.5, 0.3, 0.1, (255, 200, 80)),
              [([(0, 0.8), (0.2, 0.5), (0.4, 0.78), (0.6, 0.42), (0.85, 0.75), (1, 0.6), (1, 1), (0, 1)], (90, 100, 120)),
               ([(0.52, 0.5), (0.6, 0.42), (0.68, 0.5)], (250, 250, 255))])
    landscape(os.path.join(roll, "06.png"), 400, 150, (200, 90, 110), (250, 190, 140), (0.62, 0.6, 0.2, (255, 235, 170)),
              [([(0, 0.75), (1, 0.7), (1, 1), (0, 1)], (60, 40, 70))])
    shots = os.path.join(base, "截屏")
    landscape(os.path.join(shots, "01.png"), 240, 320, (245, 245, 245), (225, 230, 240), (0.5, 0.3, 0.16, (230, 57, 60)),
              [([(0.1, 0.6), (0.9, 0.6), (0.9, 0.66), (0.1, 0.66)], (190, 195, 205)),
               ([(0.1, 0.72), (0.7, 0.72), (0.7, 0.78), (0.1, 0.78)], (190, 195, 205))])


if __name__ == "__main__":
    tick_boxes()
    demo_library()
