"""Plain-shape drawing for the scripts that draw the app's pictures: an RGBA PNG writer with no
library beyond the standard one (the output is the same on every machine), and shapes as
functions that answer whether a point is inside."""
import os
import struct
import zlib


def png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixels[y * w + x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def render(path, w, h, layers, background=None, samples=3):
    """Writes a w x h PNG of `layers`, (shape, rgba) from the bottom up in pixel coordinates,
    over `background` (a colour, a function of (x, y) giving one, or None for transparent),
    each pixel the alpha-weighted mean of samples x samples points."""
    pixels = []
    n = samples * samples
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x, y = px + (sx + 0.5) / samples, py + (sy + 0.5) / samples
                    col = background(x, y) if callable(background) else background
                    for shape, rgba in layers:
                        if shape(x, y):
                            col = rgba
                    if col is None:
                        continue
                    a = col[3] / 255.0 if len(col) > 3 else 1.0
                    for i in range(3):
                        acc[i] += col[i] * a
                    acc[3] += a
            if acc[3] <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(acc[3] / n * 255)),))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    png(path, w, h, pixels)
    print(path, w, h)


# Shapes in the caller's coordinates; each answers whether a point is inside.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w / 2) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= (r + w / 2) ** 2


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    n = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / n))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= (w / 2) ** 2
    return inside


def polyline(points, w):
    parts = [line(*points[i], *points[i + 1], w) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        c = False
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[i - 1]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                c = not c
        return c
    return inside


# A rectangle with corners rounded by rad, and a frame of width w inside one.
def rect(x0, y0, x1, y1, rad=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        qx = max(x0 + rad - x, 0, x - (x1 - rad))
        qy = max(y0 + rad - y, 0, y - (y1 - rad))
        return qx * qx + qy * qy <= rad * rad
    return inside


def frame(x0, y0, x1, y1, w, rad=0.0):
    outer, inner = rect(x0, y0, x1, y1, rad), rect(x0 + w, y0 + w, x1 - w, y1 - w, max(rad - w, 0))
    return lambda x, y: outer(x, y) and not inner(x, y)
