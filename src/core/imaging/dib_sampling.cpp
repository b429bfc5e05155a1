#include "core/imaging/dib_sampling.h"

#include "core/base/mul_div.h"

#include <algorithm>
#include <new>

namespace showsaver {

DibPixelReader::DibPixelReader(const HDIB& dib) : m_colors(dib) {
    const auto format = DibCheckFormat(dib.View());
    if (!format || format->compression == kBiRle8 || format->compression == kBiRle4) {
        return;
    }
    const int bitCount = format->bitCount;
    const bool direct = bitCount == 15 || bitCount == 16 || bitCount == 32;
    if (!direct && !m_colors.IsValid()) {
        return;
    }
    m_bits = dib.Data() + format->bitsOffset;
    m_stride = format->stride;
    m_width = format->width;
    m_height = format->height;
    m_bitCount = bitCount;
}

ScaledRowSampler::ScaledRowSampler(const DibPixelReader& reader, int width, int height)
    : m_reader(reader), m_width(width), m_height(height) {
    m_identity = width == reader.Width() && height == reader.Height();
    try {
        m_spans.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        m_spans.clear();
        return;
    }
    const int sourceWidth = reader.Width();
    const int lastColumn = sourceWidth - 1;
    for (int x = 0; x < width; ++x) {
        const int first = std::clamp(MulDiv(x, sourceWidth, width), 0, lastColumn);
        const int end = std::clamp(MulDiv(x + 1, sourceWidth, width), 0, lastColumn);
        m_spans[static_cast<std::size_t>(x)] = {first, std::max(end, first + 1)};
    }
}

void ScaledRowSampler::Row(int y, RgbaColor* out) const {
    const int sourceHeight = m_reader.Height();
    const int sourceRow = std::clamp(MulDiv(y, sourceHeight, m_height), 0, sourceHeight - 1);
    const std::uint8_t* row = m_reader.Row(sourceRow);
    if (m_identity) {
        for (int x = 0; x < m_width; ++x) {
            out[x] = m_reader.At(row, x);
        }
        return;
    }
    for (int x = 0; x < m_width; ++x) {
        const auto [first, end] = m_spans[static_cast<std::size_t>(x)];
        int red = 0;
        int green = 0;
        int blue = 0;
        int alpha = 0;
        for (int i = first; i < end; ++i) {
            const RgbaColor c = m_reader.At(row, i);
            red += c.red;
            green += c.green;
            blue += c.blue;
            alpha += c.alpha;
        }
        const int count = end - first;
        out[x] = {static_cast<std::uint8_t>(red / count), static_cast<std::uint8_t>(green / count),
                  static_cast<std::uint8_t>(blue / count),
                  static_cast<std::uint8_t>(alpha / count)};
    }
}

} // namespace showsaver
