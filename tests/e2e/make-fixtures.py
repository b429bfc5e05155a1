#!/usr/bin/env python3
"""Writes the show descriptions and pictures the end-to-end tests build packages from.

    make-fixtures.py FOLDER
"""
import struct
import sys
import zlib
from pathlib import Path


def bmp24(width: int, height: int, pixel) -> bytes:
    """A 24-bit BMP file; pixel(x, y) gives (red, green, blue) with y counted from the top."""
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            red, green, blue = pixel(x, y)
            row += bytes((blue, green, red))
        row += b"\0" * (row_bytes - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return header + info + bits


def png_rgba(width: int, height: int, pixel) -> bytes:
    """An 8-bit RGBA PNG file; pixel(x, y) gives (red, green, blue, alpha)."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def flc_animation(width: int, height: int, palette, frames) -> bytes:
    """An FLC animation. frames[0] gives frame 0's picture, set with the palette (8 bits per
    component) as byte runs; each later entry is a picture as byte runs, or None for a frame
    that changes nothing. The ring frame brings frame 0's picture back. A picture is a function
    pixel(x, y) giving a palette index."""
    def chunk(kind: int, data: bytes) -> bytes:
        if len(data) % 2:
            data += b"\0"
        return struct.pack("<IH", 6 + len(data), kind) + data

    def record(chunks) -> bytes:
        body = b"".join(chunks)
        return struct.pack("<IHH8x", 16 + len(body), 0xF1FA, len(chunks)) + body

    def byte_runs(pixel) -> bytes:
        runs = bytearray()
        for y in range(height):
            runs.append(0)  # the old packet count, which readers skip
            x = 0
            while x < width:
                # One packet repeats a byte up to 127 times.
                value = pixel(x, y)
                count = 1
                while x + count < width and count < 127 and pixel(x + count, y) == value:
                    count += 1
                runs += bytes((count, value))
                x += count
        return chunk(15, bytes(runs))

    colours = b"".join(bytes(colour) for colour in palette)
    palette_chunk = chunk(4, struct.pack("<HBB", 1, 0, len(palette) % 256) + colours)
    records = record([palette_chunk, byte_runs(frames[0])])
    for pixel in frames[1:]:
        records += record([byte_runs(pixel)] if pixel else [])
    records += record([byte_runs(frames[0])] if any(frames[1:]) else [])
    header = struct.pack("<IHHHHHHI", 128 + len(records), 0xAF12, len(frames), width, height, 8,
                         3, 5)
    return header + b"\0" * (128 - len(header)) + records


def intro_pixel(x: int, y: int) -> int:
    """Bands, a frame and a diagonal, so that a shifted or stretched clip shows."""
    if x == 0 or y == 0 or x == 159 or y == 119:
        return 1
    if x == y:
        return 2
    return 3 + (x // 20 + y // 15) % 5


def moving_bar(frame: int):
    """A picture with a bar at a place of its own for each frame."""
    return lambda x, y: 2 if frame * 8 <= x < frame * 8 + 8 else 4


INTRO_PALETTE = [(0, 0, 0), (255, 255, 255), (250, 30, 30), (30, 160, 60), (40, 60, 200),
                 (230, 200, 40), (120, 40, 160), (20, 180, 200)]


def landscape(x: int, y: int):
    """Sky, sun and ground, with enough detail that a wrong stretch shows."""
    if (x - 60) ** 2 + (y - 30) ** 2 < 150:
        return (250, 210, 60)
    if y > 70:
        return (40 + (x * 3) % 50, 120 + (y % 7) * 10, 50)
    return (90 + y, 140 + y // 2, 230)


def glow(x: int, y: int):
    """A soft disc: opaque in the middle, fading out towards its edge."""
    dx, dy = x - 23.5, y - 23.5
    distance = (dx * dx + dy * dy) ** 0.5
    alpha = max(0, min(255, int((24 - distance) * 32)))
    return (255, 120 + int(distance * 4), 40, alpha)


def ring(x: int, y: int):
    """A yellow ring with a red centre on the magenta key colour."""
    dx, dy = x - 15.5, y - 15.5
    distance = (dx * dx + dy * dy) ** 0.5
    if distance < 6:
        return (220, 30, 30)
    if distance < 15:
        return (250, 220, 40)
    return (255, 0, 255)


GRADIENT_SHOW = """
[saver]
name = "Gradient Test"
company = "Showsaver Tests"
no_splash = true

[document.background]
type = "gradient"
gradient_colour1 = "#102060"
gradient_colour2 = "#F0A040"

[[sprite]]
name = "ring moving right"
picture = "ring.bmp"
key_colour = "#FF00FF"
position = [100, 200]
motion = "linear"
velocity = [120, 40]
edge = "bounce"

[[sprite]]
name = "ring standing"
picture = "ring.bmp"
key_colour = "#FF00FF"
position = [400, 300]
zoom = [200, 200]
"""


PICTURE_SHOW = """
[saver]
name = "Picture Test"
no_splash = true

[document.background]
type = "picture"
picture = "landscape.bmp"
fit = "stretch"

[[sprite]]
name = "glow drifting"
picture = "glow.png"
transparent = false
position = [200, 120]
motion = "linear"
velocity = [-90, 60]
edge = "wrap"

[[sprite]]
name = "glow half seen"
picture = "glow.png"
transparent = false
opacity = 50
position = [500, 380]
"""


# An FLC intro that plays before the sprites, at its own size (100 % of its natural size), so
# that the player draws it without stretching.
FLC_SHOW = """
[saver]
name = "Intro Test"
no_splash = true

[document.background]
type = "gradient"
gradient_colour1 = "#203040"
gradient_colour2 = "#80C0A0"

[document.intro]
file = "intro.flc"
first = true
center = [300, 200]
scale = [100, 100]

[[sprite]]
name = "ring after the intro"
picture = "ring.bmp"
key_colour = "#FF00FF"
position = [100, 100]
"""


# A short animated FLC intro that plays first: once it has ended and gone, the sprites show.
ENDING_FLC_SHOW = FLC_SHOW.replace("intro.flc", "ending.flc")


# A Flash intro: the player has no Flash engine under wine, so it says so and the show goes on.
FLASH_SHOW = """
[saver]
name = "Flash Test"
no_splash = true

[document.background]
type = "gradient"

[document.intro]
file = "intro.swf"
first = true
"""


# The gradient show with a splash phase long enough to look at: the generated panel with the
# saver's name and notice, or the author's picture.
SPLASH_SHOW = GRADIENT_SHOW.replace(
    "no_splash = true", 'splash_seconds = 30\nnotice = "Made for the end-to-end tests"')
SPLASH_PICTURE_SHOW = GRADIENT_SHOW.replace(
    "no_splash = true", 'splash_seconds = 30\nsplash_picture = "landscape.bmp"')

# The captured desktop at half brightness, with nothing over it.
DESKTOP_SHOW = """
[saver]
name = "Desktop Test"
no_splash = true

[document.background]
type = "desktop"
desktop_brightness = 50
"""


# Looping module music, added to a show.
MUSIC_SECTION = """
[document.music]
file = "tune.mod"
loop = true
"""

# The gradient show with looping module music.
MUSIC_SHOW = GRADIENT_SHOW + MUSIC_SECTION

# FLC intros played first, with module music that waits for the intro's end: the long still
# intro and the short animated one.
FLC_MUSIC_SHOW = FLC_SHOW + MUSIC_SECTION
ENDING_FLC_MUSIC_SHOW = ENDING_FLC_SHOW + MUSIC_SECTION


def edited(show: str, old: str, new: str) -> str:
    """The show's text with one piece replaced; the piece must be there."""
    if old not in show:
        raise ValueError(f"not in the show: {old!r}")
    return show.replace(old, new)


# The gradient show with its moving ring started near the left edge, moving left: it bounces
# there within the first ticks and makes its edge sound.
SOUND_SHOW = edited(GRADIENT_SHOW, "position = [100, 200]\nmotion = \"linear\"\nvelocity = [120, 40]",
                    "position = [8, 200]\nmotion = \"linear\"\nvelocity = [-300, 0]\n"
                    "hedge_sound = \"click.wav\"")


def wav_click() -> bytes:
    """A WAV file: 40 ms of an 8-bit mono square wave at 11,025 samples per second."""
    rate = 11025
    samples = bytes((0xC0 if (i // 25) % 2 else 0x40) for i in range(rate * 40 // 1000))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" +
            struct.pack("<I", len(samples)) + samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


# The settings dialog's show: a header picture, the notice line, the web link, a comment long
# enough to scroll in its box, and a feed so that the RSS button is there. The plain gradient
# show has none of notice, link and comment.
SETTINGS_COMMENT = "\n".join(f"Line {n} of the comment that scrolls" for n in range(1, 25))
SETTINGS_SHOW = GRADIENT_SHOW.replace("Gradient Test", "Settings Test").replace(
    'company = "Showsaver Tests"',
    'company = "Showsaver Tests"\nnotice = "Made for the settings dialog"\n'
    'link = "http://127.0.0.1:9/"\nrss_feeds = ["http://127.0.0.1:9/feed.xml"]\n'
    'dialog_picture = "header.bmp"\n'
    f'description = """{SETTINGS_COMMENT}"""')


def header_picture(x: int, y: int):
    """Two colour halves, so that a picture drawn off its place shows."""
    return (200, 40, 40) if x < 60 else (40, 40, 200)


# The gradient show with two feeds the user may edit in the RSS dialog, and the same show keeping
# its list to itself. The settings dialogs never download them.
FEEDS_SHOW = GRADIENT_SHOW.replace(
    "no_splash = true",
    'no_splash = true\nrss_feeds = ["http://news.example/a.rss", "http://news.example/b.rss"]\n'
    "rss_feeds_editable = true").replace('"Gradient Test"', '"Feeds Test"')
FIXED_FEEDS_SHOW = FEEDS_SHOW.replace("rss_feeds_editable = true",
                                      "rss_feeds_editable = false").replace(
                                          '"Feeds Test"', '"Fixed Feeds Test"')


def tracker_module() -> bytes:
    """A four-channel module: one looping square-wave sample, one pattern with a note every
    sixteen rows played four times (about 31 seconds at the default speed and tempo, so that it
    does not come round again while a test runs)."""
    wave = bytes([0x40] * 16 + [0xC0] * 16) * 2
    samples = b"square".ljust(22, b"\0") + struct.pack(">HBBHH", len(wave) // 2, 0, 64, 0,
                                                         len(wave) // 2)
    samples += bytes(30) * 30
    orders = bytes([4, 127]) + bytes(128)
    period = 428
    note = bytes([(1 & 0xF0) | (period >> 8), period & 0xFF, (1 & 0x0F) << 4, 0])
    pattern = b"".join((note if row % 16 == 0 else bytes(4)) + bytes(12) for row in range(64))
    return b"e2e tune".ljust(20, b"\0") + samples + orders + b"M.K." + pattern + wave


def main() -> int:
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "ring.bmp").write_bytes(bmp24(32, 32, ring))
    (folder / "gradient.toml").write_text(GRADIENT_SHOW)
    (folder / "landscape.bmp").write_bytes(bmp24(160, 100, landscape))
    (folder / "glow.png").write_bytes(png_rgba(48, 48, glow))
    (folder / "picture.toml").write_text(PICTURE_SHOW)
    (folder / "intro.flc").write_bytes(
        flc_animation(160, 120, INTRO_PALETTE, [intro_pixel] + [None] * 150))
    (folder / "flc.toml").write_text(FLC_SHOW)
    (folder / "ending.flc").write_bytes(
        flc_animation(64, 48, INTRO_PALETTE, [moving_bar(frame) for frame in range(8)]))
    (folder / "ending.toml").write_text(ENDING_FLC_SHOW)
    (folder / "intro.swf").write_bytes(b"FWS\x06" + bytes(60))
    (folder / "flash.toml").write_text(FLASH_SHOW)
    (folder / "splash.toml").write_text(SPLASH_SHOW)
    (folder / "desktop.toml").write_text(DESKTOP_SHOW)
    (folder / "splash-picture.toml").write_text(SPLASH_PICTURE_SHOW)
    (folder / "tune.mod").write_bytes(tracker_module())
    (folder / "music.toml").write_text(MUSIC_SHOW)
    (folder / "header.bmp").write_bytes(bmp24(120, 40, header_picture))
    (folder / "settings.toml").write_text(SETTINGS_SHOW)
    (folder / "feeds.toml").write_text(FEEDS_SHOW)
    (folder / "fixed-feeds.toml").write_text(FIXED_FEEDS_SHOW)
    (folder / "intro-music.toml").write_text(FLC_MUSIC_SHOW)
    (folder / "ending-music.toml").write_text(ENDING_FLC_MUSIC_SHOW)
    (folder / "click.wav").write_bytes(wav_click())
    (folder / "sound.toml").write_text(SOUND_SHOW)
    return 0


if __name__ == "__main__":
    sys.exit(main())
