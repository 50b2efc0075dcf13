#!/usr/bin/env python3
"""Draws the account list's picture of its message-switch row (resources/image/a.png, 60 x 60
pixels, shown in a 30-point square): a white bell on the messaging blue, in plain shapes so
it comes out the same on every machine.

    python3 tools/make-account-images.py [resources]
"""
import os
import sys

from plainshapes import circle, polygon, rect, render

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")


def draw(path, w, h, layers, samples=4):
    render(path, w, h, layers, None, samples)


def bell():
    blue, white = (38, 123, 224, 255), (255, 255, 255, 255)
    body = polygon([(19, 40), (22, 34), (22, 25), (25, 18), (30, 15.5), (35, 18), (38, 25), (38, 34), (41, 40)])
    draw(os.path.join(ROOT, "image", "a.png"), 60, 60,
         [(rect(0, 0, 60, 60, 12), blue), (body, white), (circle(30, 17, 3), white), (circle(30, 44, 4), white),
          (rect(17, 39, 43, 42, 1.5), white)])


if __name__ == "__main__":
    bell()
