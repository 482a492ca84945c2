#!/usr/bin/env python3
"""Draws the game's icon, the HUD's gold coin with its star on a night-blue rounded tile with a station ring,
at the sizes a desktop asks for: packaging/icons/orbit-inn-<size>.png (16 to 512 pixels). Standard library only;
each pixel is sampled 4x4 times, so the edges are smooth at every size. Usage: make-icon.py [OUTDIR]"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def inside_rounded_square(x, y, half, radius):
    dx, dy = max(abs(x) - (half - radius), 0.0), max(abs(y) - (half - radius), 0.0)
    return dx * dx + dy * dy <= radius * radius and abs(x) <= half and abs(y) <= half


def inside_star(x, y, outer, inner):
    # A five-pointed star, point up: inside when within the polygon of its ten corners.
    angle = math.atan2(x, -y) % (2 * math.pi / 5)
    step = math.pi / 5
    a = angle if angle <= step else 2 * step - angle
    r = math.hypot(x, y)
    # The edge from the outer point (angle 0) to the inner corner (angle step), in polar form.
    px, py = outer, 0.0
    qx, qy = inner * math.cos(step), inner * math.sin(step)
    ex, ey = qx - px, qy - py
    # Intersect the ray at angle a with that edge.
    dx, dy = math.cos(a), math.sin(a)
    denom = dx * ey - dy * ex
    if abs(denom) < 1e-12:
        return r <= outer
    t = (px * ey - py * ex) / denom
    return r <= t


def colour_at(x, y):
    """Colour (r, g, b, a) of the icon at (x, y) in [-1, 1]^2."""
    if not inside_rounded_square(x, y, 0.96, 0.28):
        return None
    # Night sky, lighter toward the top.
    t = (y + 1) / 2
    col = (int(28 + 20 * (1 - t)), int(34 + 26 * (1 - t)), int(70 + 40 * (1 - t)))
    # The station's ring behind the coin, tilted.
    ry = (y - 0.05) / 0.42
    ring = math.hypot(x / 0.86, ry)
    behind = y < 0.05
    on_ring = 0.86 <= ring <= 1.0
    coin_r = math.hypot(x, y + 0.02)
    if on_ring and behind:
        col = (80, 214, 206)
    if coin_r <= 0.62:
        if coin_r >= 0.54:
            col = (196, 128, 24)  # the rim
        elif inside_star(x, y + 0.04, 0.40, 0.17):
            col = (255, 236, 150)
        else:
            shade = 1.0 - 0.25 * (x + y + 1) / 2
            col = (int(250 * shade), int(190 * shade), int(40 * shade))
    elif on_ring and not behind:
        col = (80, 214, 206)
    return col + (255,)


def render(size):
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / samples) / size) * 2 - 1
                    c = colour_at(x, y)
                    if c:
                        acc[0] += c[0] * c[3]
                        acc[1] += c[1] * c[3]
                        acc[2] += c[2] * c[3]
                        acc[3] += c[3]
            n = samples * samples
            alpha = acc[3] / n
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        path = os.path.join(out, f"orbit-inn-{size}.png")
        write_png(path, size, render(size))
        print(path)


if __name__ == "__main__":
    main()
