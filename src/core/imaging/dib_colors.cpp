/*
 * Builds a reader for an uncompressed 1, 4, 8 or 24-bit picture that DibCheckFormat accepts,
 * copying any colour table and recording where the rows lie.
 */
#include "core/imaging/dib_colors.h"

#include <algorithm>

namespace showsaver {

DibColorReader::DibColorReader(const HDIB& dib) {
    const auto format = DibCheckFormat(dib.View());
    // Returning early leaves the row pointer null, which IsValid reports as false.
    if (!format || format->compression != kBiRgb) {
        return;
    }
    const int bitCount = format->bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        return;
    }
    if (bitCount != 24) {
        // The table holds 256 entries, so larger counts are cut there; table entries are stored
        // blue, green, red and step by the format's entry size.
        const std::uint32_t count = std::min<std::uint32_t>(format->colorCount, 256);
        const std::uint8_t* entry = dib.Data() + format->headerSize;
        for (std::uint32_t i = 0; i < count; ++i, entry += format->colorEntrySize) {
            m_table[i] = {entry[2], entry[1], entry[0]};
        }
    }
    m_bits = dib.Data() + format->bitsOffset;
    m_stride = format->stride;
    m_width = format->width;
    m_height = format->height;
    m_bitCount = bitCount;
}

} // namespace showsaver
