#pragma once

#include "core/imaging/dib.h"

#include <cstdint>
#include <vector>

namespace showsaver {

// How a sprite's picture is to be turned into display pixels.
struct SpritePreparation {
    RgbColor keyColor;
    // Percentage; pixels whose key distance |ΔR| + |ΔG| + |ΔB| is at most
    // tolerance × 1530 div 100 are transparent while the key is enabled.
    int tolerance = 0;
    bool keyEnabled = false;
    // Percentages of the picture's width and height.
    int scaleX = 100;
    int scaleY = 100;
    // Phases stacked vertically in the picture; each keeps the same whole number of rows.
    int phaseCount = 1;
    // Whether a 32-bit picture's fourth bytes are wanted as an alpha mask.
    bool maskWanted = false;
};

// The prepared pixels in the display's format, laid out as the screen-format image holds them
// (40-byte header; 8 bits: the display palette as a 256-entry table and rows of (width + 3)
// rounded down to four bytes; 16 bits: 5-5-5 rows of (width + width mod 2) × 2 bytes; 32 bits:
// rows of 4 × width bytes), and the alpha mask: one byte per pixel, rows of width bytes in the
// same bottom-up order, empty when there is none.
struct PreparedSprite {
    HDIB pixels;
    std::vector<std::uint8_t> mask;
};

// Transparent markers of the prepared formats.
inline constexpr std::uint8_t kSpriteKeyIndex = 255;
inline constexpr std::uint16_t kSpriteKey16 = 0xFFFF;
inline constexpr std::uint32_t kSpriteKey32 = 0x01FFFFFF;

// The size a picture of width × height gets at the preparation's scale: scaleX × width div 100
// wide, and scaleY × height div 100 high, or phaseCount × (scaleY × (height div phaseCount)
// div 100) for two phases or more.
struct SpriteSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
[[nodiscard]] SpriteSize ScaledSpriteSize(int width, int height, const SpritePreparation& options);

// A picture of 1, 4, 8, 24 or 32 bits prepared for a display of 8 bits: dithered display
// indexes, 255 where the key makes the pixel transparent. The key is tested on each pixel's
// colour plus the error diffused into it from the row below, for every depth.
[[nodiscard]] PreparedSprite PrepareSprite8(const HDIB& picture, const SpritePreparation& options);

// A picture of 1, 4, 8, 24 or 32 bits prepared for a display of 16 or 32 bits. A 32-bit
// picture is scaled smoothly and never keyed by colour; its fourth bytes go into the mask
// when wanted. Other pictures are sampled with averaged column spans. Null pixels (and no
// mask) for other depths, a scaled size of zero, and when memory runs out.
[[nodiscard]] PreparedSprite PrepareSprite16(const HDIB& picture, const SpritePreparation& options);
[[nodiscard]] PreparedSprite PrepareSprite32(const HDIB& picture, const SpritePreparation& options);

// The picture as 32 bits with alpha, from 1, 4, 8, 24 or 32 bits: every pixel opaque (255)
// except that 32-bit pictures keep their own fourth byte. Null for other depths.
[[nodiscard]] HDIB DibToRgba32(const HDIB& picture);
// The picture as 24 bits flattened onto background, from 8, 24 or 32 bits: each channel of a
// 32-bit pixel becomes (A × channel + (255 − A) × background) div 255. Null for other depths.
[[nodiscard]] HDIB DibFlatten(const HDIB& picture, ColorRef background);

} // namespace showsaver
