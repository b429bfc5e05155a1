#!/usr/bin/env python3
"""Draws the player's icon and writes it as a Windows icon file with a 32 x 32 and a 16 x 16
image, each 32-bit with an alpha channel.

The picture is a small monitor whose screen shows a light over blue waves, drawn from a few
shapes, so the icon is our own and scales to either size.

Usage: make_icon.py OUTPUT_ICO
"""
import math
import struct
import sys


def pixel(u, v):
    """The colour (red, green, blue, alpha) at (u, v), both from 0 to 1, top left first."""
    # The monitor's stand: a short neck and a foot.
    if 0.44 <= u <= 0.56 and 0.78 <= v < 0.86:
        return (90, 94, 104, 255)
    if 0.28 <= u <= 0.72 and 0.86 <= v <= 0.94:
        return (70, 74, 84, 255)
    # The case around the screen.
    if 0.06 <= u <= 0.94 and 0.10 <= v <= 0.78:
        if 0.12 <= u <= 0.88 and 0.16 <= v <= 0.72:
            x = (u - 0.12) / 0.76
            y = (v - 0.16) / 0.56
            waves = 0.5 + 0.25 * math.sin((x + y) * 2 * math.pi) + 0.25 * math.cos((x - y) * 4 * math.pi)
            distance = math.hypot(x - 0.5, y - 0.35)
            light = max(0.0, 1.0 - distance * 2.2)
            red = 20 + 40 * waves + 150 * light * light
            green = 50 + 70 * waves + 140 * light * light
            blue = 110 + 120 * waves + 60 * light
            return (min(255, int(red)), min(255, int(green)), min(255, int(blue)), 255)
        return (200, 204, 214, 255)
    return (0, 0, 0, 0)


def image(side):
    """One icon image: the BITMAPINFOHEADER, the bottom-up BGRA rows and the AND mask."""
    samples = 4  # Each pixel averages a 4 x 4 grid, which smooths the edges.
    rows = []
    mask_rows = []
    mask_stride = ((side + 31) // 32) * 4
    for row in range(side - 1, -1, -1):
        line = bytearray()
        mask = bytearray(mask_stride)
        for column in range(side):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (column + (sx + 0.5) / samples) / side
                    v = (row + (sy + 0.5) / samples) / side
                    r, g, b, a = pixel(u, v)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] // (samples * samples)
            if total[3] == 0:
                line += bytes((0, 0, 0, 0))
                mask[column // 8] |= 0x80 >> (column % 8)
            else:
                r, g, b = (total[i] // total[3] for i in range(3))
                line += bytes((b, g, r, alpha))
        rows.append(bytes(line))
        mask_rows.append(bytes(mask))
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(32, image(32)), (16, image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for side, data in images:
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as icon:
        icon.write(out)


if __name__ == "__main__":
    main()
