#include "core/imaging/dib_sampling.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace showsaver {

namespace {

// The source pixel under the centre of destination pixel d when source pixels are spread over
// destination pixels: ((2d + 1) × source) ÷ (2 × destination). At a whole enlargement factor k
// every source pixel thus appears exactly k times, the first and the last included.
[[nodiscard]] int CentreSample(int d, int source, int destination) {
    return static_cast<int>((2 * std::int64_t{d} + 1) * source / (2 * std::int64_t{destination}));
}

// The first source pixel whose centre lies at or right of the near edge of destination pixel d
// (at d × source ÷ destination). Destination pixel d covers the source pixels from this one up
// to, not including, the one of d + 1; each source pixel thus belongs to exactly one of them.
[[nodiscard]] int FirstCoveredSample(int d, int source, int destination) {
    return static_cast<int>((2 * std::int64_t{d} * source + destination - 1) /
                            (2 * std::int64_t{destination}));
}

} // namespace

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
    // Sampling by pixel centres: a shrinking span averages the source pixels whose centres lie
    // in the destination pixel; an enlarging one, which holds no such centre, takes the source
    // pixel under the destination pixel's centre.
    const int sourceWidth = reader.Width();
    const int lastColumn = sourceWidth - 1;
    for (int x = 0; x < width; ++x) {
        int first = FirstCoveredSample(x, sourceWidth, width);
        int end = FirstCoveredSample(x + 1, sourceWidth, width);
        if (end <= first) {
            first = CentreSample(x, sourceWidth, width);
            end = first + 1;
        }
        first = std::clamp(first, 0, lastColumn);
        end = std::clamp(end, first + 1, sourceWidth);
        m_spans[static_cast<std::size_t>(x)] = {first, end};
    }
}

void ScaledRowSampler::Row(int y, RgbaColor* out) const {
    const int sourceHeight = m_reader.Height();
    const int sourceRow = std::clamp(CentreSample(y, sourceHeight, m_height), 0, sourceHeight - 1);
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
