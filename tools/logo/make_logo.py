#!/usr/bin/env python3
"""Draws the product logo (90 x 240, RGBA) into resources/logo.png. Run once; the output is committed."""
import math, struct, zlib, os

W, H, SS = 90, 240, 4

def inside(x, y):
    # A tall lozenge outline with a downward chevron (the "V") and a small diamond above it.
    cx = W / 2
    # Lozenge ring
    dx, dy = abs(x - cx) / 42.0, abs(y - 120) / 116.0
    d = dx + dy
    if 0.90 <= d <= 1.0:
        return 1.0
    # Chevron: two strokes from (14,70) and (76,70) meeting at (45,170)
    def seg(px, py, ax, ay, bx, by):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - (ax + t * vx), py - (ay + t * vy))
    if min(seg(x, y, 20, 78, 45, 176), seg(x, y, 70, 78, 45, 176)) <= 6.5:
        return 0.92
    # Diamond above the chevron
    if abs(x - cx) / 9.0 + abs(y - 50) / 14.0 <= 1.0:
        return 0.8
    return 0.0

rows = []
for j in range(H):
    row = bytearray([0])
    for i in range(W):
        acc = 0.0
        for sj in range(SS):
            for si in range(SS):
                acc += inside(i + (si + 0.5) / SS, j + (sj + 0.5) / SS)
        a = acc / (SS * SS)
        # Warm ivory, slightly brighter towards the top.
        t = j / (H - 1)
        r, g, b = int(240 - 14 * t), int(236 - 18 * t), int(250 - 6 * t)
        row += bytes([r, g, b, int(round(a * 255))])
    rows.append(bytes(row))

def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "logo.png")
with open(out, "wb") as f:
    f.write(png)
