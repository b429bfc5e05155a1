#include "core/imaging/backgrounds.h"
#include "core/imaging/display_palette.h"
#include "support/dib_builders.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::FillDib;
using testing::Opaque;
using testing::PaintDib;
using testing::PixelOf;

constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
constexpr ColorRef kBlue = MakeColorRef(0, 0, 255);
constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);
// A colour whose channels divide by 6, so that gradients of count 7 land on whole values.
constexpr ColorRef kSixths = MakeColorRef(60, 120, 240);

// Top-down coordinates read the way the description of a background counts them.
RgbaColor TopDown(const HDIB& dib, int x, int y) {
    return PixelOf(dib, x, DibHeight(dib) - 1 - y);
}

TEST(SolidDib24, FillsEveryPixelAndRowPadding) {
    const HDIB dib = SolidDib24(MakeColorRef(1, 2, 3), 3, 2);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 24);
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelOf(dib, x, r), Opaque(1, 2, 3));
        }
    }
}

TEST(SolidDib24, RefusesSizesThatAreNotPositive) {
    EXPECT_FALSE(SolidDib24(kRed, 0, 5));
    EXPECT_FALSE(SolidDib24(kRed, 5, 0));
    EXPECT_FALSE(SolidDib24(kRed, -1, 5));
}

TEST(GradientDib24, APlainVerticalGradientRunsFromTheTopRowToTheBottomRow) {
    const HDIB dib = GradientDib24(kRed, kBlue, 2, 480, false, false);
    ASSERT_TRUE(dib);
    EXPECT_EQ(TopDown(dib, 0, 0), Opaque(255, 0, 0));
    EXPECT_EQ(TopDown(dib, 1, 479), Opaque(0, 0, 255));
    // Memory row 100 has lerp(100, blue, red, 480): red 255 × 100 div 479 = 53, blue
    // 255 × 379 div 479 = 201.
    EXPECT_EQ(PixelOf(dib, 1, 100), Opaque(53, 0, 201));
}

TEST(GradientDib24, APlainHorizontalGradientRunsFromTheLeftColumnToTheRightColumn) {
    const HDIB dib = GradientDib24(kRed, kBlue, 480, 3, true, false);
    ASSERT_TRUE(dib);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(PixelOf(dib, 0, r), Opaque(255, 0, 0));
        EXPECT_EQ(PixelOf(dib, 479, r), Opaque(0, 0, 255));
        // lerp(100, red, blue, 480): red 255 × 379 div 479 = 201, blue 53.
        EXPECT_EQ(PixelOf(dib, 100, r), Opaque(201, 0, 53));
    }
}

TEST(GradientDib24, AMirroredHorizontalGradientOfTenColumnsUsesCountSevenForBothHalves) {
    const HDIB dib = GradientDib24(kBlack, kSixths, 10, 1, true, true);
    ASSERT_TRUE(dib);
    // Columns 0-5: lerp(p, black, c2, 7) = c2 × p / 6; columns 6-9: lerp(p − 5, c2, black, 7)
    // = c2 × (11 − p) / 6. The right half never gets back to black.
    const RgbaColor expected[10] = {
        Opaque(0, 0, 0),     Opaque(10, 20, 40),   Opaque(20, 40, 80),   Opaque(30, 60, 120),
        Opaque(40, 80, 160), Opaque(50, 100, 200), Opaque(50, 100, 200), Opaque(40, 80, 160),
        Opaque(30, 60, 120), Opaque(20, 40, 80),
    };
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(PixelOf(dib, x, 0), expected[x]) << "column " << x;
    }
}

TEST(GradientDib24, AMirroredVerticalGradientSplitsTheRowsFromTheBottomAfterRowHalfPlusOne) {
    const HDIB dib = GradientDib24(kBlack, kSixths, 1, 10, false, true);
    ASSERT_TRUE(dib);
    // Memory rows 0-6: lerp(r, black, c2, 7) = c2 × r / 6, reaching c2 at row 6; rows 7-9:
    // lerp(r − 6, c2, black, 7) = c2 × (12 − r) / 6.
    const RgbaColor expected[10] = {
        Opaque(0, 0, 0),     Opaque(10, 20, 40),   Opaque(20, 40, 80),   Opaque(30, 60, 120),
        Opaque(40, 80, 160), Opaque(50, 100, 200), Opaque(60, 120, 240), Opaque(50, 100, 200),
        Opaque(40, 80, 160), Opaque(30, 60, 120),
    };
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(PixelOf(dib, 0, r), expected[r]) << "memory row " << r;
    }
}

TEST(GradientDib24, AGradientOfOnePixelHasTheFirstColour) {
    for (const bool mirrored : {false, true}) {
        const HDIB across = GradientDib24(kRed, kBlue, 1, 1, true, mirrored);
        const HDIB down = GradientDib24(kRed, kBlue, 1, 1, false, mirrored);
        ASSERT_TRUE(across);
        ASSERT_TRUE(down);
        EXPECT_EQ(PixelOf(across, 0, 0), Opaque(255, 0, 0));
        // The plain vertical rule counts from the bottom with the colours swapped, so a single
        // row takes the second colour there.
        EXPECT_EQ(PixelOf(down, 0, 0), mirrored ? Opaque(255, 0, 0) : Opaque(0, 0, 255));
    }
}

// A picture whose top-left pixel is marked, the rest another colour.
HDIB MarkedPicture(int width, int height) {
    return PaintDib(width, height, 24, [height](int x, int r) {
        return (x == 0 && r == height - 1) ? Opaque(9, 8, 7) : Opaque(200, 100, 50);
    });
}

TEST(CenterDib24, CentresTheWholePictureOnBlack) {
    struct Case {
        int pictureHeight;
        int top;    // first row of the picture, from the top
        int bottom; // last row of the picture, from the top
    };
    const Case cases[] = {
        {50, 215, 264}, // 215 rows above and below
        {51, 215, 265}, // 214 rows below, 215 above
    };
    for (const Case& c : cases) {
        const HDIB dib = CenterDib24(MarkedPicture(100, c.pictureHeight), 640, 480, 100);
        ASSERT_TRUE(dib);
        ASSERT_EQ(DibWidth(dib), 640);
        EXPECT_EQ(TopDown(dib, 270, c.top), Opaque(9, 8, 7)) << c.pictureHeight;
        EXPECT_EQ(TopDown(dib, 369, c.bottom), Opaque(200, 100, 50));
        EXPECT_EQ(TopDown(dib, 270, c.top - 1), Opaque(0, 0, 0));
        EXPECT_EQ(TopDown(dib, 269, c.top), Opaque(0, 0, 0));
        EXPECT_EQ(TopDown(dib, 370, c.bottom), Opaque(0, 0, 0));
        EXPECT_EQ(TopDown(dib, 369, c.bottom + 1), Opaque(0, 0, 0));
    }
}

TEST(CenterDib24, ShowsTheMiddleOfAPictureLargerThanTheTarget) {
    // Each pixel tells its own top-down position.
    const HDIB picture = PaintDib(800, 600, 24, [](int x, int r) {
        const int y = 599 - r;
        return Opaque(x % 256, y % 256, x / 256 * 16 + y / 256);
    });
    const HDIB dib = CenterDib24(picture, 640, 480, 100);
    ASSERT_TRUE(dib);
    // Target (0, 0) is picture (80, 60); target (639, 479) is picture (719, 539).
    EXPECT_EQ(TopDown(dib, 0, 0), Opaque(80, 60, 0));
    EXPECT_EQ(TopDown(dib, 639, 479), Opaque(719 % 256, 539 % 256, 2 * 16 + 2));
}

TEST(CenterDib24, DimsEveryChannelByThePercentage) {
    struct Case {
        int percent;
        RgbaColor expected;
    };
    const Case cases[] = {
        {100, Opaque(255, 100, 1)}, // unchanged
        {50, Opaque(127, 50, 0)},   // 255 × 50 div 100 = 127
        {25, Opaque(63, 25, 0)},
        {0, Opaque(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const HDIB dib = CenterDib24(FillDib(1, 1, 24, Opaque(255, 100, 1)), 1, 1, c.percent);
        ASSERT_TRUE(dib);
        EXPECT_EQ(PixelOf(dib, 0, 0), c.expected) << c.percent;
    }
}

TEST(CenterDib24, ReadsIndexedPicturesThroughTheirColourTable) {
    HDIB picture = DibCreate(2, 1, 4);
    ASSERT_TRUE(picture);
    DibBits(picture)[0] = 0x9F; // red, then white, of the 16-colour sequence
    const HDIB dib = CenterDib24(picture, 2, 1, 100);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 0, 0), Opaque(255, 0, 0));
    EXPECT_EQ(PixelOf(dib, 1, 0), Opaque(255, 255, 255));
}

TEST(CenterDib24, RefusesSixteenAndThirtyTwoBitPictures) {
    EXPECT_FALSE(CenterDib24(FillDib(2, 2, 16, Opaque(1, 2, 3)), 4, 4, 100));
    EXPECT_FALSE(CenterDib24(FillDib(2, 2, 32, Opaque(1, 2, 3)), 4, 4, 100));
    EXPECT_FALSE(TileDib24(FillDib(2, 2, 32, Opaque(1, 2, 3)), 4, 4));
}

TEST(TileDib24, RepeatsThePictureFromTheBottomLeftCorner) {
    // Each pixel tells its own column and memory row.
    const HDIB picture = PaintDib(100, 100, 24, [](int x, int r) { return Opaque(x, r, 1); });
    const HDIB dib = TileDib24(picture, 250, 250);
    ASSERT_TRUE(dib);
    struct Case {
        int x;
        int memoryRow;
        RgbaColor expected;
    };
    const Case cases[] = {
        {0, 0, Opaque(0, 0, 1)},       // the bottom-left corners meet
        {100, 0, Opaque(0, 0, 1)},     // the second tile starts whole
        {199, 199, Opaque(99, 99, 1)}, // end of the second whole tile
        {249, 0, Opaque(49, 0, 1)},    // the right column cuts the third tile in half
        {0, 249, Opaque(0, 49, 1)},    // and so does the top row
        {249, 249, Opaque(49, 49, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelOf(dib, c.x, c.memoryRow), c.expected) << c.x << ", " << c.memoryRow;
    }
}

TEST(TileDib24, TakesTheBottomLeftPartOfALargerPicture) {
    const HDIB picture = PaintDib(300, 300, 24, [](int x, int r) { return Opaque(x % 256, r, 0); });
    const HDIB dib = TileDib24(picture, 250, 200);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 0, 0), Opaque(0, 0, 0));
    EXPECT_EQ(PixelOf(dib, 249, 199), Opaque(249, 199, 0));
}

TEST(TileDib24, LeavesTheResultBlackForAnEmptyPicture) {
    const HDIB dib = TileDib24(DibCreate(0, 0, 24), 3, 3);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelOf(dib, 2, 2), Opaque(0, 0, 0));
}

TEST(GradientFillRect, PaintsTheRectangleOnlyCountingFromItsTopEdge) {
    HDIB surface = FillDib(8, 5, 32, {7, 7, 7, 9});
    // A plain vertical gradient over rows 1-3 (top-down), columns 2-5.
    ASSERT_TRUE(GradientFillRect(surface, Rect{2, 1, 6, 4}, kRed, kBlue, false, false));
    EXPECT_EQ(TopDown(surface, 2, 1), (RgbaColor{255, 0, 0, 0}));
    EXPECT_EQ(TopDown(surface, 5, 2), (RgbaColor{127, 0, 127, 0})); // 255 × 1 div 2
    EXPECT_EQ(TopDown(surface, 3, 3), (RgbaColor{0, 0, 255, 0}));
    EXPECT_EQ(TopDown(surface, 1, 1), (RgbaColor{7, 7, 7, 9}));
    EXPECT_EQ(TopDown(surface, 6, 2), (RgbaColor{7, 7, 7, 9}));
    EXPECT_EQ(TopDown(surface, 2, 0), (RgbaColor{7, 7, 7, 9}));
    EXPECT_EQ(TopDown(surface, 2, 4), (RgbaColor{7, 7, 7, 9}));
}

TEST(GradientFillRect, ClipsToThePictureAndKeepsThePositionsOfTheWholeRectangle) {
    HDIB surface = FillDib(4, 1, 24, Opaque(7, 7, 7));
    // Ten columns from −6: only columns 6-9 of the mirrored gradient are inside.
    ASSERT_TRUE(GradientFillRect(surface, Rect{-6, 0, 4, 1}, kBlack, kSixths, true, true));
    EXPECT_EQ(PixelOf(surface, 0, 0), Opaque(50, 100, 200));
    EXPECT_EQ(PixelOf(surface, 3, 0), Opaque(20, 40, 80));
}

TEST(GradientFillRect, WritesFiveFiveFivePixelsIntoSixteenBitPictures) {
    HDIB surface = FillDib(1, 1, 16, Opaque(0, 0, 0));
    ASSERT_TRUE(GradientFillRect(surface, Rect{0, 0, 1, 1}, MakeColorRef(255, 128, 7), kBlack, true,
                                 false));
    // 31 × 1024 + 16 × 32 + 0
    EXPECT_EQ(testing::Pixel16(surface, 0, 0), 0x7E00);
    HDIB indexed = DibCreate(2, 2, 8);
    EXPECT_FALSE(GradientFillRect(indexed, Rect{0, 0, 1, 1}, kRed, kBlue, true, false));
}

// An 8-bit pixel: column x of memory row r.
int IndexAt(const HDIB& dib, int x, int memoryRow) {
    return *testing::PixelBytes(dib, x, memoryRow);
}

// A grey between two palette levels, so that dithering has errors to spread.
constexpr RgbaColor kMidGrey = Opaque(128, 128, 128);

TEST(SolidDib8, DithersAnExactPaletteColourToItsSingleIndexUnderTheDisplayPalette) {
    // (85, 73, 170) is entry 84 of the display palette.
    const HDIB dib = SolidDib8(MakeColorRef(85, 73, 170), 5, 3);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 8);
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(IndexAt(dib, x, r), 84) << x << ", " << r;
        }
    }
    const Palette table = DibCreatePalette(dib);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[84], (PaletteEntry{85, 73, 170, 0}));
    EXPECT_EQ(table[255], (PaletteEntry{255, 255, 255, 0}));
}

TEST(SolidDib8, MixesIndexesForAColourBetweenLevels) {
    const HDIB dib = SolidDib8(MakeColorRef(128, 128, 128), 8, 8);
    ASSERT_TRUE(dib);
    // The same as reducing a picture of that colour.
    const HDIB reduced = ReduceDib8(FillDib(8, 8, 24, kMidGrey));
    ASSERT_TRUE(reduced);
    EXPECT_TRUE(std::equal(dib.Data(), dib.Data() + dib.Size(), reduced.Data()));
    EXPECT_NE(IndexAt(dib, 0, 0), IndexAt(dib, 1, 0));
}

TEST(GradientDib8, DithersTheExactColourOfEveryColumnOrRow) {
    // Black to blue over four pixels passes through the palette's blue levels 85 and 170, so
    // no error arises: indexes 0, 2, 4, 6.
    const HDIB across = GradientDib8(kBlack, kBlue, 4, 2, true, false);
    ASSERT_TRUE(across);
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(IndexAt(across, x, r), 2 * x) << x << ", " << r;
        }
    }
    // Vertically the first colour is at the top: memory rows 6, 4, 2, 0 from the bottom.
    const HDIB down = GradientDib8(kBlack, kBlue, 1, 4, false, false);
    ASSERT_TRUE(down);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(IndexAt(down, 0, r), 6 - 2 * r) << r;
    }
}

TEST(CenterDib8, DimsThenDithersTheCopiedRectangleAloneOnIndexZero) {
    // (170, 146, 170) dimmed by 50 is (85, 73, 85), entry 82.
    const HDIB dib = CenterDib8(FillDib(2, 2, 24, Opaque(170, 146, 170)), 4, 4, 50);
    ASSERT_TRUE(dib);
    for (int r = 0; r < 4; ++r) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && r >= 1 && r <= 2;
            EXPECT_EQ(IndexAt(dib, x, r), inside ? 82 : 0) << x << ", " << r;
        }
    }
}

TEST(CenterDib8, StartsTheErrorDiffusionAfreshInTheCopiedRectangle) {
    const HDIB picture = FillDib(3, 3, 24, kMidGrey);
    const HDIB dib = CenterDib8(picture, 7, 5, 100);
    const HDIB reduced = ReduceDib8(picture);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(reduced);
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(IndexAt(dib, 2 + x, 1 + r), IndexAt(reduced, x, r)) << x << ", " << r;
        }
    }
}

TEST(TileDib8, DithersTheTileOnceAndRepeatsItsIndexes) {
    const HDIB picture = FillDib(3, 2, 24, kMidGrey);
    const HDIB dib = TileDib8(picture, 7, 5);
    const HDIB reduced = ReduceDib8(picture);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(reduced);
    for (int r = 0; r < 5; ++r) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(IndexAt(dib, x, r), IndexAt(reduced, x % 3, r % 2)) << x << ", " << r;
        }
    }
}

} // namespace
} // namespace showsaver
