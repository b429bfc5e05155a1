/*
 * Checks the sprite preparation functions, which turn a DIB into a block in the screen format that
 * CDibKTO builds at 8, 16 or 32 bits. Each function takes a SpritePreparation: an optional colour
 * key with a tolerance that marks matching pixels transparent, an alpha mask taken from 32-bit
 * pictures, and percentage scaling whose height ScaledSpriteSize splits evenly among phases. Row24
 * and Keyed build the inputs. The last tests cover DibToRgba32, which makes pixels opaque RGBA,
 * and DibFlatten, which blends alpha onto a background colour.
 */
#include "core/imaging/dib_kto.h"
#include "core/imaging/sprite_prepare.h"
#include "support/dib_builders.h"

#include <gtest/gtest.h>
#include <vector>

namespace showsaver {
namespace {

using testing::FillDib;
using testing::Opaque;
using testing::PaintDib;
using testing::Pixel16;
using testing::Pixel32;
using testing::PixelOf;

// A one-row 24-bit picture of the given colours.
HDIB Row24(const std::vector<RgbaColor>& colours) {
    // The picture is one row high and 24 bits deep, so any alpha in the given colours has no place
    // to go.
    return PaintDib(static_cast<int>(colours.size()), 1, 24,
                    [&colours](int x, int) { return colours[static_cast<std::size_t>(x)]; });
}

// Only the key fields are set; scaling, phases and the mask keep their defaults.
SpritePreparation Keyed(RgbColor key, int tolerance) {
    SpritePreparation options;
    options.keyColor = key;
    options.tolerance = tolerance;
    options.keyEnabled = true;
    return options;
}

TEST(PrepareSprite32, MakesPixelsWithinTheKeyThresholdTransparent) {
    struct Case {
        RgbColor key;
        int tolerance;
        RgbaColor pixel;
        bool transparent;
    };
    const RgbColor grey{100, 100, 100};
    const RgbColor black{0, 0, 0};
    // The case comments measure distance as the sum of the channel differences: (105, 95, 105) is
    // 5 + 5 + 5 = 15 from grey 100, and white is 765 from black.
    const Case cases[] = {
        {grey, 0, Opaque(100, 100, 100), true},    // tolerance 0: the exact key only
        {grey, 0, Opaque(101, 100, 100), false},   // one step off
        {grey, 1, Opaque(105, 95, 105), true},     // T = 15, distance 15
        {grey, 1, Opaque(105, 95, 106), false},    // distance 16
        {black, 50, Opaque(255, 255, 255), true},  // T = 765 takes every colour
        {black, 49, Opaque(255, 255, 255), false}, // T = 749
    };
    for (const Case& c : cases) {
        const PreparedSprite sprite = PrepareSprite32(Row24({c.pixel}), Keyed(c.key, c.tolerance));
        ASSERT_TRUE(sprite.pixels);
        // A keyed pixel is written as 0x01FFFFFF. Any other pixel is 0x00RRGGBB, with alpha
        // absent.
        const std::uint32_t expected = c.transparent
                                           ? 0x01FFFFFFu
                                           : (std::uint32_t{c.pixel.red} << 16 |
                                              std::uint32_t{c.pixel.green} << 8 | c.pixel.blue);
        EXPECT_EQ(Pixel32(sprite.pixels, 0, 0), expected)
            << "tolerance " << c.tolerance << ", red " << int{c.pixel.red};
        // A 24-bit picture without maskWanted yields no mask.
        EXPECT_TRUE(sprite.mask.empty());
    }
}

TEST(PrepareSprite32, KeepsTheKeyColourWhenTheKeyIsOff) {
    SpritePreparation options = Keyed({1, 2, 3}, 100);
    options.keyEnabled = false;
    const PreparedSprite sprite = PrepareSprite32(Row24({Opaque(1, 2, 3)}), options);
    ASSERT_TRUE(sprite.pixels);
    // With keyEnabled off, even a pixel equal to the key and a tolerance of 100 keep their colour.
    EXPECT_EQ(Pixel32(sprite.pixels, 0, 0), 0x00010203u);
}

TEST(PrepareSprite32, NeverKeysAThirtyTwoBitPictureAndPutsItsAlphaIntoTheMask) {
    // Bottom row: the key colour, opaque; top row: half and fully transparent.
    const HDIB picture = PaintDib(2, 2, 32, [](int x, int r) {
        if (r == 0) {
            return RgbaColor{10, 20, 30, 255};
        }
        return x == 0 ? RgbaColor{40, 50, 60, 128} : RgbaColor{70, 80, 90, 0};
    });
    SpritePreparation options = Keyed({10, 20, 30}, 10);
    options.maskWanted = true;
    const PreparedSprite sprite = PrepareSprite32(picture, options);
    ASSERT_TRUE(sprite.pixels);
    // The bottom row matches the key exactly, yet keeps its colour because a 32-bit picture is not
    // keyed.
    EXPECT_EQ(Pixel32(sprite.pixels, 0, 0), 0x000A141Eu);
    EXPECT_EQ(Pixel32(sprite.pixels, 1, 0), 0x000A141Eu);
    EXPECT_EQ(Pixel32(sprite.pixels, 0, 1), 0x0028323Cu);
    EXPECT_EQ(Pixel32(sprite.pixels, 1, 1), 0x0046505Au);
    // The mask takes alpha in memory order, bottom row first: 255, 255, then 128, 0.
    EXPECT_EQ(sprite.mask, (std::vector<std::uint8_t>{255, 255, 128, 0}));

    options.maskWanted = false;
    // Without maskWanted the same 32-bit picture gives no mask.
    EXPECT_TRUE(PrepareSprite32(picture, options).mask.empty());
}

TEST(PrepareSprite32, ResamplesAScaledThirtyTwoBitPictureAndMasksTheResult) {
    SpritePreparation options;
    options.scaleX = 50;
    options.scaleY = 50;
    options.maskWanted = true;
    // 4 × 4 to 2 × 2 by area averaging: blocks of alpha 0 and 200 average to 100.
    const HDIB picture = PaintDib(4, 4, 32, [](int x, int) {
        return RgbaColor{0, 0, 0, static_cast<std::uint8_t>(x % 2 == 0 ? 0 : 200)};
    });
    const PreparedSprite sprite = PrepareSprite32(picture, options);
    ASSERT_TRUE(sprite.pixels);
    EXPECT_EQ(DibWidth(sprite.pixels), 2);
    EXPECT_EQ(DibHeight(sprite.pixels), 2);
    EXPECT_EQ(sprite.mask, (std::vector<std::uint8_t>{100, 100, 100, 100}));
}

TEST(PrepareSprite32, SamplesScaledPicturesWithAveragedSpansAndKeysTheAverages) {
    // Tolerance 0 keys only an exact match with red 15.
    SpritePreparation options = Keyed({15, 0, 0}, 0);
    options.scaleX = 50;
    // Columns [0, 2) and [2, 4) of the row: (10 + 21) div 2 = 15 is the key, (40 + 90) div 2
    // = 65 is not.
    const PreparedSprite sprite = PrepareSprite32(
        Row24({Opaque(10, 0, 0), Opaque(21, 0, 0), Opaque(40, 0, 0), Opaque(90, 0, 0)}), options);
    ASSERT_TRUE(sprite.pixels);
    ASSERT_EQ(DibWidth(sprite.pixels), 2);
    EXPECT_EQ(Pixel32(sprite.pixels, 0, 0), 0x01FFFFFFu);
    // 0x41 is 65, the second span's average, left unkeyed.
    EXPECT_EQ(Pixel32(sprite.pixels, 1, 0), 0x00410000u);
}

TEST(PrepareSprite32, RefusesAZeroZoomAndSixteenBitPictures) {
    SpritePreparation options;
    options.scaleX = 0;
    EXPECT_FALSE(PrepareSprite32(Row24({Opaque(1, 2, 3)}), options).pixels);
    options = {};
    // Only the height is scaled; the width stays 1.
    options.scaleY = 40; // one row at 40 % is no row
    EXPECT_FALSE(PrepareSprite32(Row24({Opaque(1, 2, 3)}), options).pixels);
    // PrepareSprite32 refuses a 16-bit picture, and PrepareSprite16 refuses a null DIB.
    EXPECT_FALSE(PrepareSprite32(FillDib(2, 2, 16, Opaque(1, 2, 3)), {}).pixels);
    EXPECT_FALSE(PrepareSprite16(HDIB(), {}).pixels);
}

TEST(ScaledSpriteSize, GivesEveryPhaseTheSameWholeNumberOfRows) {
    struct Case {
        int scaleY;
        int phases;
        std::int64_t height;
    };
    // For 2 or more phases the height is split first, 90 div 3 = 30, scaled per phase as 55 × 30
    // div 100 = 16, then multiplied back to 48. With 7 phases, 6 of the 90 rows are dropped.
    const Case cases[] = {
        {50, 3, 45},  // 3 × (50 × 30 div 100)
        {55, 3, 48},  // 3 × 16, not 55 × 90 div 100 = 49
        {55, 1, 49},  // a plain picture scales as a whole
        {55, 0, 49},  // so does a phase count below 2
        {100, 7, 84}, // 90 div 7 = 12 rows per phase
    };
    for (const Case& c : cases) {
        SpritePreparation options;
        options.scaleX = 50;
        options.scaleY = c.scaleY;
        options.phaseCount = c.phases;
        const SpriteSize size = ScaledSpriteSize(100, 90, options);
        // Width is scaled alone: 100 × 50 div 100 = 50.
        EXPECT_EQ(size.width, 50);
        EXPECT_EQ(size.height, c.height) << c.scaleY << "% with " << c.phases << " phases";
    }
    SpritePreparation options;
    options.scaleY = 55;
    options.phaseCount = 3;
    // PrepareSprite16 uses the same phase rule, so 55 % of 90 rows in 3 phases gives 48, not 49.
    const PreparedSprite sprite = PrepareSprite16(FillDib(100, 90, 24, Opaque(1, 2, 3)), options);
    ASSERT_TRUE(sprite.pixels);
    EXPECT_EQ(DibWidth(sprite.pixels), 100);
    EXPECT_EQ(DibHeight(sprite.pixels), 48);
}

TEST(PrepareSprite16, MarksAWhiteKeyWithAllBitsWhileUnkeyedWhiteStays7FFF) {
    // Only exact white is keyed at tolerance 0; 250 grey becomes 31 in every field, the same
    // 0x7FFF as white, yet stays unkeyed.
    const PreparedSprite sprite =
        PrepareSprite16(Row24({Opaque(255, 255, 255), Opaque(250, 250, 250), Opaque(255, 128, 7)}),
                        Keyed({255, 255, 255}, 0));
    ASSERT_TRUE(sprite.pixels);
    EXPECT_EQ(Pixel16(sprite.pixels, 0, 0), 0xFFFF);
    EXPECT_EQ(Pixel16(sprite.pixels, 1, 0), 0x7FFF);
    // 31 × 1024 + 16 × 32 + 0
    EXPECT_EQ(Pixel16(sprite.pixels, 2, 0), 0x7E00);
    // Three pixels take rows of (3 + 1) × 2 bytes.
    EXPECT_EQ(LoadLE32(sprite.pixels.Data() + 20), 8u);
    EXPECT_EQ(sprite.pixels.Size(), 40u + 8u);
}

TEST(PrepareSprite16, NeverKeysAThirtyTwoBitPicture) {
    // Alpha 0 and the exact key colour are both ignored at 32 bits.
    const PreparedSprite sprite =
        PrepareSprite16(FillDib(1, 1, 32, {255, 255, 255, 0}), Keyed({255, 255, 255}, 0));
    ASSERT_TRUE(sprite.pixels);
    EXPECT_EQ(Pixel16(sprite.pixels, 0, 0), 0x7FFF);
}

TEST(PrepareSprite8, UsesIndex255OnlyForTransparentPixels) {
    // Palette colours only, so that no error is diffused: white quantises to 254, the key
    // (85, 73, 170) would be entry 84.
    const RgbaColor key = Opaque(85, 73, 170);
    const RgbaColor white = Opaque(255, 255, 255);
    const RgbaColor pixels[2][4] = {{white, key, white, Opaque(255, 0, 0)},
                                    {key, key, Opaque(0, 0, 0), white}};
    const HDIB picture = PaintDib(4, 2, 24, [&pixels](int x, int r) { return pixels[r][x]; });
    const PreparedSprite sprite = PrepareSprite8(picture, Keyed({85, 73, 170}, 0));
    ASSERT_TRUE(sprite.pixels);
    // Index 255 appears only where the key colour was; red's 192 comes from the display palette.
    const int expected[2][4] = {{254, 255, 254, 192}, {255, 255, 0, 254}};
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(*testing::PixelBytes(sprite.pixels, x, r), expected[r][x]) << x << ", " << r;
        }
    }
    // Without the key the same pixels keep their index.
    const PreparedSprite plain = PrepareSprite8(picture, {});
    ASSERT_TRUE(plain.pixels);
    // The key colour keeps its own entry, 84, once no key is set.
    EXPECT_EQ(*testing::PixelBytes(plain.pixels, 1, 0), 84);
}

TEST(PrepareSprite8, TestsTheKeyOnTheColourPlusTheErrorFromTheRowBelowOnly) {
    // Bottom row (dithered first): blue 40 gives index 0 and an error of 40, of which
    // W5 = 13 goes up and W1 = 3 up-right, W7 = 18 to the right; the black pixel there then
    // has 18, index 0, and passes W5 = 6 up and W3 = 3 up-left. The top row's black pixels
    // thus see blue 16 and 9 from below. Only the first matches the key (0, 0, 16); the second
    // would also match with the 7 from its left neighbour, which the test leaves out.
    for (const int depth : {24, 32}) {
        const HDIB picture = PaintDib(2, 2, depth, [](int x, int r) {
            return (x == 0 && r == 0) ? Opaque(0, 0, 40) : Opaque(0, 0, 0);
        });
        const PreparedSprite sprite = PrepareSprite8(picture, Keyed({0, 0, 16}, 0));
        ASSERT_TRUE(sprite.pixels);
        EXPECT_EQ(*testing::PixelBytes(sprite.pixels, 0, 0), 0) << depth;
        EXPECT_EQ(*testing::PixelBytes(sprite.pixels, 1, 0), 0) << depth;
        // Only top-left, with blue 16 from below, matches the key and gets 255.
        EXPECT_EQ(*testing::PixelBytes(sprite.pixels, 0, 1), 255) << depth;
        EXPECT_EQ(*testing::PixelBytes(sprite.pixels, 1, 1), 0) << depth;
    }
}

TEST(PrepareSprite8, LaysTheBlockOutWithTheDisplayPaletteAndMasksThirtyTwoBitPictures) {
    SpritePreparation options;
    options.maskWanted = true;
    const PreparedSprite sprite = PrepareSprite8(FillDib(5, 1, 32, {0, 0, 0, 77}), options);
    ASSERT_TRUE(sprite.pixels);
    // 40 + 1024 bytes of header and table, one row of (5 + 3) rounded down to 8 bytes.
    EXPECT_EQ(sprite.pixels.Size(), 1064u + 8u);
    const Palette table = DibCreatePalette(sprite.pixels);
    ASSERT_EQ(table.size(), 256u);
    // Entry 172 comes from the display palette, not from the picture.
    EXPECT_EQ(table[172], (PaletteEntry{170, 182, 170, 0}));
    // Each pixel's alpha of 77 goes into the mask, one byte per pixel.
    EXPECT_EQ(sprite.mask, (std::vector<std::uint8_t>{77, 77, 77, 77, 77}));
}

TEST(PrepareSprite, GivesTheBlockTheScreenFormatImagesOwnHeaderTableAndSize) {
    const HDIB picture = FillDib(3, 2, 24, Opaque(1, 2, 3));
    struct Case {
        int depth;
        PreparedSprite (*prepare)(const HDIB&, const SpritePreparation&);
    };
    // Each depth is compared against a CDibKTO image of the same 3 × 2 size.
    const Case cases[] = {{8, PrepareSprite8}, {16, PrepareSprite16}, {32, PrepareSprite32}};
    for (const Case& c : cases) {
        const PreparedSprite sprite = c.prepare(picture, {});
        CDibKTO image(c.depth);
        ASSERT_TRUE(image.Create(3, 2));
        ASSERT_TRUE(sprite.pixels);
        ASSERT_EQ(sprite.pixels.Size(), image.GetDib().Size()) << c.depth;
        // At 8 bits the compared prefix runs to kBits8Offset, so the display colour table must
        // match too; other depths compare the 40-byte header only.
        const std::size_t layout = c.depth == 8 ? CDibKTO::kBits8Offset : kInfoHeaderSize;
        EXPECT_TRUE(
            std::equal(sprite.pixels.Data(), sprite.pixels.Data() + layout, image.GetDib().Data()))
            << c.depth;
    }
}

TEST(DibToRgba32, MakesEveryPixelOpaqueExceptThatThirtyTwoBitPicturesKeepTheirAlpha) {
    HDIB indexed = DibCreate(2, 1, 8);
    ASSERT_TRUE(indexed);
    // Pixel 0 keeps index 0 and reads black; index 9 reads red from DibCreate's default table.
    DibBits(indexed)[1] = 9; // red in the 16-colour sequence
    const HDIB fromIndexed = DibToRgba32(indexed);
    ASSERT_TRUE(fromIndexed);
    // Every non-32-bit pixel gets alpha 255.
    EXPECT_EQ(PixelOf(fromIndexed, 0, 0), (RgbaColor{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(fromIndexed, 1, 0), (RgbaColor{255, 0, 0, 255}));

    const HDIB fromRgba = DibToRgba32(FillDib(1, 1, 32, {1, 2, 3, 4}));
    ASSERT_TRUE(fromRgba);
    EXPECT_EQ(PixelOf(fromRgba, 0, 0), (RgbaColor{1, 2, 3, 4}));
    // 16-bit pictures are refused.
    EXPECT_FALSE(DibToRgba32(FillDib(1, 1, 16, Opaque(1, 2, 3))));
}

TEST(DibFlatten, BlendsThirtyTwoBitPixelsOntoTheBackgroundByTheirAlpha) {
    const HDIB picture = PaintDib(3, 1, 32, [](int x, int) {
        const std::uint8_t alpha[3] = {0, 255, 128};
        return RgbaColor{200, 0, 100, alpha[x]};
    });
    // Each channel blends as (alpha × colour + (255 − alpha) × background) div 255 onto white.
    const HDIB dib = DibFlatten(picture, MakeColorRef(255, 255, 255));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 24);
    EXPECT_EQ(PixelOf(dib, 0, 0), Opaque(255, 255, 255)); // alpha 0: the background
    EXPECT_EQ(PixelOf(dib, 1, 0), Opaque(200, 0, 100));   // alpha 255: its own colour
    // (128 × 200 + 127 × 255) div 255 = 227, 127 × 255 div 255 = 127,
    // (128 × 100 + 127 × 255) div 255 = 177.
    EXPECT_EQ(PixelOf(dib, 2, 0), Opaque(227, 127, 177));

    // A 24-bit picture has no alpha and comes back with the same colour.
    const HDIB copied = DibFlatten(Row24({Opaque(1, 2, 3)}), MakeColorRef(255, 255, 255));
    ASSERT_TRUE(copied);
    EXPECT_EQ(PixelOf(copied, 0, 0), Opaque(1, 2, 3));
    // A 4-bit picture is refused.
    EXPECT_FALSE(DibFlatten(DibCreate(1, 1, 4), 0));
}

} // namespace
} // namespace showsaver
