#!/usr/bin/env python3
"""Draws the profile pictures of the messaging bundle (resources/JQIMSDKAssets.bundle):
im_icon_pitchon@2x.png, the tick on a chosen impression tag (40 x 40 pixels, shown in a
20-point square), and im_but_fabulous@2x.png, the like button's thumb (36 x 36 pixels), in
plain shapes so they come out the same on every machine.

    python3 tools/make-profile-images.py [resources]
"""
import os
import sys

from plainshapes import circle, polygon, polyline, rect, render

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
BUNDLE = os.path.join(ROOT, "JQIMSDKAssets.bundle")


def draw(path, w, h, layers, samples=4):
    render(path, w, h, layers, None, samples)


def tick():
    orange, white = (255, 140, 0, 255), (255, 255, 255, 255)
    draw(os.path.join(BUNDLE, "im_icon_pitchon@2x.png"), 40, 40,
         [(circle(20, 20, 19), white), (circle(20, 20, 16.5), orange),
          (polyline([(11, 20.5), (17.5, 27), (29, 14)], 4), white)])


def thumb():
    red = (240, 80, 70, 255)
    hand = polygon([(13, 15), (18, 6), (21, 6.5), (22, 10), (20.5, 15), (29, 15), (31, 17.5), (28.5, 29),
                    (26, 31), (13, 31)])
    draw(os.path.join(BUNDLE, "im_but_fabulous@2x.png"), 36, 36, [(rect(5, 15, 11, 31, 1), red), (hand, red)])


if __name__ == "__main__":
    tick()
    thumb()
