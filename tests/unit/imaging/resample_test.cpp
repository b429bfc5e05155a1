#include "core/imaging/resample.h"
#include "support/dib_builders.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::FillDib;
using testing::Opaque;
using testing::PaintDib;
using testing::PixelOf;

TEST(ResampleDib, EnlargingTwoAndAHalfTimesWorksAtOneMorePixelAndCropsTopAndRight) {
    // Red counts the columns and green the memory rows, so interpolated values show where
    // each result pixel sampled the picture.
    const HDIB picture = PaintDib(100, 100, 24, [](int x, int r) { return Opaque(x, r, 0); });
    const HDIB dib = ResampleDib(picture, 250, 250);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibWidth(dib), 250);
    EXPECT_EQ(DibHeight(dib), 250);
    EXPECT_EQ(DibBitCount(dib), 24);
    // Working at 251, column X samples at X × 100 / 251 and interpolates between two columns
    // whose values differ by one, giving trunc(X × 100 / 251): column 5 gets 1 (at 250 it
    // would be 2), column 126 gets 50. The rows count from the bottom, so the top working row
    // is the one cropped: memory row 5 gets 1 and memory row 249 gets 99.
    EXPECT_EQ(PixelOf(dib, 5, 5), Opaque(1, 1, 0));
    EXPECT_EQ(PixelOf(dib, 126, 2), Opaque(50, 0, 0));
    EXPECT_EQ(PixelOf(dib, 0, 249).green, 99);
}

TEST(ResampleDib, ReturnsACopyAtThePicturesOwnSize) {
    for (const int depth : {24, 32}) {
        const HDIB picture = PaintDib(3, 2, depth, [](int, int) {
            return RgbaColor{10, 20, 30, 77};
        });
        const HDIB dib = ResampleDib(picture, 3, 2);
        ASSERT_TRUE(dib);
        EXPECT_NE(dib.Data(), picture.Data());
        ASSERT_EQ(dib.Size(), picture.Size());
        EXPECT_TRUE(std::equal(dib.Data(), dib.Data() + dib.Size(), picture.Data()));
    }
}

TEST(ResampleDib, AveragesAreasInThousandthsWhenBothSidesShrink) {
    // 4 × 4 to 2 × 2: every result pixel is the truncated mean of a 2 × 2 block.
    const int values[4][4] = {{10, 20, 0, 0}, {30, 41, 0, 0}, {0, 0, 255, 255}, {0, 0, 255, 254}};
    const HDIB picture = PaintDib(4, 4, 32, [&values](int x, int r) {
        const auto v = static_cast<std::uint8_t>(values[r][x]);
        return RgbaColor{v, v, v, v};
    });
    const HDIB dib = ResampleDib(picture, 2, 2);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 0, 0), (RgbaColor{25, 25, 25, 25})); // 101 000 div 4000
    EXPECT_EQ(PixelOf(dib, 1, 1), (RgbaColor{254, 254, 254, 254}));
    EXPECT_EQ(PixelOf(dib, 1, 0), (RgbaColor{0, 0, 0, 0}));
}

TEST(ResampleDib, TruncatesPartialOverlapsSoThatWhiteShrinksTo254) {
    // 10 to 3 pixels: sx = 3.333…, the area is trunc(11111.1) = 11111. The corner pixel gets
    // 9 whole pixels (255 000 each), 6 thirds (255 × 333 000 div 1000 = 84 915) and one ninth
    // (255 × 110 889 div 1000 = 28 276): 2 832 766 div 11 111 = 254.
    const HDIB dib = ResampleDib(FillDib(10, 10, 24, Opaque(255, 255, 255)), 3, 3);
    ASSERT_TRUE(dib);
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelOf(dib, x, r), Opaque(254, 254, 254)) << x << ", " << r;
        }
    }
}

// A 2 × 1 picture: red with alpha first, then black with alpha second. Enlarged to 6 × 1 it
// works at 8 × 1 (sx = 0.25), so result column 1 interpolates with u = 0.25 between them.
HDIB TwoPixels(int firstAlpha, int secondAlpha) {
    return PaintDib(2, 1, 32, [=](int x, int) {
        return x == 0 ? RgbaColor{255, 0, 0, static_cast<std::uint8_t>(firstAlpha)}
                      : RgbaColor{0, 0, 0, static_cast<std::uint8_t>(secondAlpha)};
    });
}

TEST(ResampleDib, TransparentSamplesTakeTheColourOfTheFirstOpaqueOneBeforeInterpolating) {
    struct Case {
        int firstAlpha;
        int secondAlpha;
        RgbaColor column1;
    };
    const Case cases[] = {
        // Black takes red: no dark fringe. Alpha 0.75 × 255 = 191.25.
        {255, 0, {255, 0, 0, 191}},
        // Alpha 8 is not below 8: the black stays and darkens the edge (0.75 × 255).
        {255, 8, {191, 0, 0, 193}},
        // Alpha 9 is above 8 and makes red the reference for the alpha-7 sample.
        {9, 7, {255, 0, 0, 8}},
        // No sample above 8: nothing is adjusted.
        {8, 0, {191, 0, 0, 6}},
    };
    for (const Case& c : cases) {
        const HDIB dib = ResampleDib(TwoPixels(c.firstAlpha, c.secondAlpha), 6, 1);
        ASSERT_TRUE(dib);
        ASSERT_EQ(DibWidth(dib), 6);
        EXPECT_EQ(PixelOf(dib, 1, 0), c.column1) << c.firstAlpha << "/" << c.secondAlpha;
    }
    // Past the last source column all four samples are the transparent pixel.
    const HDIB dib = ResampleDib(TwoPixels(255, 0), 6, 1);
    EXPECT_EQ(PixelOf(dib, 4, 0), (RgbaColor{0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(dib, 0, 0), (RgbaColor{255, 0, 0, 255}));
}

TEST(ResampleDib, RefusesOtherDepthsEmptyPicturesAndEmptyTargets) {
    EXPECT_FALSE(ResampleDib(DibCreate(4, 4, 8), 8, 8));
    EXPECT_FALSE(ResampleDib(FillDib(4, 4, 16, Opaque(1, 1, 1)), 8, 8));
    EXPECT_FALSE(ResampleDib(DibCreate(0, 4, 24), 8, 8));
    EXPECT_FALSE(ResampleDib(FillDib(4, 4, 24, Opaque(1, 1, 1)), 0, 8));
    EXPECT_FALSE(ResampleDib(FillDib(4, 4, 24, Opaque(1, 1, 1)), 8, -1));
    EXPECT_FALSE(ResampleDib(HDIB(), 8, 8));
}

TEST(ResampleDib, EnlargesAOnePixelPictureToItsColour) {
    const HDIB dib = ResampleDib(FillDib(1, 1, 32, {128, 64, 0, 128}), 5, 3);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibWidth(dib), 5);
    EXPECT_EQ(DibHeight(dib), 3);
    // Powers of two survive the interpolation weights exactly.
    EXPECT_EQ(PixelOf(dib, 4, 2), (RgbaColor{128, 64, 0, 128}));
}

TEST(StretchDib24, PutsAFullyTransparentPictureOnTheGreyCheckerboard) {
    for (const int pictureSide : {12, 4}) {
        // At 12 × 12 the picture is only sampled; from 4 × 4 it is resampled first.
        const HDIB dib =
            StretchDib24(FillDib(pictureSide, pictureSide, 32, {255, 0, 0, 0}), 12, 12);
        ASSERT_TRUE(dib);
        ASSERT_EQ(DibBitCount(dib), 24);
        struct Case {
            int x;
            int memoryRow;
            int level;
        };
        const Case cases[] = {
            {0, 0, 255},  {4, 4, 255}, // first cell
            {5, 0, 215},  {9, 4, 215}, // its neighbour to the right
            {0, 5, 215},  {5, 5, 255}, // one cell up
            {10, 0, 255}, {11, 11, 255},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(PixelOf(dib, c.x, c.memoryRow), Opaque(c.level, c.level, c.level))
                << pictureSide << ": " << c.x << ", " << c.memoryRow;
        }
    }
}

TEST(StretchDib24, BlendsHalfTransparentPixelsWithTheCheckerboard) {
    const HDIB dib = StretchDib24(FillDib(10, 1, 32, {255, 0, 0, 128}), 10, 1);
    ASSERT_TRUE(dib);
    // Light cell: (128 × 255 + 127 × 255) div 255 = 255 and 127 × 255 div 255 = 127.
    EXPECT_EQ(PixelOf(dib, 0, 0), Opaque(255, 127, 127));
    // Dark cell: (32 640 + 127 × 215) div 255 = 235 and 27 305 div 255 = 107.
    EXPECT_EQ(PixelOf(dib, 5, 0), Opaque(235, 107, 107));
}

TEST(StretchDib24, ConvertsEveryAcceptedDepthAtTheSameSize) {
    HDIB oneBit = DibCreate(2, 1, 1);
    ASSERT_TRUE(oneBit);
    DibBits(oneBit)[0] = 0x40;                    // second pixel uses entry 1
    oneBit.Data()[kInfoHeaderSize + 4 + 1] = 200; // entry 1 green
    const HDIB fromOneBit = StretchDib24(oneBit, 2, 1);
    ASSERT_TRUE(fromOneBit);
    EXPECT_EQ(PixelOf(fromOneBit, 1, 0), Opaque(0, 200, 0));
    // 5-5-5 fields are read as field × 8.
    const HDIB fromSixteen = StretchDib24(FillDib(1, 1, 16, Opaque(255, 0, 255)), 1, 1);
    ASSERT_TRUE(fromSixteen);
    EXPECT_EQ(PixelOf(fromSixteen, 0, 0), Opaque(248, 0, 248));
    EXPECT_FALSE(StretchDib24(oneBit, 0, 1));
}

TEST(ShrinkDib24, WalksFifteenBitRowsAsSixteenBitWords) {
    // 17 pixels of 15 bits would make rows of 32 bytes by the bit count, but the pixels are
    // read as 2-byte words: 34 bytes, padded to 36.
    HDIB picture = PaintDib(17, 2, 16, [](int x, int r) {
        return (x == 16 && r == 1) ? Opaque(255, 0, 0) : Opaque(0, 0, 255);
    });
    ASSERT_TRUE(picture);
    picture.Data()[14] = 15;
    const HDIB dib = ShrinkDib24(picture, 17, 2);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 16, 1), Opaque(248, 0, 0));
    EXPECT_EQ(PixelOf(dib, 0, 1), Opaque(0, 0, 248));
    // The same header over a block that holds only the shorter rows is refused, not read past
    // its end.
    Bytes shortBlock(picture.Data(), picture.Data() + kInfoHeaderSize + 2 * 32);
    EXPECT_FALSE(ShrinkDib24(HDIB(std::move(shortBlock)), 17, 2));
}

TEST(ShrinkDib24, AveragesColumnSpansWithTheLastColumnIncluded) {
    // 4 to 2 columns: the centres of columns 0 and 1 lie in the first destination pixel, those
    // of 2 and 3 in the second, so the last column counts too.
    const int reds[4] = {10, 21, 40, 90};
    const HDIB picture = PaintDib(4, 1, 24, [&reds](int x, int) { return Opaque(reds[x], 0, 0); });
    const HDIB dib = ShrinkDib24(picture, 2, 1);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 0, 0), Opaque(15, 0, 0));
    EXPECT_EQ(PixelOf(dib, 1, 0), Opaque(65, 0, 0));
}

TEST(ShrinkDib24, TakesOnlyTheColourOfThirtyTwoBitPixels) {
    const HDIB dib = ShrinkDib24(FillDib(4, 4, 32, {255, 0, 0, 0}), 2, 2);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 1, 1), Opaque(255, 0, 0));
}

TEST(ShrinkDib24, SamplesRowsByTheirCentresAndKeepsThemInsideThePicture) {
    // Three rows to five: row y reads ((2y + 1) x 3) div 10 = 0, 0, 1, 2, 2.
    const HDIB picture = PaintDib(1, 3, 24, [](int, int r) { return Opaque(r * 10, 0, 0); });
    const HDIB dib = ShrinkDib24(picture, 1, 5);
    ASSERT_TRUE(dib);
    const int expected[5] = {0, 0, 10, 20, 20};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(PixelOf(dib, 0, r).red, expected[r]) << r;
    }
}

} // namespace
} // namespace showsaver
