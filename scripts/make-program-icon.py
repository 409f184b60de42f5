#!/usr/bin/env python3
"""Writes the program's icon for the desktop's icon theme (app/icons/hicolor:
PNGs in the theme's sizes and a scalable SVG), drawn from one description:
the tree of three nodes of the main window's icon (resources/icon/138.png).

Run it after changing the drawing; the files it writes are committed."""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "icons", "hicolor")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# On a 32-unit square, bottom to top: (kind, colour, geometry).
BACKGROUND = (0xEB, 0xF2, 0xFA)
LINK = (0x28, 0x30, 0x40)
ROOT_NODE = (0x32, 0x96, 0x50)
LEAF_NODE = (0x6E, 0xBE, 0x5A)
SHAPES = [
    ("circle", BACKGROUND, (16.0, 16.0, 16.0)),
    ("line", LINK, (16.0, 9.0, 8.0, 25.0, 2.4)),
    ("line", LINK, (16.0, 9.0, 24.0, 25.0, 2.4)),
    ("circle", ROOT_NODE, (16.0, 9.0, 5.0)),
    ("circle", LEAF_NODE, (8.0, 25.0, 5.0)),
    ("circle", LEAF_NODE, (24.0, 25.0, 5.0)),
]


def coverage(kind, geometry, x, y, scale):
    """How much of the pixel centred at (x, y) the shape covers, 0 to 1."""
    if kind == "circle":
        cx, cy, r = (v * scale for v in geometry)
        edge = r - math.hypot(x - cx, y - cy)
    else:
        x1, y1, x2, y2, width = (v * scale for v in geometry)
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        edge = width / 2 - math.hypot(x - (x1 + t * dx), y - (y1 + t * dy))
    return max(0.0, min(1.0, edge + 0.5))


def draw(size):
    scale = size / 32.0
    rows = []
    for py in range(size):
        row = bytearray([0])  # no filter
        for px in range(size):
            r = g = b = a = 0.0
            for kind, colour, geometry in SHAPES:
                c = coverage(kind, geometry, px + 0.5, py + 0.5, scale)
                if c == 0.0:
                    continue
                # Premultiplied "over".
                r, g, b = (colour[i] / 255.0 * c + v * (1 - c) for i, v in enumerate((r, g, b)))
                a = c + a * (1 - c)
            if a > 0:
                row += bytes(round(v / a * 255) for v in (r, g, b)) + bytes([round(a * 255)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def svg():
    def fill(colour):
        return "#%02x%02x%02x" % colour

    parts = []
    for kind, colour, geometry in SHAPES:
        if kind == "circle":
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (*geometry, fill(colour)))
        else:
            x1, y1, x2, y2, width = geometry
            parts.append('  <line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
                         % (x1, y1, x2, y2, fill(colour), width))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n' +
            "\n".join(parts) + "\n</svg>\n")


def main():
    for size in SIZES:
        write_png(os.path.join(ROOT, "%dx%d" % (size, size), "apps", "arbolite.png"), size, draw(size))
    path = os.path.join(ROOT, "scalable", "apps", "arbolite.svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
