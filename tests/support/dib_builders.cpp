/*
 * Makes test pictures by asking a paint callback for each pixel and writing it in the layout
 * DibCheckFormat reports, and reads single pixels back through that same layout; both sides find a
 * pixel at bitsOffset plus memory row times stride plus column times bytes per pixel.
 */
#include "support/dib_builders.h"

namespace showsaver {

void PrintTo(const RgbaColor& color, std::ostream* out) {
    *out << '(' << int{color.red} << ", " << int{color.green} << ", " << int{color.blue} << ", "
         << int{color.alpha} << ')';
}

} // namespace showsaver

namespace showsaver::testing {

HDIB PaintDib(int width, int height, int bitCount,
              const std::function<RgbaColor(int x, int memoryRow)>& paint) {
    HDIB dib = DibCreate(width, height, bitCount);
    const auto f = DibCheckFormat(dib.View());
    if (!f) {
        return {};
    }
    // Only whole-byte depths are handled; a 24-bit pixel gets three bytes, so the colour's alpha
    // is dropped.
    const int bytesPerPixel = f->bitCount / 8;
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const RgbaColor c = paint(x, r);
            std::uint8_t* p = dib.Data() + f->bitsOffset + static_cast<std::size_t>(r) * f->stride +
                              static_cast<std::size_t>(x * bytesPerPixel);
            if (bytesPerPixel == 2) {
                // Five bits per channel, red highest: red 255, green 128, blue 0 gives 31·1024 +
                // 16·32 = 32256 (0x7E00), stored low byte first.
                const unsigned v = (c.red / 8u) * 1024u + (c.green / 8u) * 32u + c.blue / 8u;
                p[0] = static_cast<std::uint8_t>(v);
                p[1] = static_cast<std::uint8_t>(v >> 8);
                continue;
            }
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            if (bytesPerPixel == 4) {
                p[3] = c.alpha;
            }
        }
    }
    return dib;
}

HDIB FillDib(int width, int height, int bitCount, RgbaColor color) {
    return PaintDib(width, height, bitCount, [color](int, int) { return color; });
}

// The result of the format check is not tested here, so the picture must have a valid layout;
// column 3 of a 24-bit row starts 9 bytes in.
const std::uint8_t* PixelBytes(const HDIB& dib, int x, int memoryRow) {
    const auto f = DibCheckFormat(dib.View());
    return dib.Data() + f->bitsOffset + static_cast<std::size_t>(memoryRow) * f->stride +
           static_cast<std::size_t>(x) * f->bitCount / 8;
}

RgbaColor PixelOf(const HDIB& dib, int x, int memoryRow) {
    const std::uint8_t* p = PixelBytes(dib, x, memoryRow);
    return {p[2], p[1], p[0], DibBitCount(dib) == 32 ? p[3] : std::uint8_t{255}};
}

std::uint16_t Pixel16(const HDIB& dib, int x, int memoryRow) {
    return LoadLE16(PixelBytes(dib, x, memoryRow));
}

std::uint32_t Pixel32(const HDIB& dib, int x, int memoryRow) {
    return LoadLE32(PixelBytes(dib, x, memoryRow));
}

} // namespace showsaver::testing
