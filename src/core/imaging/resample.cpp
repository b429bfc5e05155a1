#include "core/imaging/resample.h"

#include "core/imaging/dib_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

namespace showsaver {
namespace {

// A pixel of the working buffers: blue, green, red, fourth byte (0 for 24-bit pictures).
using WorkPixel = std::array<std::uint8_t, 4>;

// Samples whose fourth byte is below this take the colour of an opaque neighbour before the
// interpolation, so that transparent pixels (often black) don't darken the edges they border.
constexpr std::uint8_t kTransparentEdgeLimit = 8;

// Checkerboard under 32-bit pictures: 5-pixel cells alternating between these two greys.
constexpr int kCheckerCell = 5;
constexpr int kCheckerDark = 215;
constexpr int kCheckerLight = 255;

template <typename T>
[[nodiscard]] bool Resize(std::vector<T>& v, std::size_t n) {
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// The picture copied into a working buffer, in memory row order.
struct WorkingSource {
    int width = 0;
    int height = 0;
    std::vector<WorkPixel> pixels;
    [[nodiscard]] const WorkPixel& At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

[[nodiscard]] bool LoadWorkingSource(const HDIB& picture, const DibFormat& f, WorkingSource& out) {
    out.width = f.width;
    out.height = f.height;
    if (!Resize(out.pixels,
                static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height))) {
        return false;
    }
    const std::size_t bytesPerPixel = f.bitCount / 8u;
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* row =
            picture.Data() + f.bitsOffset + static_cast<std::size_t>(y) * f.stride;
        WorkPixel* dst =
            out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width);
        for (int x = 0; x < f.width; ++x, row += bytesPerPixel) {
            dst[x] = {row[0], row[1], row[2], bytesPerPixel == 4 ? row[3] : std::uint8_t{0}};
        }
    }
    return true;
}

// The source pixels one destination coordinate overlaps when shrinking, each with its overlap in
// thousandths of a pixel (truncated).
struct Overlap {
    int index = 0;
    std::uint32_t weight = 0; // 0-1000
};
struct OverlapTable {
    std::vector<Overlap> overlaps;
    std::vector<std::size_t> starts; // overlaps of coordinate d: [starts[d], starts[d + 1])
};

[[nodiscard]] bool BuildOverlaps(int count, double scale, int sourceCount, OverlapTable& table) {
    if (!Resize(table.starts, static_cast<std::size_t>(count) + 1)) {
        return false;
    }
    table.overlaps.clear();
    try {
        for (int d = 0; d < count; ++d) {
            table.starts[static_cast<std::size_t>(d)] = table.overlaps.size();
            const double from = d * scale;
            const double to = (d + 1) * scale;
            const int first = std::max(0, static_cast<int>(std::floor(from)));
            const int last = std::min(sourceCount - 1, static_cast<int>(std::ceil(to)) - 1);
            for (int i = first; i <= last; ++i) {
                const double covered =
                    std::min(i + 1.0, to) - std::max(static_cast<double>(i), from);
                table.overlaps.push_back({i, static_cast<std::uint32_t>(covered * 1000.0)});
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    table.starts[static_cast<std::size_t>(count)] = table.overlaps.size();
    return true;
}

// sum div area without a 64-bit division per channel: the quotient through the reciprocal,
// then corrected to the exact truncated value.
[[nodiscard]] std::uint64_t DivideByArea(std::uint64_t sum, std::uint64_t area, double inverse) {
    auto q = static_cast<std::uint64_t>(static_cast<double>(sum) * inverse);
    while (q > 0 && q * area > sum) {
        --q;
    }
    while ((q + 1) * area <= sum) {
        ++q;
    }
    return q;
}

// Writes one channel set into the result row: blue, green, red and, for 32 bits, the fourth byte.
void StorePixel(std::uint8_t* row, int x, std::size_t bytesPerPixel, const WorkPixel& p) {
    std::uint8_t* d = row + static_cast<std::size_t>(x) * bytesPerPixel;
    d[0] = p[0];
    d[1] = p[1];
    d[2] = p[2];
    if (bytesPerPixel == 4) {
        d[3] = p[3];
    }
}

// Area averaging: each source pixel adds channel × column overlap × row overlap div 1000, and
// the sum is divided by the destination pixel's area in thousandths, trunc(sx × sy × 1000).
[[nodiscard]] bool AreaAverage(const WorkingSource& src, double sx, double sy, HDIB& result,
                               const DibFormat& rf) {
    OverlapTable columns;
    OverlapTable rows;
    if (!BuildOverlaps(rf.width, sx, src.width, columns) ||
        !BuildOverlaps(rf.height, sy, src.height, rows)) {
        return false;
    }
    const auto area = static_cast<std::uint64_t>(sx * sy * 1000.0);
    const double inverse = 1.0 / static_cast<double>(area);
    const std::size_t bytesPerPixel = rf.bitCount / 8u;
    for (int y = 0; y < rf.height; ++y) {
        std::uint8_t* out = result.Data() + rf.bitsOffset + static_cast<std::size_t>(y) * rf.stride;
        const auto rowFirst = rows.starts[static_cast<std::size_t>(y)];
        const auto rowEnd = rows.starts[static_cast<std::size_t>(y) + 1];
        for (int x = 0; x < rf.width; ++x) {
            const auto columnFirst = columns.starts[static_cast<std::size_t>(x)];
            const auto columnEnd = columns.starts[static_cast<std::size_t>(x) + 1];
            std::array<std::uint64_t, 4> sum{};
            for (auto r = rowFirst; r < rowEnd; ++r) {
                const Overlap& row = rows.overlaps[r];
                for (auto c = columnFirst; c < columnEnd; ++c) {
                    const Overlap& column = columns.overlaps[c];
                    const WorkPixel& p = src.At(column.index, row.index);
                    // At most 255 × 1000 × 1000, inside 32 bits.
                    const std::uint32_t weight = column.weight * row.weight;
                    for (std::size_t k = 0; k < 4; ++k) {
                        sum[k] += std::uint32_t{p[k]} * weight / 1000u;
                    }
                }
            }
            WorkPixel averaged{};
            for (std::size_t k = 0; k < 4; ++k) {
                averaged[k] = static_cast<std::uint8_t>(
                    std::min<std::uint64_t>(DivideByArea(sum[k], area, inverse), 255));
            }
            StorePixel(out, x, bytesPerPixel, averaged);
        }
    }
    return true;
}

// Where one destination coordinate samples the source when interpolating.
struct Sample {
    int low = 0;
    int high = 0;
    double fraction = 0.0;
};

[[nodiscard]] bool BuildSamples(int count, double scale, int sourceCount,
                                std::vector<Sample>& out) {
    if (!Resize(out, static_cast<std::size_t>(count))) {
        return false;
    }
    for (int d = 0; d < count; ++d) {
        const double f = d * scale;
        // The product stays below the source size; the limit only guards against rounding.
        const int low = std::min(static_cast<int>(f), sourceCount - 1);
        out[static_cast<std::size_t>(d)] = {low, std::min(low + 1, sourceCount - 1), f - low};
    }
    return true;
}

// Bilinear interpolation between the four neighbours, truncated.
[[nodiscard]] bool Interpolate(const WorkingSource& src, double sx, double sy, bool hasAlpha,
                               HDIB& result, const DibFormat& rf) {
    std::vector<Sample> columns;
    std::vector<Sample> rows;
    if (!BuildSamples(rf.width, sx, src.width, columns) ||
        !BuildSamples(rf.height, sy, src.height, rows)) {
        return false;
    }
    const std::size_t bytesPerPixel = rf.bitCount / 8u;
    for (int y = 0; y < rf.height; ++y) {
        std::uint8_t* out = result.Data() + rf.bitsOffset + static_cast<std::size_t>(y) * rf.stride;
        const Sample& row = rows[static_cast<std::size_t>(y)];
        const double v = row.fraction;
        for (int x = 0; x < rf.width; ++x) {
            const Sample& column = columns[static_cast<std::size_t>(x)];
            const double u = column.fraction;
            // In the order (x0, y0), (x1, y0), (x0, y1), (x1, y1).
            std::array<WorkPixel, 4> p{src.At(column.low, row.low), src.At(column.high, row.low),
                                       src.At(column.low, row.high), src.At(column.high, row.high)};
            if (hasAlpha) {
                const auto reference = std::find_if(p.begin(), p.end(), [](const WorkPixel& s) {
                    return s[3] > kTransparentEdgeLimit;
                });
                if (reference != p.end()) {
                    const WorkPixel colour = *reference;
                    for (WorkPixel& s : p) {
                        if (s[3] < kTransparentEdgeLimit) {
                            s = {colour[0], colour[1], colour[2], s[3]};
                        }
                    }
                }
            }
            WorkPixel blended{};
            for (std::size_t k = 0; k < 4; ++k) {
                const double value = u * (p[1][k] * (1 - v) + p[3][k] * v) +
                                     (1 - u) * (p[0][k] * (1 - v) + p[2][k] * v);
                blended[k] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            }
            StorePixel(out, x, bytesPerPixel, blended);
        }
    }
    return true;
}

// The sampled picture in 24 bits; composite puts 32-bit pixels over the checkerboard.
[[nodiscard]] HDIB SampleTo24(const HDIB& picture, int width, int height, bool composite) {
    const DibPixelReader reader(picture);
    if (!reader.IsValid() || reader.Width() == 0 || reader.Height() == 0 || width <= 0 ||
        height <= 0) {
        return {};
    }
    const ScaledRowSampler sampler(reader, width, height);
    std::vector<RgbaColor> line;
    if (!sampler.IsValid() || !Resize(line, static_cast<std::size_t>(width))) {
        return {};
    }
    HDIB result = DibCreate(width, height, 24);
    const auto rf = DibCheckFormat(result.View());
    if (!rf) {
        return {};
    }
    const bool checkerboard = composite && reader.BitCount() == 32;
    for (int y = 0; y < height; ++y) {
        sampler.Row(y, line.data());
        std::uint8_t* out =
            result.Data() + rf->bitsOffset + static_cast<std::size_t>(y) * rf->stride;
        for (int x = 0; x < width; ++x, out += 3) {
            RgbaColor c = line[static_cast<std::size_t>(x)];
            if (checkerboard) {
                const int a = c.alpha;
                const int g =
                    ((y / kCheckerCell + x / kCheckerCell) % 2 != 0) ? kCheckerDark : kCheckerLight;
                c.red = static_cast<std::uint8_t>((a * c.red + (255 - a) * g) / 255);
                c.green = static_cast<std::uint8_t>((a * c.green + (255 - a) * g) / 255);
                c.blue = static_cast<std::uint8_t>((a * c.blue + (255 - a) * g) / 255);
            }
            out[0] = c.blue;
            out[1] = c.green;
            out[2] = c.red;
        }
    }
    return result;
}

} // namespace

HDIB ResampleDib(const HDIB& picture, int width, int height) {
    const auto f = DibCheckFormat(picture.View());
    if (!f || (f->bitCount != 24 && f->bitCount != 32) || f->compression == kBiRle8 ||
        f->compression == kBiRle4) {
        return {};
    }
    // Nothing can be sampled from an empty picture, and an empty result has no pixels to
    // compute; both are refused instead of dividing by zero.
    if (f->width <= 0 || f->height <= 0 || width <= 0 || height <= 0 || width > kMaxDibSide ||
        height > kMaxDibSide) {
        return {};
    }
    // A side that grows twice or more is worked at target + (target ÷ source − 1) pixels; the
    // surplus is cropped off at the top and right at the end.
    const int quotientX = width / f->width;
    const int quotientY = height / f->height;
    const int extraX = quotientX >= 2 ? quotientX - 1 : 0;
    const int extraY = quotientY >= 2 ? quotientY - 1 : 0;
    const int workWidth = width + extraX;
    const int workHeight = height + extraY;
    if (workWidth == f->width && workHeight == f->height) {
        return DibCopy(picture);
    }
    const double sx = static_cast<double>(f->width) / workWidth;
    const double sy = static_cast<double>(f->height) / workHeight;

    WorkingSource src;
    if (!LoadWorkingSource(picture, *f, src)) {
        return {};
    }
    // Only the part that survives the crop is computed: the working rows and columns are
    // counted from the bottom-left, so the kept part is the first height rows of width pixels.
    HDIB result = DibCreate(width, height, f->bitCount);
    const auto rf = DibCheckFormat(result.View());
    if (!rf) {
        return {};
    }
    const bool ok = (workWidth < f->width && workHeight < f->height)
                        ? AreaAverage(src, sx, sy, result, *rf)
                        : Interpolate(src, sx, sy, f->bitCount == 32, result, *rf);
    if (!ok) {
        return {};
    }
    return result;
}

HDIB StretchDib24(const HDIB& picture, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    HDIB resampled;
    if (width != DibWidth(picture) || height != DibHeight(picture)) {
        resampled = ResampleDib(picture, width, height);
    }
    return SampleTo24(resampled ? resampled : picture, width, height, true);
}

HDIB ShrinkDib24(const HDIB& picture, int width, int height) {
    return SampleTo24(picture, width, height, false);
}

} // namespace showsaver
