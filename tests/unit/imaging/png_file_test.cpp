/*
 * Checks that ReadPng turns PNG bytes into a bottom-up DIB, with each picture described as a
 * PngPicture and encoded by testing::WritePng. Decode runs the bytes through a MemoryFile, and Row
 * and Entry read pixel rows and colour-table entries back out of the result. The tests cover grey
 * and palette depths, expansion to 8 bits and keeping 1- and 4-bit pixels packed, transparency
 * becoming 32 bits with alpha, 16-bit samples, gamma and interlacing. They also check that broken,
 * oversized or cut files give a null DIB, and loading through host resources and files.
 */
#include "core/base/memory_file.h"
#include "core/imaging/png_file.h"
#include "hosts/headless/headless_host.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <png.h>

namespace showsaver {
namespace {

using testing::PngPicture;

// Every test decodes through an in-memory file, so the reader sees the same byte stream as it
// would from a file on disk.
HDIB Decode(const Bytes& bytes) {
    MemoryFile file(bytes);
    return ReadPng(file);
}
// Encodes the description first, so each test states the picture rather than raw PNG bytes.
HDIB Decode(const PngPicture& picture) {
    return Decode(testing::WritePng(picture));
}

// A picture of the given layout; the remaining fields are set by the caller.
PngPicture Png(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
               std::vector<Bytes> rows) {
    // Palette, transparency, gamma and interlacing keep their defaults unless WithPalette or the
    // test sets them.
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitDepth = bitDepth;
    picture.colorType = colorType;
    picture.rows = std::move(rows);
    return picture;
}
// The palette holds red, green, blue triplets; the transparency, when given, holds one alpha per
// palette entry, as the 32-bit test below uses it.
PngPicture WithPalette(PngPicture picture, Bytes palette, Bytes transparency = {}) {
    picture.palette = std::move(palette);
    picture.transparency = std::move(transparency);
    return picture;
}

// Bytes of memory row r (0 is the bottom row).
Bytes Row(const HDIB& dib, std::size_t memoryRow, std::size_t count) {
    // Rows are padded to whole 32-bit words. For example, 5 pixels at 24 bits take 120 bits, and
    // (120 + 31) / 32 × 4 gives a 16-byte stride.
    const std::size_t stride =
        (static_cast<std::size_t>(DibWidth(dib)) * DibBitCount(dib) + 31) / 32 * 4;
    // Memory row 0 is the picture's bottom row, so the file's top row sits at height − 1.
    const std::uint8_t* p = DibBits(dib) + memoryRow * stride;
    return Bytes(p, p + count);
}
Bytes Entry(const HDIB& dib, std::size_t index) {
    // The colour table follows the 40-byte header, and each entry is blue, green, red, 0. No bound
    // is checked against the table's length.
    const std::uint8_t* p = dib.Data() + 40 + 4 * index;
    return Bytes(p, p + 4);
}

TEST(ReadPng, ExpandsTwoBitGreyToEightBitsWithAFullRamp) {
    // Four pixels 0, 1, 2, 3 in one byte: 00 01 10 11.
    const HDIB dib = Decode(Png(4, 1, 2, PNG_COLOR_TYPE_GRAY, {{0x1B}}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 8);
    EXPECT_EQ(Row(dib, 0, 4), (Bytes{0, 85, 170, 255}));
    // The table is a 256-step grey ramp, so an 8-bit pixel value is its own grey level.
    EXPECT_EQ(Entry(dib, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Entry(dib, 128), (Bytes{128, 128, 128, 0})) << "128 × 255 div 255";
    EXPECT_EQ(Entry(dib, 255), (Bytes{255, 255, 255, 0}));
}

TEST(ReadPng, UnpacksTwoBitPalettePicturesAndCopiesThePalette) {
    const HDIB dib =
        Decode(WithPalette(Png(4, 1, 2, PNG_COLOR_TYPE_PALETTE, {{0xE4}}),
                           {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120})); // 3, 2, 1, 0
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 8);
    EXPECT_EQ(Row(dib, 0, 4), (Bytes{3, 2, 1, 0}));
    EXPECT_EQ(Entry(dib, 0), (Bytes{30, 20, 10, 0}));
    EXPECT_EQ(Entry(dib, 3), (Bytes{120, 110, 100, 0}));
    EXPECT_EQ(Entry(dib, 4), (Bytes{128, 0, 0, 0})) << "past the palette: DibCreate's dark blue";
}

// One packed picture per case; firstByte equal to the file's byte shows that the pixels were not
// unpacked.
struct PackedCase {
    PngPicture picture;
    std::uint16_t bitCount;
    std::uint8_t firstByte; // the first pixel byte, unchanged
    std::size_t entry;      // a colour-table entry to look at
    Bytes expectedEntry;    // (blue, green, red, 0)
    const char* why;
};

TEST(ReadPng, KeepsOneAndFourBitPixelsPackedWithTheirColourTable) {
    Bytes sixteenEntries;
    // Entry i is red i, green i + 1, blue i + 2, so entry 15 reads back as blue 17, green 16, red
    // 15.
    for (std::uint8_t i = 0; i < 16; ++i) {
        AppendBytes(sixteenEntries,
                    Bytes{i, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 2)});
    }
    const PackedCase cases[] = {
        {Png(2, 1, 4, PNG_COLOR_TYPE_GRAY, {{0x3F}}),
         4,
         0x3F,
         3,
         {51, 51, 51, 0},
         "4-bit grey: a 16-step ramp, 3 × 255 div 15"},
        {Png(8, 1, 1, PNG_COLOR_TYPE_GRAY, {{0xB0}}),
         1,
         0xB0,
         1,
         {255, 255, 255, 0},
         "1-bit grey: black and white"},
        {WithPalette(Png(2, 1, 4, PNG_COLOR_TYPE_PALETTE, {{0xF1}}), sixteenEntries),
         4,
         0xF1,
         15,
         {17, 16, 15, 0},
         "4-bit palette: sixteen entries copied"},
        {WithPalette(Png(8, 1, 1, PNG_COLOR_TYPE_PALETTE, {{0xB0}}), {255, 0, 0, 0, 255, 0}),
         1,
         0xB0,
         1,
         {0, 255, 0, 0},
         "1-bit palette: the second entry is the palette's green"},
        {WithPalette(Png(8, 1, 1, PNG_COLOR_TYPE_PALETTE, {{0xB0}}), {255, 0, 0, 0, 255, 0}),
         1,
         0xB0,
         0,
         {0, 0, 255, 0},
         "1-bit palette: the first entry is the palette's red"},
        {WithPalette(Png(8, 1, 1, PNG_COLOR_TYPE_PALETTE, {{0x80}}), {9, 8, 7}),
         1,
         0x80,
         1,
         {0, 0, 0, 0},
         "1-bit palette of one colour: the second entry stays DibCreate's black"},
    };
    // ASSERT_TRUE inside the loop ends the whole test at the first null result, so the later cases
    // are not run.
    for (const auto& c : cases) {
        const HDIB dib = Decode(c.picture);
        ASSERT_TRUE(dib) << c.why;
        EXPECT_EQ(DibBitCount(dib), c.bitCount) << c.why;
        EXPECT_EQ(Row(dib, 0, 1), Bytes{c.firstByte}) << c.why;
        EXPECT_EQ(Entry(dib, c.entry), c.expectedEntry) << c.why;
    }
}

TEST(ReadPng, TurnsTransparencyIntoAThirtyTwoBitPictureWithAlpha) {
    // Entry 0 gets alpha 0 and entry 1 alpha 255; pixels become blue, green, red, alpha with no
    // colour table.
    const HDIB dib = Decode(WithPalette(Png(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1}}),
                                        {10, 20, 30, 40, 50, 60}, {0, 255}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 32);
    EXPECT_EQ(DibNumColors(dib), 0u);
    EXPECT_EQ(Row(dib, 0, 8), (Bytes{30, 20, 10, 0, 60, 50, 40, 255}));

    // An RGBA file keeps 32 bits; only red and blue swap places.
    const HDIB rgba = Decode(Png(1, 1, 8, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 4}}));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(Row(rgba, 0, 4), (Bytes{3, 2, 1, 4})) << "alpha channel kept, colours as BGR";

    // Grey with alpha becomes the same 32-bit picture with alpha, the grey level in all three
    // colour bytes: from a transparent grey level (of 8 or fewer bits) and from an alpha channel.
    struct GreyCase {
        PngPicture picture;
        Bytes row;
        const char* why;
    };
    // Pixels at the transparent level get alpha 0, and all others get alpha 255.
    PngPicture transparentLevel = Png(2, 1, 8, PNG_COLOR_TYPE_GRAY, {{7, 9}});
    transparentLevel.transparentGrey = 7;
    // 0x40 is 01 00 00 00: the first pixel is level 1, the second level 0, and the last four bits
    // are row padding.
    PngPicture transparentTwoBit = Png(2, 1, 2, PNG_COLOR_TYPE_GRAY, {{0x40}}); // levels 1, 0
    transparentTwoBit.transparentGrey = 0;
    const GreyCase greyCases[] = {
        {transparentLevel, {7, 7, 7, 0, 9, 9, 9, 255}, "level 7 transparent"},
        {transparentTwoBit,
         {85, 85, 85, 255, 0, 0, 0, 0},
         "2-bit level 1 is 85 (255 div 3), level 0 transparent"},
        {Png(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{5, 128, 200, 255}}),
         {5, 5, 5, 128, 200, 200, 200, 255},
         "grey and alpha channel"},
        {Png(1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x12, 0x34, 0xAB, 0xCD}}),
         {0x12, 0x12, 0x12, 0xAB},
         "16-bit grey and alpha keep their high bytes"},
    };
    for (const GreyCase& c : greyCases) {
        const HDIB greyAlpha = Decode(c.picture);
        ASSERT_TRUE(greyAlpha) << c.why;
        EXPECT_EQ(DibBitCount(greyAlpha), 32) << c.why;
        EXPECT_EQ(DibNumColors(greyAlpha), 0u) << c.why;
        EXPECT_EQ(Row(greyAlpha, 0, c.row.size()), c.row) << c.why;
    }
}

TEST(ReadPng, StripsSixteenBitSamplesToTheirHighByte) {
    // Red 0xABCD, green 0x1234 and blue 0xFF00 keep 0xAB, 0x12 and 0xFF, stored blue first.
    const HDIB dib =
        Decode(Png(1, 1, 16, PNG_COLOR_TYPE_RGB, {{0xAB, 0xCD, 0x12, 0x34, 0xFF, 0x00}}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 24);
    EXPECT_EQ(Row(dib, 0, 3), (Bytes{0xFF, 0x12, 0xAB}));
}

TEST(ReadPng, AppliesTheFilesGammaForAScreenGammaOf22) {
    PngPicture linear = Png(1, 1, 8, PNG_COLOR_TYPE_GRAY, {{128}});
    linear.gamma = 1.0;
    // With no gamma set, the 8-bit grey 128 would be expected to come back unchanged; the file's
    // gamma of 1.0 makes it brighter.
    const HDIB dib = Decode(linear);
    ASSERT_TRUE(dib);
    // 255 × (128 / 255) ^ (1 / 2.2) = 186.4
    EXPECT_NEAR(Row(dib, 0, 1)[0], 186, 1);
}

TEST(ReadPng, PutsInterlacedRowsInPlace) {
    // 5 × 5 RGB, pixel (x, y) = (40x, 40y, 7).
    PngPicture picture = Png(5, 5, 8, PNG_COLOR_TYPE_RGB, {});
    for (std::uint8_t y = 0; y < 5; ++y) {
        Bytes row;
        for (std::uint8_t x = 0; x < 5; ++x) {
            AppendBytes(row, Bytes{static_cast<std::uint8_t>(40 * x),
                                   static_cast<std::uint8_t>(40 * y), 7});
        }
        picture.rows.push_back(row);
    }
    // Adam7 interlacing spreads a 5 × 5 picture over several passes, so every row must be
    // reassembled from more than one pass.
    picture.interlaced = true;
    const HDIB dib = Decode(picture);
    ASSERT_TRUE(dib);
    for (std::size_t y = 0; y < 5; ++y) {
        Bytes expected;
        for (std::uint8_t x = 0; x < 5; ++x) {
            AppendBytes(expected, Bytes{7, static_cast<std::uint8_t>(40 * y),
                                        static_cast<std::uint8_t>(40 * x)});
        }
        // Pixels come back as blue 7, green 40y, red 40x, and top-down row y is memory row 4 − y.
        EXPECT_EQ(Row(dib, 4 - y, 15), expected) << "top-down row " << y;
    }
}

TEST(ReadPng, ReturnsNullForBrokenAndOversizedFiles) {
    const Bytes good = testing::WritePng(Png(1, 1, 8, PNG_COLOR_TYPE_GRAY, {{5}}));
    ASSERT_TRUE(Decode(good));
    EXPECT_FALSE(Decode(Bytes{})) << "empty";
    Bytes signature = good;
    signature[1] = 'X';
    EXPECT_FALSE(Decode(signature)) << "bad signature";
    Bytes crc = good;
    // The offset skips the 8-byte signature, the header chunk's 4-byte length and 4-byte type, and
    // its 13 bytes of data, so this flips the first byte of its CRC.
    crc[8 + 8 + 13] ^= 0xFF; // IHDR's CRC
    EXPECT_FALSE(Decode(crc)) << "bad header checksum";
    // Dropping the last 20 bytes cuts the file before its end.
    EXPECT_FALSE(Decode(Bytes(good.begin(), good.end() - 20))) << "cut in the data";

    // At 1 bit per pixel a row of 20000 pixels takes 2500 bytes, so the row data is complete and
    // only the width is refused.
    const PngPicture wide = Png(20000, 1, 1, PNG_COLOR_TYPE_GRAY, {Bytes(2500, 0)});
    EXPECT_FALSE(Decode(wide)) << "wider than 16384 pixels";
}

TEST(ReadPng, APictureOfSeveralReadAheadBlocksDecodesWholeAndIsRefusedWhenCutAnywhere) {
    // 240 × 240 colour noise hardly compresses: the file spans several 64 KiB blocks the reader
    // fetches ahead, so chunk heads, data and checks straddle the blocks' edges.
    constexpr std::uint32_t kSide = 240;
    std::vector<Bytes> rows;
    std::uint32_t seed = 7;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        Bytes row;
        for (std::uint32_t i = 0; i < kSide * 3; ++i) {
            // A fixed-seed linear congruential sequence makes the noise the same on every run;
            // each byte comes from bits 16 and up of the state.
            seed = seed * 1103515245u + 12345u;
            row.push_back(static_cast<std::uint8_t>(seed >> 16));
        }
        rows.push_back(std::move(row));
    }
    const Bytes file = testing::WritePng(Png(kSide, kSide, 8, PNG_COLOR_TYPE_RGB, rows));
    // More than two 64 KiB blocks means the reader must fetch at least three.
    ASSERT_GT(file.size(), std::size_t{2} * 65536);

    const HDIB dib = Decode(file);
    ASSERT_TRUE(dib);
    ASSERT_EQ(DibBitCount(dib), 24);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        // The file's top row is the bitmap's last; red, green, blue become blue, green, red.
        const Bytes got = Row(dib, kSide - 1 - y, kSide * 3);
        for (std::uint32_t x = 0; x < kSide; ++x) {
            ASSERT_EQ(got[3 * x], rows[y][3 * x + 2]) << "row " << y << ", pixel " << x;
            ASSERT_EQ(got[3 * x + 1], rows[y][3 * x + 1]) << "row " << y << ", pixel " << x;
            ASSERT_EQ(got[3 * x + 2], rows[y][3 * x]) << "row " << y << ", pixel " << x;
        }
    }

    // The cuts fall just before, on and just after the first block edge, at the second edge, 13
    // bytes short and 1 byte short; each must give a null DIB.
    for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                                   std::size_t{131072}, file.size() - 13, file.size() - 1}) {
        EXPECT_FALSE(Decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))))
            << "cut to " << size << " bytes";
    }
}

TEST(ReadPng, ReadsFilesAndResourcesThroughTheHost) {
    headless::HeadlessHost host;
    const Bytes bytes = testing::WritePng(Png(1, 1, 8, PNG_COLOR_TYPE_GRAY, {{9}}));
    // Resources are keyed by type "PNG" and name. LoadPngResource takes no host, yet the test
    // expects it to find the bytes stored in this host.
    host.resources[{"PNG", "RSS_BOX"}] = bytes;
    HDIB dib = LoadPngResource("RSS_BOX");
    ASSERT_TRUE(dib);
    EXPECT_EQ(Row(dib, 0, 1), Bytes{9});
    EXPECT_FALSE(LoadPngResource("OTHER"));
    EXPECT_FALSE(ReadPngResource(host, "OTHER"));

    showsaver::testing::TempFolder folder;
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // ReadPngFile opens the file.
    std::ofstream(folder.Path() / "a.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    dib = ReadPngFile((folder.Path() / "a.png").string());
    ASSERT_TRUE(dib);
    // A file that does not exist gives a null DIB, not an error thrown.
    EXPECT_FALSE(ReadPngFile((folder.Path() / "absent.png").string()));
}

} // namespace
} // namespace showsaver
