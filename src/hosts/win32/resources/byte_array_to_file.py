#!/usr/bin/env python3
"""Writes the bytes of a compiled-in byte array (a ".inc" list of 0x.. values, as the core's
picture generator makes them) back into a file, so that the resource compiler can embed the
very same picture.

Usage: byte_array_to_file.py INPUT_INC OUTPUT
"""
import re
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="ascii") as source:
        # Comment lines name the generator; only the values count.
        text = "".join(line for line in source if not line.lstrip().startswith("//"))
    values = bytes(int(value, 16) for value in re.findall(r"0x([0-9a-fA-F]{2})", text))
    if not values:
        sys.exit("no bytes in " + sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(values)


if __name__ == "__main__":
    main()
