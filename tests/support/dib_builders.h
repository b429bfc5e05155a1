#pragma once

#include "core/imaging/dib.h"
#include "core/imaging/dib_sampling.h"

#include <cstdint>
#include <functional>
#include <ostream>

namespace showsaver {

// Shows a colour as (red, green, blue, alpha) in failure messages.
void PrintTo(const RgbaColor& color, std::ostream* out);

} // namespace showsaver

namespace showsaver::testing {

// An opaque colour from channel values 0-255.
[[nodiscard]] constexpr RgbaColor Opaque(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue), 255};
}

// A picture made with DibCreate (16, 24 or 32 bits) whose pixel in column x and memory row r
// (r = 0 is the bottom row) is paint(x, r). 16-bit pixels keep the top five bits of each
// channel; 32-bit pixels carry the alpha as their fourth byte.
[[nodiscard]] HDIB PaintDib(int width, int height, int bitCount,
                            const std::function<RgbaColor(int x, int memoryRow)>& paint);
// A picture of one colour.
[[nodiscard]] HDIB FillDib(int width, int height, int bitCount, RgbaColor color);

// The bytes of the pixel in column x and memory row r of a picture with a valid layout.
[[nodiscard]] const std::uint8_t* PixelBytes(const HDIB& dib, int x, int memoryRow);
// A 24 or 32-bit pixel as colour (alpha 255 for 24 bits).
[[nodiscard]] RgbaColor PixelOf(const HDIB& dib, int x, int memoryRow);
// A 16-bit pixel as its value.
[[nodiscard]] std::uint16_t Pixel16(const HDIB& dib, int x, int memoryRow);
// A 32-bit pixel as its value (blue in the low byte).
[[nodiscard]] std::uint32_t Pixel32(const HDIB& dib, int x, int memoryRow);

} // namespace showsaver::testing
