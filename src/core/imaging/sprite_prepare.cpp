/*
 * Turns a picture into sprite pixels in the display's 8, 16 or 32-bit layout, plus an optional
 * alpha mask. SpriteSource chooses what to read: a smooth resample for a scaled 32-bit picture,
 * otherwise the picture itself, scaled by the row sampler. It also fixes the result size and the
 * key threshold. PrepareSprite8 dithers the sampled rows into display indexes, testing the key
 * inside the dither. PrepareDirect writes 16 or 32-bit pixels one by one through a per-depth
 * writer and tests the key on the sampled colour. DibToRgba32 and DibFlatten are separate
 * whole-picture conversions through DibPixelReader.
 */
#include "core/imaging/sprite_prepare.h"

#include "core/imaging/dib_sampling.h"
#include "core/imaging/display_palette.h"
#include "core/imaging/resample.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace showsaver {
namespace {

// Byte offsets of the image-size and colours-used fields inside the 40-byte header that
// CreateScreenBlock fills in.
constexpr std::size_t kImageSizeField = 20;
constexpr std::size_t kColorsUsedField = 32;
// The key threshold spans the whole distance range 0-765 at tolerance 50: T = tolerance × 1530
// div 100.
constexpr int kToleranceRange = 1530;

// An empty block laid out as the screen-format image creates it: a 40-byte header whose only
// fields are size, width, height, planes, bit count and, for 16 and 32 bits, the image size;
// at 8 bits the display palette as a 256-entry table (colour-used field 0, which means 256).
[[nodiscard]] HDIB CreateScreenBlock(int width, int height, int depth) {
    // A failed DibCreate fails DibCheckFormat below, so a null block comes back instead of a
    // half-built one.
    HDIB block = DibCreate(width, height, depth);
    const auto f = DibCheckFormat(block.View());
    if (!f) {
        return {};
    }
    if (depth == 8) {
        StoreLE32(block.Data() + kColorsUsedField, 0);
        WriteDisplayColorTable(block.Data() + f->headerSize);
    } else {
        // Example: a 32-bit block 10 wide and 5 high has a 40-byte stride, so this field becomes
        // 200.
        StoreLE32(block.Data() + kImageSizeField,
                  static_cast<std::uint32_t>(f->stride * static_cast<std::size_t>(height)));
    }
    return block;
}

// Sum of the channel differences, from 0 to 765. At tolerance 50 the threshold is 765, so every
// pixel counts as the key; at tolerance 10 it is 153.
[[nodiscard]] int KeyDistance(int red, int green, int blue, const RgbColor& key) {
    return std::abs(red - key.red) + std::abs(green - key.green) + std::abs(blue - key.blue);
}

// What every depth shares: the picture to read (the smooth resample of a scaled 32-bit
// picture, or the picture itself), the result size and the mask.
class SpriteSource {
public:
    // The sampler reads through the reader, which may read the member resample: never moved.
    SpriteSource(const SpriteSource&) = delete;
    SpriteSource& operator=(const SpriteSource&) = delete;

    // Every early return leaves m_valid false, so callers only need IsValid().
    SpriteSource(const HDIB& picture, const SpritePreparation& options) {
        const int depth = DibBitCount(picture);
        if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
            return;
        }
        const HDIB* source = &picture;
        bool scaled = options.scaleX != 100 || options.scaleY != 100;
        // The size is computed in 64 bits and checked against kMaxDibSide before being narrowed to
        // int below.
        const SpriteSize size = ScaledSpriteSize(DibWidth(picture), DibHeight(picture), options);
        // A zoom of zero (or a phase taller than the picture) leaves nothing to draw.
        if (size.width <= 0 || size.height <= 0 || size.width > kMaxDibSide ||
            size.height > kMaxDibSide) {
            return;
        }
        // Only scaled 32-bit pictures get the smooth resample. If ResampleDib returns null, source
        // stays the picture and scaled stays true, so the row sampler does the scaling instead.
        if (depth == 32 && scaled) {
            m_resampled =
                ResampleDib(picture, static_cast<int>(size.width), static_cast<int>(size.height));
            if (m_resampled) {
                source = &m_resampled;
                scaled = false;
            }
        }
        m_reader.emplace(*source);
        if (!m_reader->IsValid() || m_reader->Width() == 0 || m_reader->Height() == 0) {
            return;
        }
        // When not scaled, the result takes the reader's own size, which is the resample's size
        // when one was made.
        m_width = scaled ? static_cast<int>(size.width) : m_reader->Width();
        m_height = scaled ? static_cast<int>(size.height) : m_reader->Height();
        // The sampler keeps a reference to *m_reader, so the reader must outlive it in this
        // object.
        m_sampler.emplace(*m_reader, m_width, m_height);
        // 32-bit pictures are made transparent by their mask, never by the colour key.
        m_keyedByColor = depth != 32;
        // A mask is only made when the 32-bit picture already has its final size. A failed
        // resample leaves scaled true, so the result has no mask.
        m_wantsMask = depth == 32 && !scaled && options.maskWanted;
        // Example: tolerance 20 gives 20 × 1530 / 100 = 306.
        m_threshold = options.tolerance * kToleranceRange / 100;
        m_valid = m_sampler->IsValid();
    }

    [[nodiscard]] bool IsValid() const { return m_valid; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int Threshold() const { return m_threshold; }
    // False for 32-bit pictures on deeper displays, which are made transparent by their mask.
    [[nodiscard]] bool KeyedByColor() const { return m_keyedByColor; }
    void Row(int y, RgbaColor* out) const { m_sampler->Row(y, out); }

    // The fourth bytes of the picture in memory row order, when they are wanted.
    [[nodiscard]] bool FillMask(std::vector<std::uint8_t>& mask) const {
        // Returning true without touching mask leaves the caller's mask empty, which means no
        // mask.
        if (!m_wantsMask) {
            return true;
        }
        std::vector<RgbaColor> line;
        try {
            mask.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
            line.resize(static_cast<std::size_t>(m_width));
        } catch (const std::bad_alloc&) {
            // On allocation failure the mask is emptied so a partial buffer is never handed on.
            mask.clear();
            return false;
        }
        for (int y = 0; y < m_height; ++y) {
            Row(y, line.data());
            // Mask row y holds the alphas of sampler row y, one byte per pixel with no padding.
            std::uint8_t* out = mask.data() + static_cast<std::size_t>(y) * m_width;
            for (int x = 0; x < m_width; ++x) {
                out[x] = line[static_cast<std::size_t>(x)].alpha;
            }
        }
        return true;
    }

private:
    HDIB m_resampled;
    std::optional<DibPixelReader> m_reader;
    std::optional<ScaledRowSampler> m_sampler;
    int m_width = 0;
    int m_height = 0;
    int m_threshold = 0;
    bool m_keyedByColor = true;
    bool m_wantsMask = false;
    bool m_valid = false;
};

// The 16 and 32-bit preparations: one pixel at a time from the sampled row.
template <typename WritePixel>
[[nodiscard]] PreparedSprite PrepareDirect(const HDIB& picture, const SpritePreparation& options,
                                           int depth, WritePixel writePixel) {
    const SpriteSource source(picture, options);
    if (!source.IsValid()) {
        return {};
    }
    PreparedSprite result;
    // The block is checked through f together with the mask below. A null block makes
    // DibCheckFormat fail, and the function returns an empty result.
    result.pixels = CreateScreenBlock(source.Width(), source.Height(), depth);
    const auto f = DibCheckFormat(result.pixels.View());
    std::vector<RgbaColor> line;
    try {
        line.resize(static_cast<std::size_t>(source.Width()));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!f || !source.FillMask(result.mask)) {
        return {};
    }
    // Key testing needs both the enabled flag and a picture that is keyed by colour, so 32-bit
    // pictures are never tested.
    const bool keyed = options.keyEnabled && source.KeyedByColor();
    for (int y = 0; y < source.Height(); ++y) {
        source.Row(y, line.data());
        std::uint8_t* out =
            result.pixels.Data() + f->bitsOffset + static_cast<std::size_t>(y) * f->stride;
        for (int x = 0; x < source.Width(); ++x) {
            const RgbaColor& c = line[static_cast<std::size_t>(x)];
            const bool transparent = keyed && KeyDistance(c.red, c.green, c.blue,
                                                          options.keyColor) <= source.Threshold();
            writePixel(out, x, c, transparent);
        }
    }
    return result;
}

} // namespace

SpriteSize ScaledSpriteSize(int width, int height, const SpritePreparation& options) {
    SpriteSize size;
    size.width = std::int64_t{options.scaleX} * width / 100;
    // A count of 0 or 1, or a negative one, takes the single-picture formula, so the division
    // below never divides by zero.
    if (options.phaseCount < 2) {
        size.height = std::int64_t{options.scaleY} * height / 100;
    } else {
        // Each phase height is truncated before scaling so all phases keep the same row count.
        // Example: height 100, 3 phases, scaleY 50 gives 3 × (50 × 33 / 100) = 48, not 50.
        size.height = std::int64_t{options.phaseCount} *
                      (std::int64_t{options.scaleY} * (height / options.phaseCount) / 100);
    }
    return size;
}

PreparedSprite PrepareSprite8(const HDIB& picture, const SpritePreparation& options) {
    const SpriteSource source(picture, options);
    if (!source.IsValid()) {
        return {};
    }
    const int width = source.Width();
    PreparedSprite result;
    result.pixels = CreateScreenBlock(width, source.Height(), 8);
    const auto f = DibCheckFormat(result.pixels.View());
    std::vector<RgbaColor> line;
    try {
        line.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!f || !source.FillMask(result.mask)) {
        return {};
    }
    // Feeds the ditherer one sampled row at a time. The alpha byte is dropped here; a 32-bit
    // picture's alpha reaches the result only through the mask.
    const auto readRow = [&](int row, DitherColor* values) {
        source.Row(row, line.data());
        for (int x = 0; x < width; ++x) {
            const RgbaColor& c = line[static_cast<std::size_t>(x)];
            values[x] = {c.red, c.green, c.blue};
        }
    };
    std::uint8_t* bits = result.pixels.Data() + f->bitsOffset;
    // f is captured by reference; it is the local optional checked above and lives until the
    // dither ends.
    const auto targetRow = [bits, &f](int row) {
        return bits + static_cast<std::size_t>(row) * f->stride;
    };
    // The key is tested on the colour with the error from the row below only, before the
    // error from the left neighbour; a transparent pixel still passes its error on. This holds
    // for 32-bit pictures too.
    const RgbColor key = options.keyColor;
    const int threshold = source.Threshold();
    // The first two arguments are not used by this filter. A match replaces the dithered index
    // with kSpriteKeyIndex.
    const auto keyFilter = [key, threshold](int, int, const DitherColor& fromBelow,
                                            std::uint8_t index) {
        const bool transparent =
            KeyDistance(fromBelow.red, fromBelow.green, fromBelow.blue, key) <= threshold;
        return transparent ? kSpriteKeyIndex : index;
    };
    // Without the key the overload without a filter is used, so no pixel is forced to index 255 by
    // the key test.
    const bool dithered =
        options.keyEnabled ? DitherToDisplay(width, source.Height(), readRow, targetRow, keyFilter)
                           : DitherToDisplay(width, source.Height(), readRow, targetRow);
    // A failed dither drops the whole result, mask included.
    if (!dithered) {
        return {};
    }
    return result;
}

PreparedSprite PrepareSprite16(const HDIB& picture, const SpritePreparation& options) {
    return PrepareDirect(
        picture, options, 16, [](std::uint8_t* row, int x, const RgbaColor& c, bool transparent) {
            // Packs 5-5-5 with red in bits 10 to 14. Example: (255, 128, 0) gives 31 × 1024 + 16 ×
            // 32 = 0x7E00. A packed colour never exceeds 0x7FFF, so it can never equal
            // kSpriteKey16 (0xFFFF).
            const unsigned v = transparent
                                   ? kSpriteKey16
                                   : (c.red / 8u) * 1024u + (c.green / 8u) * 32u + c.blue / 8u;
            // The low byte is stored first (little-endian).
            row[2 * x] = static_cast<std::uint8_t>(v);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        });
}

PreparedSprite PrepareSprite32(const HDIB& picture, const SpritePreparation& options) {
    return PrepareDirect(picture, options, 32,
                         [](std::uint8_t* row, int x, const RgbaColor& c, bool transparent) {
                             std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
                             if (transparent) {
                                 // Stored little-endian, the key's fourth byte is 1, while opaque
                                 // pixels write 0 there. So even pure white cannot be mistaken for
                                 // the key.
                                 StoreLE32(p, kSpriteKey32);
                             } else {
                                 p[0] = c.blue;
                                 p[1] = c.green;
                                 p[2] = c.red;
                                 p[3] = 0;
                             }
                         });
}

HDIB DibToRgba32(const HDIB& picture) {
    const DibPixelReader reader(picture);
    const int depth = reader.BitCount();
    // Only depths 15 and 16 are refused here; every other depth the reader accepts is converted.
    if (!reader.IsValid() || depth == 15 || depth == 16) {
        return {};
    }
    HDIB result = DibCreate(reader.Width(), reader.Height(), 32);
    const auto f = DibCheckFormat(result.View());
    if (!f) {
        return {};
    }
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* source = reader.Row(y);
        std::uint8_t* out = result.Data() + f->bitsOffset + static_cast<std::size_t>(y) * f->stride;
        for (int x = 0; x < reader.Width(); ++x, out += 4) {
            // Pictures without a fourth byte read as opaque.
            const RgbaColor c = reader.At(source, x);
            // Written in blue, green, red, alpha order, as the block stores its pixels.
            out[0] = c.blue;
            out[1] = c.green;
            out[2] = c.red;
            out[3] = c.alpha;
        }
    }
    return result;
}

HDIB DibFlatten(const HDIB& picture, ColorRef background) {
    const DibPixelReader reader(picture);
    const int depth = reader.BitCount();
    // Depths other than 8, 24 and 32 give null, even when the reader could read them.
    if (!reader.IsValid() || (depth != 8 && depth != 24 && depth != 32)) {
        return {};
    }
    HDIB result = DibCreate(reader.Width(), reader.Height(), 24);
    const auto f = DibCheckFormat(result.View());
    if (!f) {
        return {};
    }
    // The low byte of background is red, the next is green and the third is blue. Any higher bits
    // are ignored.
    const int backRed = static_cast<int>(background & 0xFF);
    const int backGreen = static_cast<int>((background >> 8) & 0xFF);
    const int backBlue = static_cast<int>((background >> 16) & 0xFF);
    // A is the pixel's fourth byte. A = 255 gives the channel and A = 0 gives the background.
    // Example: A = 128, channel 255, background 0 gives 128 × 255 / 255 = 128.
    const auto blend = [](int a, int channel, int back) {
        return static_cast<std::uint8_t>((a * channel + (255 - a) * back) / 255);
    };
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* source = reader.Row(y);
        std::uint8_t* out = result.Data() + f->bitsOffset + static_cast<std::size_t>(y) * f->stride;
        for (int x = 0; x < reader.Width(); ++x, out += 3) {
            const RgbaColor c = reader.At(source, x);
            if (depth == 32) {
                out[0] = blend(c.alpha, c.blue, backBlue);
                out[1] = blend(c.alpha, c.green, backGreen);
                out[2] = blend(c.alpha, c.red, backRed);
            } else {
                // At 8 and 24 bits the colour is copied as read, and any alpha is ignored.
                out[0] = c.blue;
                out[1] = c.green;
                out[2] = c.red;
            }
        }
    }
    return result;
}

} // namespace showsaver
