#!/usr/bin/env python3
"""Draws the application icon (a railway switch on a blue tile) and writes
res/zielweiche.ico with PNG images at the usual Windows sizes.

Pure standard library, deterministic output: run it again after changing the
drawing and commit the .ico."""
import math
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
BLUE = (30, 90, 168)
WHITE = (255, 255, 255)
AMBER = (255, 184, 28)


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)
    t = max(0.0, min(1.0, t))
    dx, dy = px - (ax + t * vx), py - (ay + t * vy)
    return math.hypot(dx, dy)


def inside_tile(x, y):
    # Rounded square in unit coordinates, corner radius 0.18.
    r, lo, hi = 0.18, 0.03, 0.97
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return x >= lo and x <= hi and y >= lo and y <= hi and math.hypot(x - cx, y - cy) <= r


def _bezier(p0, p1, p2, steps=12):
    pts = []
    for k in range(steps + 1):
        t = k / steps
        pts.append(tuple((1 - t) ** 2 * p0[i] + 2 * (1 - t) * t * p1[i] + t * t * p2[i]
                         for i in range(2)))
    return list(zip(pts, pts[1:]))


# The diverging track leaves the straight one tangentially, like real points.
BRANCH = _bezier((0.50, 0.86), (0.50, 0.42), (0.80, 0.12))


def colour_at(x, y):
    if not inside_tile(x, y):
        return None
    # The straight track and the branch that leaves it: a set of points.
    w = 0.085
    straight = seg_dist(x, y, 0.50, 0.94, 0.50, 0.06) < w
    branch = any(seg_dist(x, y, *a, *b) < w for a, b in BRANCH)
    if branch:
        return AMBER
    if straight:
        return WHITE
    return BLUE


def render(size):
    n = 4  # supersampling per axis
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(n):
                for si in range(n):
                    c = colour_at((i + (si + 0.5) / n) / size, (j + (sj + 0.5) / n) / size)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            cov = acc[3] / 255
            if cov:
                row += bytes((round(acc[0] / cov), round(acc[1] / cov), round(acc[2] / cov),
                              round(acc[3] / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(out):
    images = [(s, png(s, render(s))) for s in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for s, data in images:
        entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    with open(out, "wb") as f:
        f.write(header + entries + blobs)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/zielweiche.ico")
