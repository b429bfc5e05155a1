#!/usr/bin/env python3
"""Pads a freshly linked Windows player with zeros to the next package boundary and writes the
padded size, its PackageOffset, into the player's package slot.

The slot is a static array of the player: the 16 marker bytes below followed by a 64-bit
little-endian value (zero as linked). showsaver-pack reads the value back to know where the
package goes. The marker is also spelled in src/core/package/package_slot.h; both must agree.
"""
import sys

MARKER = b"ShowSaverPkgOfs\x01"
BOUNDARY = 0x10000


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: pad_player.py PLAYER.scr", file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(MARKER)
    if at < 0 or data.find(MARKER, at + 1) >= 0:
        print(f"{path}: no single package slot", file=sys.stderr)
        return 1
    # A player that was padded before keeps its offset; only a fresh link is padded.
    value_at = at + len(MARKER)
    current = int.from_bytes(data[value_at:value_at + 8], "little")
    if current != 0:
        if current != len(data):
            print(f"{path}: slot says {current}, file has {len(data)} bytes", file=sys.stderr)
            return 1
        return 0
    padded = (len(data) + BOUNDARY - 1) // BOUNDARY * BOUNDARY
    data[value_at:value_at + 8] = padded.to_bytes(8, "little")
    data.extend(b"\0" * (padded - len(data)))
    with open(path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
