#include "core/imaging/display_palette.h"

#include "core/imaging/dib_colors.h"
#include "core/imaging/dib_sampling.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace showsaver {
namespace {

constexpr std::array<PaletteEntry, kDisplayPaletteSize> kDisplayPalette = [] {
    std::array<PaletteEntry, kDisplayPaletteSize> entries{};
    for (int i = 0; i < kDisplayPaletteSize; ++i) {
        entries[static_cast<std::size_t>(i)] = DisplayPaletteEntry(i);
    }
    return entries;
}();

// sign(e) × ⌊(n × |e| + 8) / 16⌋: the weight rounds half up on the error's magnitude, so small
// errors of either sign vanish alike.
std::int16_t Weight(int n, int error) {
    const int magnitude = (n * std::abs(error) + 8) / 16;
    return static_cast<std::int16_t>(error < 0 ? -magnitude : magnitude);
}

// The loop itself; the filtered variant is a separate instantiation so that the ordinary one
// pays nothing per pixel for the hook.
template <bool kFiltered>
void DiffuseRows(int width, int height, const DitherRowSource& source,
                 const DitherRowTarget& target, const DitherPixelFilter& filter,
                 DitherColor* current, DitherColor* next) {
    const DitherTables& w = InitDitherTables();
    source(0, current);
    for (int row = 0; row < height; ++row) {
        const bool hasNext = row + 1 < height;
        if (hasNext) {
            source(row + 1, next);
        }
        std::uint8_t* out = target(row);
        // The error passed to the right travels in these instead of the current row's buffer,
        // so that the filter can see what came from below alone; the sums are the same.
        int carryRed = 0;
        int carryGreen = 0;
        int carryBlue = 0;
        for (int x = 0; x < width; ++x) {
            const DitherColor& fromBelow = current[x];
            const int red = std::clamp(fromBelow.red + carryRed, 0, 255);
            const int green = std::clamp(fromBelow.green + carryGreen, 0, 255);
            const int blue = std::clamp(fromBelow.blue + carryBlue, 0, 255);
            const std::uint8_t index = QuantizeToDisplay(red, green, blue);
            if constexpr (kFiltered) {
                out[x] = filter(row, x, fromBelow, index);
            } else {
                out[x] = index;
            }
            const PaletteEntry& level = kDisplayPalette[index];
            const int errorRed = red - level.red;
            const int errorGreen = green - level.green;
            const int errorBlue = blue - level.blue;
            const bool last = x + 1 == width;
            if (!last) {
                carryRed = w.W7(errorRed);
                carryGreen = w.W7(errorGreen);
                carryBlue = w.W7(errorBlue);
            }
            if (hasNext) {
                next[x].red += w.W5(errorRed);
                next[x].green += w.W5(errorGreen);
                next[x].blue += w.W5(errorBlue);
                if (x > 0) {
                    next[x - 1].red += w.W3(errorRed);
                    next[x - 1].green += w.W3(errorGreen);
                    next[x - 1].blue += w.W3(errorBlue);
                }
                if (!last) {
                    next[x + 1].red += w.W1(errorRed);
                    next[x + 1].green += w.W1(errorGreen);
                    next[x + 1].blue += w.W1(errorBlue);
                }
            }
        }
        std::swap(current, next);
    }
}

// A blank 8-bit picture whose colour table is the display palette.
HDIB CreateDisplayDib(int width, int height) {
    HDIB dib = DibCreate(width, height, 8);
    if (dib) {
        WriteDisplayColorTable(dib.Data() + kInfoHeaderSize);
    }
    return dib;
}

// Dithers the picture's rows with the given source into its pixels; false when the loop could
// not run.
bool DitherInto(HDIB& dib, int width, int height, const DitherRowSource& source) {
    std::uint8_t* bits = DibBits(dib);
    const std::size_t stride = DibStride(width, 8);
    return DitherToDisplay(width, height, source, [bits, stride](int row) {
        return bits + static_cast<std::size_t>(row) * stride;
    });
}

} // namespace

void CreateDisplayPalette(Palette& palette) {
    palette.assign(kDisplayPalette.begin(), kDisplayPalette.end());
}

Palette IdentityPaletteEntries(Palette systemEntries) {
    // The first and the last 128 system entries hold the static colours and the colours GDI
    // matches against; only those between must not collapse onto an equal colour.
    constexpr std::size_t kEdge = 128;
    const std::size_t size = systemEntries.size();
    for (std::size_t i = 0; i < size; ++i) {
        systemEntries[i].flags = i >= kEdge && i + kEdge < size ? kPaletteNoCollapse : 0;
    }
    return systemEntries;
}

void WriteDisplayColorTable(std::uint8_t* table) {
    for (const PaletteEntry& entry : kDisplayPalette) {
        table[0] = entry.blue;
        table[1] = entry.green;
        table[2] = entry.red;
        table[3] = 0;
        table += 4;
    }
}

DitherTables::DitherTables() {
    for (int e = kMinError; e <= kMaxError; ++e) {
        const auto i = static_cast<std::size_t>(e - kMinError);
        m_w1[i] = Weight(1, e);
        m_w3[i] = Weight(3, e);
        m_w5[i] = Weight(5, e);
        m_w7[i] = Weight(7, e);
    }
}

const DitherTables& InitDitherTables() {
    // The static's initialisation runs once, and other threads wait for it.
    static const DitherTables tables;
    return tables;
}

bool DitherToDisplay(int width, int height, const DitherRowSource& source,
                     const DitherRowTarget& target, const DitherPixelFilter& filter) {
    if (width < 0 || height < 0) {
        return false;
    }
    if (width == 0 || height == 0) {
        return true;
    }
    std::vector<DitherColor> buffers;
    try {
        buffers.resize(2 * static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    DitherColor* current = buffers.data();
    DitherColor* next = current + width;
    if (filter) {
        DiffuseRows<true>(width, height, source, target, filter, current, next);
    } else {
        DiffuseRows<false>(width, height, source, target, filter, current, next);
    }
    return true;
}

HDIB ReduceDib8(const HDIB& source) {
    const DibColorReader reader(source);
    if (!reader.IsValid()) {
        return {};
    }
    const int width = reader.Width();
    const int height = reader.Height();
    HDIB result = CreateDisplayDib(width, height);
    if (!result) {
        return {};
    }
    const auto readRow = [&reader, width](int row, DitherColor* values) {
        const std::uint8_t* pixels = reader.Row(row);
        for (int x = 0; x < width; ++x) {
            const RgbColor c = reader.At(pixels, x);
            values[x] = {c.red, c.green, c.blue};
        }
    };
    if (!DitherInto(result, width, height, readRow)) {
        return {};
    }
    return result;
}

HDIB StretchDib8(const HDIB& source, int width, int height) {
    const DibPixelReader reader(source);
    const int depth = reader.BitCount();
    if (!reader.IsValid() || depth == 15 || depth == 16 || depth == 32 || width < 0 || height < 0) {
        return {};
    }
    // An empty result needs no sampling; a source without pixels has nothing to sample.
    if (width == 0 || height == 0) {
        return CreateDisplayDib(width, height);
    }
    if (reader.Width() == 0 || reader.Height() == 0) {
        return {};
    }
    HDIB result = CreateDisplayDib(width, height);
    // The background and sprite routines sample with the same rule, by pixel centres.
    const ScaledRowSampler sampler(reader, width, height);
    std::vector<RgbaColor> line;
    try {
        line.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!result || !sampler.IsValid()) {
        return {};
    }
    const auto readRow = [&](int row, DitherColor* values) {
        sampler.Row(row, line.data());
        for (int x = 0; x < width; ++x) {
            const RgbaColor& c = line[static_cast<std::size_t>(x)];
            values[x] = {c.red, c.green, c.blue};
        }
    };
    if (!DitherInto(result, width, height, readRow)) {
        return {};
    }
    return result;
}

} // namespace showsaver
