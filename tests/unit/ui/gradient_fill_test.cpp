#include "core/ui/gradient_fill.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

// With these ends the rule gives (i, 2i, 4i) exactly, which makes the expected colours easy to
// check by eye.
constexpr RgbColor kBlack{0, 0, 0};
constexpr RgbColor kRamp{63, 126, 252};

TEST(GradientFillTest, TheColourRuleTruncatesEachChannel) {
    struct Row {
        RgbColor c1;
        RgbColor c2;
        int i;
        RgbColor expected;
    };
    const Row rows[] = {
        // The ends are the two colours.
        {kBlack, kRamp, 0, {0, 0, 0}},
        {kBlack, kRamp, 63, {63, 126, 252}},
        {kBlack, kRamp, 5, {5, 10, 20}},
        // The comment box's colours at 32: 15361 / 63, 15521 / 63, 15905 / 63.
        {{255, 255, 255}, {233, 238, 250}, 32, {243, 246, 252}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.i);
        EXPECT_EQ(GradientColor(row.c1, row.c2, row.i), row.expected);
    }
}

TEST(GradientFillTest, HorizontalStripsSplitTheWidthIntoSixtyFour) {
    // 100 pixels from x = 10: edges at 10 + i × 100 / 64.
    const auto strips = GradientStripsH(Rect{10, 5, 110, 25}, kBlack, kRamp);
    ASSERT_EQ(strips.size(), 64U);
    EXPECT_EQ(strips[0], (ColoredRect{{10, 5, 11, 25}, {0, 0, 0}}));
    // 100 / 64 = 1 and 200 / 64 = 3.
    EXPECT_EQ(strips[1], (ColoredRect{{11, 5, 13, 25}, {1, 2, 4}}));
    // 6300 / 64 = 98: the last strip ends at the right edge.
    EXPECT_EQ(strips[63], (ColoredRect{{108, 5, 110, 25}, {63, 126, 252}}));
}

TEST(GradientFillTest, VerticalBandsSplitTheHeightIntoSixtyFour) {
    // 128 pixels high: every band is 2 pixels.
    const auto bands = GradientStripsV(Rect{0, 20, 30, 148}, kBlack, kRamp);
    ASSERT_EQ(bands.size(), 64U);
    EXPECT_EQ(bands[0], (ColoredRect{{0, 20, 30, 22}, {0, 0, 0}}));
    EXPECT_EQ(bands[32], (ColoredRect{{0, 84, 30, 86}, {32, 64, 128}}));
    EXPECT_EQ(bands[63], (ColoredRect{{0, 146, 30, 148}, {63, 126, 252}}));
    // Narrower than 64: the band edges repeat and some bands are empty.
    const auto thin = GradientStripsV(Rect{0, 0, 10, 32}, kBlack, kRamp);
    EXPECT_TRUE(thin[0].rect.IsEmpty());
    EXPECT_EQ(thin[1].rect, (Rect{0, 0, 10, 1}));
}

TEST(GradientFillTest, TwoDimensionalCellsBlendRowsThroughTheMiddleColour) {
    // 64 × 32 pixels: every cell is 2 wide and 1 high. The middle colour is (32, 64, 128).
    const auto cells = GradientCells2D(Rect{0, 0, 64, 32}, kBlack, kRamp);
    ASSERT_EQ(cells.size(), 1024U);
    EXPECT_EQ(cells[0], (ColoredRect{{0, 0, 2, 1}, {0, 0, 0}}));
    // Row 1 (j = 2) runs from (1, 2, 4) to (32, 65, 131): 2078 / 63, 4156 / 63, 8312 / 63.
    EXPECT_EQ(cells[32], (ColoredRect{{0, 1, 2, 2}, {1, 2, 4}}));
    // Its last cell (k = 62): 1985 / 63, 4032 / 63, 8126 / 63.
    EXPECT_EQ(cells[63], (ColoredRect{{62, 1, 64, 2}, {31, 64, 128}}));
    // The last row (j = 62) runs from (31, 62, 125) to (62, 125, 250); its last cell is
    // 3875 / 63, 7812 / 63, 15625 / 63.
    EXPECT_EQ(cells[1023], (ColoredRect{{62, 31, 64, 32}, {61, 124, 248}}));
}

} // namespace
} // namespace showsaver
