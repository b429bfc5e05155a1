#pragma once

#include "core/imaging/dib.h"

#include <array>
#include <cstdint>
#include <functional>

namespace showsaver {

inline constexpr int kDisplayPaletteSize = 256;

// Entry index of the fixed display palette used on screens of 256 colours or fewer. Red comes
// from index bits 7-6, green from bits 5-3 and blue from bits 2-1, each spread over 0-255 with
// the rounding of the original tables; bit 0 carries no colour, so entries 2k and 2k + 1 match.
[[nodiscard]] constexpr PaletteEntry DisplayPaletteEntry(int index) {
    const int red = ((index & 0xC0) * 255 + 96) / 192;
    const int green = ((index & 0x38) * 1020 + 112) / 224;
    const int blue = ((index & 0x06) * 8160 + 96) / 192;
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue), 0};
}

// Replaces the palette's entries by the 256 entries of the display palette (flags 0). The host
// turns the data into its own palette object when it presents through one.
void CreateDisplayPalette(Palette& palette);

// The flag of a palette entry that keeps a system palette slot of its own instead of being
// matched to an equal colour already there.
inline constexpr std::uint8_t kPaletteNoCollapse = 0x04;

// The entries of an identity palette, made from the system palette's entries as read back after
// the palette was realised: the colours stay, the flags become 0 for the first 128 and the last
// 128 entries and no-collapse for those between (which only a system palette of more than 256
// entries has).
[[nodiscard]] Palette IdentityPaletteEntries(Palette systemEntries);

// The display index of a colour: each channel keeps its top bits (two for red and blue, three
// for green), without rounding to the nearest level. Only even indexes come out, so odd ones
// (255 above all) are free as markers.
[[nodiscard]] constexpr std::uint8_t QuantizeToDisplay(int red, int green, int blue) {
    return static_cast<std::uint8_t>((red & 0xC0) | ((green & 0xE0) >> 2) | ((blue & 0xC0) >> 5));
}

// The error-diffusion weights: Wn[e] = sign(e) × ⌊(n × |e| + 8) / 16⌋ for errors e from −256
// to 255, looked up instead of divided.
class DitherTables {
public:
    static constexpr int kMinError = -256;
    static constexpr int kMaxError = 255;

    DitherTables();
    [[nodiscard]] int W1(int error) const { return m_w1[static_cast<std::size_t>(error + 256)]; }
    [[nodiscard]] int W3(int error) const { return m_w3[static_cast<std::size_t>(error + 256)]; }
    [[nodiscard]] int W5(int error) const { return m_w5[static_cast<std::size_t>(error + 256)]; }
    [[nodiscard]] int W7(int error) const { return m_w7[static_cast<std::size_t>(error + 256)]; }

private:
    using Table = std::array<std::int16_t, 512>;
    Table m_w1{};
    Table m_w3{};
    Table m_w5{};
    Table m_w7{};
};

// The process-wide tables, built on the first call (thread-safe) and kept; later calls only
// return them.
const DitherTables& InitDitherTables();

// One pixel's channel values as the error diffusion carries them; they may leave 0-255 while
// errors accumulate.
struct DitherColor {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Fills values[0..width) with the source colours of one row of the region. Rows are counted in
// processing order: row 0 is the bottom row of the picture (the first row in memory).
using DitherRowSource = std::function<void(int row, DitherColor* values)>;
// Where the width indexes of one row go (same row numbering).
using DitherRowTarget = std::function<std::uint8_t*(int row)>;
// Chooses the byte written for one pixel. It gets the pixel's value with the error diffused
// from the row below but not yet the error from its left neighbour, and the quantised index;
// the error passed on is always that of the quantised index.
using DitherPixelFilter =
    std::function<std::uint8_t(int row, int x, const DitherColor& fromBelow, std::uint8_t index)>;

// The error-diffusion loop every 8-bit producer shares: rows bottom-up, pixels left to right;
// each pixel's channels are clamped to 0-255, quantised with QuantizeToDisplay, and the error
// against the palette colour goes 7/16 right, 5/16 below, 3/16 below-left and 1/16 below-right,
// never across the region's left or right edge and never below its last row. False (nothing
// written) when the row buffers can't be had or the size is negative.
[[nodiscard]] bool DitherToDisplay(int width, int height, const DitherRowSource& source,
                                   const DitherRowTarget& target,
                                   const DitherPixelFilter& filter = {});

// An 8-bit picture of the source's size whose colour table is the display palette and whose
// pixels are the dithered display indexes of the source's colours. Sources of 1, 4, 8 or 24
// bits; null for other depths and when memory runs out.
[[nodiscard]] HDIB ReduceDib8(const HDIB& source);
// The same at width × height: destination row y samples source row MulDiv(y, source height,
// height) and each destination column averages its span of source columns.
[[nodiscard]] HDIB StretchDib8(const HDIB& source, int width, int height);

// Writes the display palette into the 256-entry colour table of an 8-bit picture, as (blue,
// green, red, 0). The table must lie inside the block.
void WriteDisplayColorTable(std::uint8_t* table);

} // namespace showsaver
