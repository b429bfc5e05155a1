// Checks the player's GDI text seam under wine, for the end-to-end tests: measuring, the
// "Arial" fallback, UTF-8 text, and drawing over a transparent background.
//
//   text_probe.exe
//
// Prints one line per check, "ok NAME" or "wrong NAME: details".
#include "core/imaging/dib.h"
#include "hosts/win32/win32_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using showsaver::HDIB;
using showsaver::Rect;
using showsaver::platform::TextExtent;
using showsaver::platform::TextFont;
using showsaver::platform::TextLayout;

int g_wrong = 0;

// Where a 32-bit picture's rows start: after its 40-byte header, as it has no colour table.
constexpr std::size_t kBitsOffset = 40;

void Report(const char* name, bool good, const char* details = "") {
    std::printf(good ? "ok %s\n" : "wrong %s: %s\n", name, details);
    g_wrong += good ? 0 : 1;
}

// A 32-bit picture whose every pixel differs from its neighbours and carries a fourth byte of
// 0x5A, so that any byte the drawing should have left alone shows when it moved.
HDIB PatternPicture(int width, int height) {
    HDIB picture = showsaver::DibCreate(width, height, 32);
    std::uint8_t* bits = picture.Data() + kBitsOffset;
    for (int i = 0; i < width * height; ++i) {
        bits[4 * i] = static_cast<std::uint8_t>(i * 7);
        bits[4 * i + 1] = static_cast<std::uint8_t>(i * 13 + 40);
        bits[4 * i + 2] = static_cast<std::uint8_t>(i * 3 + 90);
        bits[4 * i + 3] = 0x5A;
    }
    return picture;
}

// The picture's pixel at (x, y) counted from the top, whichever order its rows are stored in.
const std::uint8_t* PixelAt(const HDIB& picture, int x, int y) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, picture.Data() + 4, sizeof width);
    std::memcpy(&height, picture.Data() + 8, sizeof height);
    const int row = height > 0 ? height - 1 - y : y;
    return picture.Data() + kBitsOffset + 4 * (static_cast<std::size_t>(row) * width + x);
}

// Draws the text into the pattern picture and checks what changed: only pixels inside the
// rectangle, never a fourth byte, and some pixels at all.
void CheckDrawing(showsaver::win32::GdiTextRenderer& text, const char* name, int height,
                  const TextFont& font) {
    constexpr int kWidth = 120;
    HDIB picture = PatternPicture(kWidth, height);
    const HDIB before = showsaver::DibCopy(picture);
    const Rect rect{10, 5, 110, 30};
    // Red as the colour reference holds it (0x00BBGGRR).
    const bool drawn =
        text.DrawText(picture, font, "Wxy & 123", rect, 0x0000FFu, TextLayout::SingleLine);
    int changedInside = 0;
    int changedOutside = 0;
    int fourthBytes = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* now = PixelAt(picture, x, y);
            const std::uint8_t* was = PixelAt(before, x, y);
            const bool changed = std::memcmp(now, was, 3) != 0;
            const bool inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            changedInside += changed && inside ? 1 : 0;
            changedOutside += changed && !inside ? 1 : 0;
            fourthBytes += now[3] != was[3] ? 1 : 0;
        }
    }
    char details[160];
    std::snprintf(details, sizeof details, "drawn %d, %d inside, %d outside, %d fourth bytes",
                  drawn ? 1 : 0, changedInside, changedOutside, fourthBytes);
    Report(name, drawn && changedInside > 20 && changedOutside == 0 && fourthBytes == 0, details);
}

} // namespace

int main() {
    showsaver::win32::GdiTextRenderer text;
    const TextFont tahoma{"Tahoma", -11, 700, true};
    const TextFont missing{"No Such Face At All", -11, 700, true};
    const TextFont arial{"Arial", -11, 700, true};

    const TextExtent empty = text.MeasureLine(tahoma, "");
    const TextExtent line = text.MeasureLine(tahoma, "Some news");
    Report("empty-line", empty.width == 0 && empty.height == line.height && line.height > 0);
    Report("line-width", line.width > text.MeasureLine(tahoma, "Some").width);

    const TextExtent fallback = text.MeasureLine(missing, "Fallback face");
    Report("arial-fallback", fallback == text.MeasureLine(arial, "Fallback face"));

    const char* paragraph = "Several words that cannot all stand on one line of this width";
    const TextExtent wrapped = text.MeasureWrapped(tahoma, paragraph, 100);
    Report("wrapped",
           wrapped.width <= 100 && wrapped.width > 0 && wrapped.height >= 3 * line.height);

    // Fonts that may be smoothed ask for the system's default quality, so that the user's own
    // choice (ClearType, greyscale or none) holds; the others are never smoothed. (Made as the
    // renderer makes them, with its fallback when the face is missing.)
    for (const bool antialiased : {true, false}) {
        const HFONT font = showsaver::win32::CreateTextFont("Tahoma", -11, 400, antialiased);
        LOGFONTA described{};
        const bool read =
            font != nullptr && GetObjectA(font, sizeof described, &described) == sizeof described;
        const BYTE expected = antialiased ? DEFAULT_QUALITY : NONANTIALIASED_QUALITY;
        Report(antialiased ? "quality-default" : "quality-never-smoothed",
               read && described.lfQuality == expected);
        if (font != nullptr) {
            DeleteObject(font);
        }
    }

    // Grey antialiasing and plain pixels. (The core's pictures store their rows bottom-up.)
    CheckDrawing(text, "draw-antialiased-bottom-up", 40, tahoma);
    const TextFont plain{"Arial", -11, 700, false};
    CheckDrawing(text, "draw-plain-bottom-up", 40, plain);

    // Without antialiasing every changed pixel is exactly the colour.
    HDIB picture = PatternPicture(120, 40);
    const HDIB before = showsaver::DibCopy(picture);
    (void)text.DrawText(picture, plain, "Exact", Rect{0, 0, 120, 40}, 0x0000FFu,
                        TextLayout::SingleLine);
    bool exact = true;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const std::uint8_t* now = PixelAt(picture, x, y);
            if (std::memcmp(now, PixelAt(before, x, y), 3) != 0) {
                exact = exact && now[0] == 0 && now[1] == 0 && now[2] == 0xFF;
            }
        }
    }
    Report("plain-pixels-in-colour", exact);

    // The seam's texts are UTF-8: "é Ж —" measures as the five characters it encodes, not as the
    // nine bytes read in the ANSI code page ("Ã© Ð– â€”", given here as UTF-8 too).
    {
        const TextExtent utf8 = text.MeasureLine(tahoma, "\xC3\xA9 \xD0\x96 \xE2\x80\x94");
        const TextExtent misread = text.MeasureLine(
            tahoma, "\xC3\x83\xC2\xA9 \xC3\x90\xE2\x80\x93 \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D");
        char details[80];
        std::snprintf(details, sizeof details, "UTF-8 %d, read as bytes %d", utf8.width,
                      misread.width);
        Report("utf8-text", utf8.width > 0 && utf8.width < misread.width, details);
    }

    HDIB eightBits = showsaver::DibCreate(16, 16, 8);
    Report("refuses-8-bits",
           !text.DrawText(eightBits, tahoma, "x", Rect{0, 0, 16, 16}, 0, TextLayout::SingleLine));
    return g_wrong;
}
