#pragma once

#include "core/imaging/dib.h"
#include "core/imaging/dib_colors.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace showsaver {

// One pixel with its fourth byte; pictures without one read as opaque (255).
struct RgbaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

// Reads the pixels of an uncompressed picture of 1, 4, 8, 15, 16, 24 or 32 bits: the indexed
// depths and 24 bits through DibColorReader, 15 and 16 bits as 5-5-5 (field × 8), 32 bits as
// blue, green, red and the fourth byte. The picture must outlive the reader.
class DibPixelReader {
public:
    explicit DibPixelReader(const HDIB& dib);

    // False for a malformed or run-length compressed picture and for other depths.
    [[nodiscard]] bool IsValid() const { return m_bits != nullptr; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int BitCount() const { return m_bitCount; }
    // Memory row 0 is the bottom row of the picture.
    [[nodiscard]] const std::uint8_t* Row(int memoryRow) const {
        return m_bits + static_cast<std::size_t>(memoryRow) * m_stride;
    }
    [[nodiscard]] RgbaColor At(const std::uint8_t* row, int x) const {
        switch (m_bitCount) {
        case 15:
        case 16: {
            const unsigned v = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
            return {Expand5(v >> 10), Expand5(v >> 5), Expand5(v), 255};
        }
        case 32:
            return {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]};
        default: {
            const RgbColor c = m_colors.At(row, x);
            return {c.red, c.green, c.blue, 255};
        }
        }
    }

private:
    static std::uint8_t Expand5(unsigned field) {
        return static_cast<std::uint8_t>((field & 0x1Fu) << 3);
    }

    DibColorReader m_colors;
    const std::uint8_t* m_bits = nullptr;
    std::size_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
};

// Samples a picture at another size the way the stretching routines do, by pixel centres:
// destination row y (memory order) reads the source row under its centre,
// ((2y + 1) × source height) ÷ (2 × height); destination column x averages the source columns
// whose centres lie within it, or, when it is narrower than a source pixel, takes the column
// under its centre. Every channel, the fourth byte too, is summed and divided by the pixel
// count (integer division). At the source's own size this reads every pixel as it is; at a
// whole enlargement factor k every source pixel appears k times.
class ScaledRowSampler {
public:
    // The reader must be valid and hold at least one pixel; width and height positive.
    ScaledRowSampler(const DibPixelReader& reader, int width, int height);

    // False when the column spans could not be allocated.
    [[nodiscard]] bool IsValid() const {
        return m_spans.size() == static_cast<std::size_t>(m_width);
    }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    // Fills out[0..width) with destination row y (memory order).
    void Row(int y, RgbaColor* out) const;

private:
    const DibPixelReader& m_reader;
    int m_width = 0;
    int m_height = 0;
    bool m_identity = false;
    std::vector<std::pair<int, int>> m_spans; // [first, end) source columns per column
};

} // namespace showsaver
