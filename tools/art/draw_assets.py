#!/usr/bin/env python3
"""Draws the launcher's shipped pictures: assets/logo.ico, assets/img/logo.png (the desktop icon of
the installed launcher), assets/img/bg.png and assets/img/grass_block.png. Standard library only,
so it runs on a bare build machine.
Usage: python3 tools/art/draw_assets.py [assets-folder]"""
import math
import random
import struct
import sys
import zlib
from pathlib import Path


def png_bytes(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def ico_bytes(size, pixels):
    """One 32-bit image in the classic bitmap form, which every reader understands."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)
    image = header + bytes(xor) + and_mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 22)
    return directory + image


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def rounded_rect_cover(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return math.hypot(x - cx, y - cy) <= radius


def draw_logo(size=64, samples=4):
    """A teal rounded square holding a bright ring with a tail: a stylised Q, the launcher's mark."""
    top, bottom = hexrgb("#17C3A2"), hexrgb("#0F8D77")
    light = hexrgb("#E6F6F2")
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    if not rounded_rect_cover(x, y, size, size * 0.22):
                        continue
                    colour = mix(top, bottom, (x + y) / (2 * size))
                    d = math.hypot(x - size * 0.47, y - size * 0.47)
                    ring = size * 0.20 <= d <= size * 0.31
                    tail = abs((x - y)) < size * 0.07 and size * 0.55 < x < size * 0.80 and size * 0.55 < y < size * 0.80
                    if ring or tail:
                        colour = light
                    for i in range(3):
                        acc[i] += colour[i]
                    acc[3] += 255
            n = samples * samples
            row.append(tuple(int(v / n) for v in acc[:3]) + (int(acc[3] / n),) if acc[3] else (0, 0, 0, 0))
        rows.append(row)
    return rows


def draw_background(width=1280, height=720):
    """A deep green-black with a soft teal glow at the upper left and a faint grain."""
    base, glow, edge = hexrgb("#0B1412"), hexrgb("#123A32"), hexrgb("#070D0C")
    rng = random.Random(7)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            d1 = math.hypot(x - width * 0.28, y - height * 0.18) / width
            d2 = math.hypot(x - width * 0.85, y - height * 0.95) / width
            colour = mix(base, glow, max(0.0, 0.55 - d1) * 1.2)
            colour = mix(colour, hexrgb("#0E2621"), max(0.0, 0.35 - d2))
            colour = mix(colour, edge, min(1.0, (y / height) ** 2 * 0.5))
            grain = rng.randint(-2, 2)
            row.append(tuple(max(0, min(255, c + grain)) for c in colour) + (255,))
        rows.append(row)
    return rows


def draw_grass_block(scale=4):
    """A 16 x 16 pixel-art grass block, scaled without smoothing."""
    rng = random.Random(3)
    greens = [hexrgb(c) for c in ("#5DA83A", "#6ABF40", "#4E9530", "#74C94A")]
    dirts = [hexrgb(c) for c in ("#8A5A3B", "#7A4E33", "#966647", "#6B432C")]
    grid = []
    for y in range(16):
        row = []
        for x in range(16):
            depth = 3 + (1 if rng.random() < 0.45 else 0) + (1 if rng.random() < 0.15 else 0)
            row.append(rng.choice(greens) if y < depth else rng.choice(dirts))
        grid.append(row)
    rows = []
    for y in range(16 * scale):
        rows.append([grid[y // scale][x // scale] + (255,) for x in range(16 * scale)])
    return rows


def main():
    assets = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "assets"
    (assets / "img").mkdir(parents=True, exist_ok=True)
    (assets / "logo.ico").write_bytes(ico_bytes(64, draw_logo()))
    (assets / "img" / "logo.png").write_bytes(png_bytes(256, 256, draw_logo(256, 2)))
    (assets / "img" / "bg.png").write_bytes(png_bytes(1280, 720, draw_background()))
    (assets / "img" / "grass_block.png").write_bytes(png_bytes(64, 64, draw_grass_block()))


if __name__ == "__main__":
    main()
