#!/usr/bin/env python3
"""Stretches a binary PPM picture (stdin) to WIDTH x HEIGHT (stdout) the way GDI's
colour-on-colour StretchDIBits picks pixels under wine: every destination pixel takes the source
pixel nearest to i × source / destination (halves rounded up), rows counted from the picture's
first row in memory, which for a bottom-up DIB is the bottom row."""
import sys


def read_ppm(data):
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("gdi-stretch: wants a binary PPM with 8-bit channels")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def nearest(source, destination):
    return [min(source - 1, (2 * i * source + destination) // (2 * destination))
            for i in range(destination)]


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    source_width, source_height, pixels = read_ppm(sys.stdin.buffer.read())
    columns = nearest(source_width, width)
    # Bottom-up rows: the bottom row is row 0 of the stretch.
    rows = [source_height - 1 - r for r in reversed(nearest(source_height, height))]
    stride = source_width * 3
    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for row in rows:
        line = pixels[row * stride:(row + 1) * stride]
        out += b"".join(line[c * 3:c * 3 + 3] for c in columns)
    sys.stdout.buffer.write(out)


main()
