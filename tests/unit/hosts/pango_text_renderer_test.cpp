/*
 * Checks the text renderer on face lookup, drawing and measuring. The fixture holds one renderer
 * and two fonts that each test uses. Drawing goes into a 32-bit picture whose pixels are read back
 * top-down through PixelAt. The tests check three things: drawn text stays inside its rectangle,
 * it uses one exact colour with no blending, and the fourth byte of each pixel is kept. Measuring
 * checks that wrapping to a narrower width grows the height.
 */
#include "hosts/pango/pango_text_renderer.h"
#include "support/dib_builders.h"

#include <gtest/gtest.h>
#include <set>

namespace showsaver {
namespace {

using platform::TextFont;
using platform::TextLayout;

// The pixel in column x of top-down row y, blue in the low byte.
std::uint32_t PixelAt(const HDIB& dib, int x, int y) {
    // Memory rows count from the bottom, so top-down row 0 is memory row height − 1.
    return testing::Pixel32(dib, x, DibHeight(dib) - 1 - y);
}

class PangoTextTest : public ::testing::Test {
protected:
    pango::PangoTextRenderer text;
    // The news box's fonts at 96 dpi.
    const TextFont feedTitle{"Trebuchet MS", -16, 700, false};
    const TextFont description{"Tahoma", -10, 400, true};
};

TEST_F(PangoTextTest, TahomaComesFromTheWindowsFontFolderAndMissingFacesBecomeArial) {
    EXPECT_EQ(text.ResolveFace("Tahoma"), "Tahoma");
    EXPECT_EQ(text.ResolveFace("No Such Face 123"), "Arial");
}

TEST_F(PangoTextTest, NonAntialiasedTextHasOnlyTheColourOverAnUntouchedBackground) {
    HDIB surface = DibCreate(200, 40, 32);
    ASSERT_TRUE(surface);
    // A background whose fourth bytes must survive.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* p = DibBits(surface) + (static_cast<std::size_t>(y) * 200 + x) * 4;
            // A non-zero fourth byte shows whether drawing overwrote it, since any change alters
            // the read-back value.
            p[3] = 0x5A;
        }
    }
    const ColorRef colour = MakeColorRef(180, 0, 0);
    ASSERT_TRUE(text.DrawText(surface, feedTitle, "Headline news", Rect{10, 5, 150, 35}, colour,
                              TextLayout::SingleLine));
    std::set<std::uint32_t> values;
    int drawn = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t v = PixelAt(surface, x, y);
            values.insert(v);
            // Only the marked fourth byte over zero colour bytes counts as untouched; any other
            // value is a drawn pixel.
            if (v != 0x5A000000u) {
                ++drawn;
                // Nothing outside the rectangle.
                EXPECT_TRUE(x >= 10 && x < 150 && y >= 5 && y < 35) << x << "," << y;
            }
        }
    }
    // More than 50 changed pixels shows that glyphs were really drawn, not just an empty success.
    EXPECT_GT(drawn, 50);
    // Background and the exact colour (red 180 in the third byte), nothing in between.
    EXPECT_EQ(values, (std::set<std::uint32_t>{0x5A000000u, 0x5AB40000u}));
}

TEST_F(PangoTextTest, WrappingInANarrowerWidthMakesMoreLines) {
    const std::string story = "The quick brown fox jumps over the lazy dog again and again, "
                              "and the dog does not mind at all because it is asleep.";
    const platform::TextExtent line = text.MeasureLine(description, story);
    const platform::TextExtent wide = text.MeasureWrapped(description, story, 400);
    const platform::TextExtent narrow = text.MeasureWrapped(description, story, 150);
    EXPECT_GT(line.width, 400);
    EXPECT_LE(wide.width, 400);
    EXPECT_LE(narrow.width, 150);
    // The single line is wider than 400, so wrapping must give at least two lines.
    EXPECT_GE(wide.height, 2 * line.height);
    EXPECT_GT(narrow.height, wide.height);
    // An empty string measures zero width.
    EXPECT_EQ(text.MeasureLine(description, "").width, 0);
}

TEST_F(PangoTextTest, OnlyThirtyTwoBitPicturesAreDrawnInto) {
    // A 24-bit picture is refused, so DrawText returns false.
    HDIB surface = DibCreate(20, 20, 24);
    EXPECT_FALSE(
        text.DrawText(surface, description, "x", Rect{0, 0, 20, 20}, 0xFF, TextLayout::SingleLine));
}

} // namespace
} // namespace showsaver
