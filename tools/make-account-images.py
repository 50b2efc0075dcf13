#!/usr/bin/env python3
"""Draws the account list's picture of its message-switch row (resources/image/a.png, 60 x 60
pixels, shown in a 30-point square): a white bell on the messaging blue, in plain shapes so
it comes out the same on every machine.

    python3 tools/make-account-images.py [resources]
"""
import os
import sys

from plainshapes import circle, png, polygon, rect

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")


def draw(path, w, h, layers, samples=4):
    pixels = []
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x, y = px + (sx + 0.5) / samples, py + (sy + 0.5) / samples
                    col = None
                    for shape, rgba in layers:
                        if shape(x, y):
                            col = rgba
                    if col is None:
                        continue
                    for i in range(3):
                        acc[i] += col[i]
                    acc[3] += 1
            n = samples * samples
            if acc[3] <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(acc[3] / n * 255)),))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    png(path, w, h, pixels)
    print(path, w, h)


def bell():
    blue, white = (38, 123, 224, 255), (255, 255, 255, 255)
    body = polygon([(19, 40), (22, 34), (22, 25), (25, 18), (30, 15.5), (35, 18), (38, 25), (38, 34), (41, 40)])
    draw(os.path.join(ROOT, "image", "a.png"), 60, 60,
         [(rect(0, 0, 60, 60, 12), blue), (body, white), (circle(30, 17, 3), white), (circle(30, 44, 4), white),
          (rect(17, 39, 43, 42, 1.5), white)])


if __name__ == "__main__":
    bell()
