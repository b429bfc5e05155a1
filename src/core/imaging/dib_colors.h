#pragma once

#include "core/imaging/dib.h"

#include <array>
#include <cstdint>

namespace showsaver {

// Reads the red, green and blue of the pixels of an uncompressed 1, 4, 8 or 24-bit picture,
// the indexed depths through a copy of their colour table. The converters of the imaging
// subsystem all take their source colours this way. The picture must outlive the reader.
class DibColorReader {
public:
    explicit DibColorReader(const HDIB& dib);

    // False for a malformed or compressed picture and for other depths.
    [[nodiscard]] bool IsValid() const { return m_bits != nullptr; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int BitCount() const { return m_bitCount; }
    // Memory row 0 is the bottom row of the picture.
    [[nodiscard]] const std::uint8_t* Row(int memoryRow) const {
        return m_bits + static_cast<std::size_t>(memoryRow) * m_stride;
    }
    [[nodiscard]] RgbColor At(const std::uint8_t* row, int x) const {
        switch (m_bitCount) {
        case 1:
            return m_table[(row[x / 8] >> (7 - x % 8)) & 1u];
        case 4:
            return m_table[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu];
        case 8:
            return m_table[row[x]];
        default:
            return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        }
    }

private:
    const std::uint8_t* m_bits = nullptr;
    std::size_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    // Indexes past the picture's own table read as black rather than whatever follows it.
    std::array<RgbColor, 256> m_table{};
};

} // namespace showsaver
