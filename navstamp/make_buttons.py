#!/usr/bin/env python3
"""Draws the two browse buttons, 573.png (next) and 574.png (previous): 16 x 16 pixels,
8-bit palette, a round blue button with a white arrow, the corners outside the circle in
a fully transparent palette entry. Standard library only. Run it from anywhere; it writes
the images beside itself."""

import os
import struct
import zlib

SIZE = 16
TRANSPARENT, RIM, FILL, SHINE, WHITE = range(5)
PALETTE = [(0, 0, 0), (0x1C, 0x4A, 0x96), (0x2F, 0x6F, 0xCF), (0x6C, 0xA2, 0xEC),
           (0xFF, 0xFF, 0xFF)]

# The arrow pointing right: for each row, the columns that are white.
ARROW_RIGHT = {
    4: range(7, 8),
    5: range(7, 9),
    6: range(3, 10),
    7: range(3, 11),
    8: range(3, 11),
    9: range(3, 10),
    10: range(7, 9),
    11: range(7, 8),
}


def button(point_right):
    rows = []
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d2 = (x - centre) ** 2 + (y - centre) ** 2
            if d2 > 7.4 ** 2:
                colour = TRANSPARENT
            elif d2 > 6.3 ** 2:
                colour = RIM
            elif y < 6 and x < 9:
                colour = SHINE
            else:
                colour = FILL
            column = x if point_right else SIZE - 1 - x
            if column in ARROW_RIGHT.get(y, ()):
                colour = WHITE
            row.append(colour)
        rows.append(row)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)  # 8-bit palette
    raw = b"".join(b"\x00" + bytes(row) for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE)) +
            chunk(b"tRNS", bytes([0])) +  # entry 0 transparent, the others opaque
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, point_right in (("573.png", True), ("574.png", False)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(png(button(point_right)))


if __name__ == "__main__":
    main()
