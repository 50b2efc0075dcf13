#!/usr/bin/env python3
"""Draws the account-opening loading animation's 17 frames (resources/image/gif1.png to
gif17.png, 60 x 60 pixels for the 30-point view): twelve white dots on a ring, the bright
one moving round a step a frame and its tail fading. Plain shapes only, so the frames come
out the same on every machine.

    python3 tools/make-loading-images.py [resources]
"""
import math
import os
import sys

from plainshapes import circle, png

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
SIZE, FRAMES, DOTS, SAMPLES = 60, 17, 12, 3


def frame(n):
    head = n * DOTS / FRAMES
    dots = []
    for i in range(DOTS):
        a = 2 * math.pi * i / DOTS - math.pi / 2
        behind = (head - i) % DOTS
        alpha = max(0.2, 1.0 - behind / 6.0)
        dots.append((circle(30 + 21 * math.cos(a), 30 + 21 * math.sin(a), 4.2), alpha))
    pixels = []
    for py in range(SIZE):
        for px in range(SIZE):
            acc = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES
                    for shape, alpha in dots:
                        if shape(x, y):
                            acc += alpha
                            break
            pixels.append((255, 255, 255, int(round(255 * acc / (SAMPLES * SAMPLES)))))
    return pixels


for n in range(FRAMES):
    png(os.path.join(ROOT, "image", "gif%d.png" % (n + 1)), SIZE, SIZE, frame(n))
