#include "core/imaging/dib_sampling.h"
#include "core/imaging/display_palette.h"
#include "core/imaging/resample.h"
#include "core/imaging/sprite_prepare.h"
#include "support/dib_builders.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::PaintDib;

// Three columns and three rows, each picked out by its own level: red by column, blue by row.
// 0, 85 and 170 are display-palette levels, so the 8-bit results hold them without dithering.
constexpr std::array<int, 3> kLevels = {0, 85, 170};

// Every routine that scales by sampling shows each source column and row exactly twice at 200
// percent, the first and the last included: destination pixel d shows source pixel d div 2.
TEST(ScaledSampling, AWholeEnlargementShowsEverySourcePixelEquallyOften) {
    using Scale = std::function<HDIB(const HDIB& picture, int width, int height)>;
    struct Case {
        const char* what;
        int sourceBits;
        // The levels the result shows: a 16-bit source keeps the top five bits of each level.
        std::array<int, 3> shown;
        Scale scale;
    };
    const auto sprite = [](PreparedSprite (*prepare)(const HDIB&, const SpritePreparation&)) {
        return [prepare](const HDIB& picture, int, int) {
            SpritePreparation options;
            options.scaleX = 200;
            options.scaleY = 200;
            return prepare(picture, options).pixels;
        };
    };
    const Case cases[] = {
        // A stretched background on an 8-bit screen.
        {"StretchDib8", 24, kLevels, StretchDib8},
        // A stretched background of a depth the smooth resampling does not take.
        {"StretchDib24 of 16 bits", 16, {0, 80, 168}, StretchDib24},
        // The preview's shrink, asked for a larger size.
        {"ShrinkDib24", 24, kLevels, ShrinkDib24},
        // Sprites zoomed to 200 percent on 8 and 32-bit screens.
        {"PrepareSprite8", 24, kLevels, sprite(PrepareSprite8)},
        {"PrepareSprite32", 24, kLevels, sprite(PrepareSprite32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Memory row r is top-down row 2 - r.
        const HDIB picture = PaintDib(3, 3, c.sourceBits, [](int x, int memoryRow) {
            return testing::Opaque(kLevels[static_cast<std::size_t>(x)], 0,
                                   kLevels[static_cast<std::size_t>(2 - memoryRow)]);
        });
        const HDIB result = c.scale(picture, 6, 6);
        ASSERT_TRUE(result);
        ASSERT_EQ(DibWidth(result), 6);
        ASSERT_EQ(DibHeight(result), 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const RgbColor shown = DibGetPixelColor(result, x, y);
                EXPECT_EQ(shown.red, c.shown[static_cast<std::size_t>(x / 2)]) << x << "," << y;
                EXPECT_EQ(shown.blue, c.shown[static_cast<std::size_t>(y / 2)]) << x << "," << y;
            }
        }
    }
}

// Shrinking averages the source pixels whose centres lie within each destination pixel, so every
// source pixel counts once, the last one included, and a row is the one under the centre.
TEST(ScaledSampling, AShrinkAveragesEverySourceColumnOnceAndTakesTheCentreRow) {
    // Six columns to four: each destination pixel is 1.5 source pixels wide; the centres 0.5,
    // 1.5, ... fall into [0, 1.5), [1.5, 3), [3, 4.5), [4.5, 6): columns {0}, {1, 2}, {3}, {4, 5}.
    const std::array<int, 6> reds = {10, 20, 40, 60, 100, 200};
    // Four memory rows to two: centres ((2r + 1) x 4) div 4 = rows 1 and 3.
    const HDIB picture = PaintDib(6, 4, 24, [&reds](int x, int memoryRow) {
        return testing::Opaque(reds[static_cast<std::size_t>(x)], memoryRow * 50, 0);
    });
    const HDIB dib = ShrinkDib24(picture, 4, 2);
    ASSERT_TRUE(dib);
    const int expectedReds[4] = {10, 30, 60, 150};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(testing::PixelOf(dib, x, 0).red, expectedReds[x]) << x;
        EXPECT_EQ(testing::PixelOf(dib, x, 0).green, 50) << x;
        EXPECT_EQ(testing::PixelOf(dib, x, 1).green, 150) << x;
    }
}

} // namespace
} // namespace showsaver
