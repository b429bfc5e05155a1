#include "core/imaging/display_palette.h"

#include <gtest/gtest.h>
#include <vector>

namespace showsaver {
namespace {

// A blank picture of the given depth whose pixels the tests then write by memory row.
struct TestPicture {
    HDIB dib;
    std::size_t stride = 0;

    TestPicture(int width, int height, int bitCount)
        : dib(DibCreate(width, height, bitCount)), stride(DibStride(width, bitCount)) {}
    std::uint8_t* Row(int memoryRow) { return DibBits(dib) + memoryRow * stride; }
    // Writes a 24-bit pixel.
    void Set(int memoryRow, int x, RgbColor c) {
        std::uint8_t* p = Row(memoryRow) + 3 * x;
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
    }
};

std::uint8_t IndexAt(const HDIB& dib, int memoryRow, int x) {
    return DibBits(dib)[memoryRow * DibStride(DibWidth(dib), 8) + x];
}

// Dithers a region given as rows of colours (memory order) and returns its indexes.
std::vector<std::vector<std::uint8_t>> Dither(const std::vector<std::vector<DitherColor>>& rows,
                                              const DitherPixelFilter& filter = {}) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    std::vector<std::vector<std::uint8_t>> out(rows.size(), std::vector<std::uint8_t>(width));
    const bool ok = DitherToDisplay(
        width, height,
        [&](int row, DitherColor* values) {
            std::copy(rows[row].begin(), rows[row].end(), values);
        },
        [&](int row) { return out[row].data(); }, filter);
    EXPECT_TRUE(ok);
    return out;
}

TEST(DisplayPalette, SpreadsTheIndexBitsOverTheChannelLevels) {
    struct Case {
        int index;
        PaletteEntry colour;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},         // black
        {1, {0, 0, 0, 0}},         // bit 0 carries no colour
        {0x40, {85, 0, 0, 0}},     // first red level
        {0x80, {170, 0, 0, 0}},    // second red level
        {0x08, {0, 36, 0, 0}},     // first green level: (8 × 1020 + 112) div 224
        {0x30, {0, 219, 0, 0}},    // sixth green level
        {0x02, {0, 0, 85, 0}},     // first blue level
        {172, {170, 182, 170, 0}}, // the colour (191, 191, 191) quantises to
        {254, {255, 255, 255, 0}}, // white
        {255, {255, 255, 255, 0}}, // the marker index looks white too
    };
    Palette palette{{1, 2, 3, 4}};
    CreateDisplayPalette(palette);
    ASSERT_EQ(palette.size(), 256u);
    for (const Case& c : cases) {
        EXPECT_EQ(palette[c.index], c.colour) << c.index;
    }
    for (std::size_t i = 0; i < 256; i += 2) {
        EXPECT_EQ(palette[i], palette[i + 1]) << i;
    }
}

TEST(QuantizeToDisplay, KeepsTheTopBitsOfEachChannel) {
    struct Case {
        int red, green, blue;
        int index;
    };
    const Case cases[] = {
        {255, 255, 255, 254}, // white is 254, never the marker 255
        {191, 191, 191, 172}, // 0x80 | 0x28 | 0x04: no rounding up to the next level
        {63, 31, 63, 0},      // just below the first level of every channel
        {64, 32, 64, 0x4A},   // exactly the first level bits of every channel
        {0, 0, 255, 6},       // pure blue
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuantizeToDisplay(c.red, c.green, c.blue), c.index)
            << c.red << "," << c.green << "," << c.blue;
    }
}

TEST(DitherTables, RoundTheWeightedMagnitudeAndKeepTheSign) {
    const DitherTables& w = InitDitherTables();
    EXPECT_EQ(&w, &InitDitherTables()); // built once
    EXPECT_EQ(w.W7(255), 112);
    EXPECT_EQ(w.W7(-8), -4);
    EXPECT_EQ(w.W7(-1), 0);
    EXPECT_EQ(w.W7(0), 0);
    EXPECT_EQ(w.W1(8), 1);
    EXPECT_EQ(w.W1(7), 0);
    EXPECT_EQ(w.W1(-256), -16);
    EXPECT_EQ(w.W3(5), 1);    // (15 + 8) div 16
    EXPECT_EQ(w.W3(-2), 0);   // (6 + 8) div 16
    EXPECT_EQ(w.W5(-3), -1);  // (15 + 8) div 16
    EXPECT_EQ(w.W5(255), 80); // (1275 + 8) div 16
}

TEST(DitherToDisplay, LeavesAnExactPaletteColourAsOneIndex) {
    // (85, 182, 170) is entry 108; no error ever arises.
    const std::vector<std::vector<DitherColor>> rows(4,
                                                     std::vector<DitherColor>(5, {85, 182, 170}));
    for (const auto& row : Dither(rows)) {
        for (std::uint8_t index : row) {
            EXPECT_EQ(index, 108);
        }
    }
}

TEST(DitherToDisplay, MixesNeighbouringIndexesWhoseMeanApproachesMidGrey) {
    const int size = 32;
    const std::vector<std::vector<DitherColor>> rows(
        size, std::vector<DitherColor>(size, {128, 128, 128}));
    Palette palette;
    CreateDisplayPalette(palette);
    std::vector<int> seen(256, 0);
    long red = 0;
    long green = 0;
    long blue = 0;
    for (const auto& row : Dither(rows)) {
        for (std::uint8_t index : row) {
            ++seen[index];
            red += palette[index].red;
            green += palette[index].green;
            blue += palette[index].blue;
        }
    }
    int distinct = 0;
    for (int count : seen) {
        distinct += count > 0 ? 1 : 0;
    }
    EXPECT_GE(distinct, 2);
    const long n = size * size;
    EXPECT_NEAR(static_cast<double>(red) / n, 128.0, 3.0);
    EXPECT_NEAR(static_cast<double>(green) / n, 128.0, 3.0);
    EXPECT_NEAR(static_cast<double>(blue) / n, 128.0, 3.0);
}

TEST(DitherToDisplay, CarriesErrorsRightwardAlongTheRowOnly) {
    // 40 → index 0, error 40 passes W7 = 18; 58 → 0, error 58 passes 25; 65 → 0x40 (85).
    const auto out = Dither({{{40, 0, 0}, {40, 0, 0}, {40, 0, 0}}});
    EXPECT_EQ(out[0], (std::vector<std::uint8_t>{0, 0, 0x40}));
}

TEST(DitherToDisplay, KeepsTheLastPixelsErrorOutOfTheNextRowsFirstPixel) {
    // Bottom row: the error 60 of its last pixel goes 19 (W5) below and 11 (W3) below-left,
    // nothing to the right. Top row: 50 + 11 = 61 → 0 with error 61 passing 27 to the right;
    // 50 + 19 + 27 = 96 → 0x40. Had the 26 of W7[60] wrapped into the top row's first pixel,
    // that pixel would have become 0x40 (87).
    const auto out = Dither({{{0, 0, 0}, {60, 0, 0}}, {{50, 0, 0}, {50, 0, 0}}});
    EXPECT_EQ(out[0], (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(out[1], (std::vector<std::uint8_t>{0, 0x40}));
}

TEST(DitherToDisplay, ShowsTheFilterTheErrorFromBelowWithoutTheLeftNeighbours) {
    struct Seen {
        int row, x, red;
        std::uint8_t index;
    };
    std::vector<Seen> seen;
    const auto out = Dither({{{0, 0, 0}, {60, 0, 0}}, {{50, 0, 0}, {50, 0, 0}}},
                            [&](int row, int x, const DitherColor& fromBelow, std::uint8_t index) {
                                seen.push_back({row, x, fromBelow.red, index});
                                return static_cast<std::uint8_t>(row == 1 && x == 1 ? 255 : index);
                            });
    ASSERT_EQ(seen.size(), 4u);
    // Top row, right pixel: 50 + 19 from below; the 27 from the left is not included, but the
    // index is that of the whole sum (96).
    EXPECT_EQ(seen[3].row, 1);
    EXPECT_EQ(seen[3].x, 1);
    EXPECT_EQ(seen[3].red, 69);
    EXPECT_EQ(seen[3].index, 0x40);
    EXPECT_EQ(out[1], (std::vector<std::uint8_t>{0, 255}));
}

TEST(ReduceDib8, DithersFromTheBottomRowUpwards) {
    // Bottom 60 → 0 with error 60, so the top's 50 + 19 = 69 → 0x40. Top-down processing
    // would give the opposite: 0x40 at the bottom.
    TestPicture picture(1, 2, 24);
    picture.Set(0, 0, {60, 0, 0});
    picture.Set(1, 0, {50, 0, 0});
    const HDIB result = ReduceDib8(picture.dib);
    ASSERT_TRUE(result);
    EXPECT_EQ(DibBitCount(result), 8);
    EXPECT_EQ(IndexAt(result, 0, 0), 0);
    EXPECT_EQ(IndexAt(result, 1, 0), 0x40);

    // The colour table is the display palette, as (blue, green, red, 0).
    const std::uint8_t* table = result.Data() + kInfoHeaderSize;
    EXPECT_EQ(table[4 * 172 + 0], 170);
    EXPECT_EQ(table[4 * 172 + 1], 182);
    EXPECT_EQ(table[4 * 172 + 2], 170);
    EXPECT_EQ(table[4 * 172 + 3], 0);
}

TEST(ReduceDib8, ReadsAOneBitPictureThroughItsTwoColours) {
    TestPicture picture(2, 1, 1);
    std::uint8_t* table = picture.dib.Data() + kInfoHeaderSize;
    // Colour 0 is pure blue, colour 1 white, both exact palette colours.
    const std::uint8_t colours[8] = {255, 0, 0, 0, 255, 255, 255, 0};
    std::copy(std::begin(colours), std::end(colours), table);
    picture.Row(0)[0] = 0x80; // pixel 0 uses colour 1, pixel 1 colour 0
    const HDIB result = ReduceDib8(picture.dib);
    ASSERT_TRUE(result);
    EXPECT_EQ(IndexAt(result, 0, 0), 254);
    EXPECT_EQ(IndexAt(result, 0, 1), 6);
}

TEST(ReduceDib8, RefusesDepthsWithoutAReader) {
    EXPECT_FALSE(ReduceDib8(DibCreate(2, 2, 16)));
    EXPECT_FALSE(ReduceDib8(DibCreate(2, 2, 32)));
    EXPECT_FALSE(ReduceDib8(HDIB()));
    EXPECT_FALSE(StretchDib8(DibCreate(2, 2, 32), 4, 4));
}

TEST(StretchDib8, SamplesColumnSpansAndRowsByPixelCentres) {
    constexpr RgbColor kRed{255, 0, 0};   // index 192
    constexpr RgbColor kGreen{0, 255, 0}; // index 56
    constexpr RgbColor kBlue{0, 0, 255};  // index 6
    {
        // Twice the width: column x shows the source column under its centre,
        // ((2x + 1) x 2) div 8 = 0, 0, 1, 1, so each source column appears twice.
        TestPicture picture(2, 1, 24);
        picture.Set(0, 0, kRed);
        picture.Set(0, 1, kBlue);
        const HDIB result = StretchDib8(picture.dib, 4, 1);
        ASSERT_TRUE(result);
        EXPECT_EQ(IndexAt(result, 0, 0), 192);
        EXPECT_EQ(IndexAt(result, 0, 1), 192);
        EXPECT_EQ(IndexAt(result, 0, 2), 6);
        EXPECT_EQ(IndexAt(result, 0, 3), 6);
    }
    {
        // Half the width: column 0 averages source columns 0 and 1 ((0 + 170) div 2 = 85, an
        // exact level); column 1 averages columns 2 and 3, the last one included: red and 170
        // give (255 + 170) div 2 = 212, whose top two bits make red level 3 (index 192).
        TestPicture picture(4, 1, 24);
        picture.Set(0, 0, {0, 0, 0});
        picture.Set(0, 1, {170, 0, 0});
        picture.Set(0, 2, kRed);
        picture.Set(0, 3, {170, 0, 0});
        const HDIB result = StretchDib8(picture.dib, 2, 1);
        ASSERT_TRUE(result);
        EXPECT_EQ(IndexAt(result, 0, 0), 0x40);
        EXPECT_EQ(IndexAt(result, 0, 1), 192);
    }
    {
        // Three rows into two: the rows under the centres, (1 x 3) div 4 = 0 and
        // (3 x 3) div 4 = 2.
        TestPicture picture(1, 3, 24);
        picture.Set(0, 0, kRed);
        picture.Set(1, 0, kGreen);
        picture.Set(2, 0, kBlue);
        const HDIB result = StretchDib8(picture.dib, 1, 2);
        ASSERT_TRUE(result);
        EXPECT_EQ(DibWidth(result), 1);
        EXPECT_EQ(DibHeight(result), 2);
        EXPECT_EQ(IndexAt(result, 0, 0), 192);
        EXPECT_EQ(IndexAt(result, 1, 0), 6);
    }
}

TEST(IdentityPaletteEntries, KeepTheSystemColoursAndFreeOnlyTheMiddleEntriesFromCollapsing) {
    struct Case {
        const char* what;
        std::size_t size;
        // The entries between these two (half open) get the no-collapse flag.
        std::size_t firstNoCollapse;
        std::size_t endNoCollapse;
    };
    const Case cases[] = {
        // The usual 256-entry system palette: every flag is cleared.
        {"256 entries", 256, 0, 0},
        // A system palette of 300: 128 to 171 may not collapse, 0-127 and 172-299 are plain.
        {"300 entries", 300, 128, 172},
        // Smaller than 256: nothing lies between the first and the last 128.
        {"20 entries", 20, 0, 0},
    };
    for (const Case& c : cases) {
        Palette system(c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            // Every entry comes in with a flag set, so that a flag left alone shows.
            system[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                         static_cast<std::uint8_t>(255 - i), 0x01};
        }
        const Palette identity = IdentityPaletteEntries(system);
        ASSERT_EQ(identity.size(), c.size) << c.what;
        for (std::size_t i = 0; i < c.size; ++i) {
            const bool noCollapse = i >= c.firstNoCollapse && i < c.endNoCollapse;
            EXPECT_EQ(identity[i].flags, noCollapse ? 0x04 : 0x00) << c.what << " entry " << i;
            EXPECT_EQ(identity[i].red, system[i].red) << c.what << " entry " << i;
            EXPECT_EQ(identity[i].green, system[i].green) << c.what << " entry " << i;
            EXPECT_EQ(identity[i].blue, system[i].blue) << c.what << " entry " << i;
        }
    }
}

} // namespace
} // namespace showsaver
