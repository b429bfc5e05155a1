/*
 * Unit tests for the DIB block helpers: creating blocks with normalised bit counts, reading info
 * and core headers with bounds checks, copying, converting to 24 bits, reading pixels, cropping,
 * pasting, tiling and overlaying 32-bit pictures, blending colours, and caching the screen depth.
 * Each test builds a block with DibCreate or by hand, then writes header fields and rows directly
 * through the local helpers, which use fixed byte offsets. Rows sit bottom-up in memory, so memory
 * row 0 is the bottom of the picture in top-down coordinates. The screen-depth tests share a
 * process-wide cache, so they reset it before and after use.
 */
#include "core/imaging/dib.h"
#include "hosts/headless/headless_host.h"

#include <cstring>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

// Little helpers over the block, written independently of the code under test.
std::uint32_t Field32(const HDIB& dib, std::size_t offset) {
    // Reads a little-endian 32-bit header field; the offsets used here are 0 header size, 8
    // height, 16 compression, 20 image size and 32 colours used.
    return LoadLE32(dib.Data() + offset);
}
void SetField32(HDIB& dib, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Writes the low byte first, the same order LoadLE32 reads back.
        dib.Data()[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
std::uint8_t* Row(HDIB& dib, std::size_t stride, std::size_t memoryRow) {
    // The stride is supplied by the caller and the row index is not bounds-checked, so callers
    // must stay inside the picture.
    return DibBits(dib) + memoryRow * stride;
}
std::uint32_t Pixel32(HDIB& dib, std::size_t memoryRow, std::size_t x) {
    // Only valid for 32-bit pictures, where a row of 4 × width bytes never needs padding.
    return LoadLE32(Row(dib, 4 * static_cast<std::size_t>(DibWidth(dib)), memoryRow) + 4 * x);
}
void SetPixel32(HDIB& dib, std::size_t memoryRow, std::size_t x, std::uint32_t v) {
    std::uint8_t* p = Row(dib, 4 * static_cast<std::size_t>(DibWidth(dib)), memoryRow) + 4 * x;
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
Bytes TableEntry(const HDIB& dib, std::size_t index) {
    // Table entries start straight after the 40-byte info header and take 4 bytes each, stored as
    // blue, green, red, reserved.
    const std::uint8_t* p = dib.Data() + 40 + 4 * index;
    return Bytes(p, p + 4);
}

struct CreateCase {
    int width;
    int height;
    int bitCount;
    std::uint16_t expectedBits;
    // For example, 10 pixels at 16 bits give 20-byte rows, and 3 rows make 60 bytes plus the
    // 40-byte header.
    std::size_t expectedSize; // header + table + stride × height, worked out by hand
    const char* why;
};

TEST(DibCreate, NormalisesTheBitCountAndSizesTheBlock) {
    // Rows round up to a multiple of 4 bytes: 3 pixels at 1 bit need 1 byte, padded to 4; 3 pixels
    // at 24 bits need 9 bytes, padded to 12.
    const CreateCase cases[] = {
        {10, 3, 12, 16, 40 + 20 * 3, "12 bits become 16; rows of 20 bytes, no table"},
        {3, 2, 0, 1, 40 + 8 + 4 * 2, "0 and below become 1 bit with two entries"},
        {3, 2, 1, 1, 40 + 8 + 4 * 2, "1 bit: rows padded to 4 bytes"},
        {5, 1, 2, 4, 40 + 64 + 4, "2 bits become 4 with 16 entries"},
        {3, 3, 5, 8, 40 + 1024 + 4 * 3, "5 bits become 8 with 256 entries"},
        {3, 2, 17, 24, 40 + 12 * 2, "17 bits become 24; 9 bytes padded to 12"},
        {2, 2, 25, 32, 40 + 8 * 2, "25 bits become 32"},
        {7, 1, 33, 4, 40 + 64 + 4, "above 32 bits falls back to 4"},
        {0, 0, 24, 24, 40, "an empty picture is only a header"},
    };
    for (const auto& c : cases) {
        const HDIB dib = DibCreate(c.width, c.height, c.bitCount);
        ASSERT_TRUE(dib) << c.why;
        EXPECT_EQ(dib.Size(), c.expectedSize) << c.why;
        EXPECT_EQ(DibBitCount(dib), c.expectedBits) << c.why;
        EXPECT_EQ(DibWidth(dib), c.width) << c.why;
        EXPECT_EQ(DibHeight(dib), c.height) << c.why;
        EXPECT_EQ(Field32(dib, 0), 40u) << c.why;
        EXPECT_EQ(Field32(dib, 16), 0u) << c.why << ": compression";
        EXPECT_EQ(Field32(dib, 20), 0u) << c.why << ": image size stays 0";
        // The planes field is 16 bits wide; only its low byte is checked.
        EXPECT_EQ(dib.Data()[12], 1) << c.why << ": one plane";
    }
}

TEST(DibCreate, FillsIndexedTablesWithTheSixteenColourSequence) {
    const HDIB one = DibCreate(1, 1, 1);
    // The colours-used field holds the table length: 2, 16 or 256 entries, and 0 for 24 bits,
    // which has no table.
    EXPECT_EQ(Field32(one, 32), 2u);
    EXPECT_EQ(TableEntry(one, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(TableEntry(one, 1), (Bytes{0, 0, 0, 0})) << "both 1-bit entries are black";

    const HDIB four = DibCreate(1, 1, 33);
    EXPECT_EQ(Field32(four, 32), 16u);
    EXPECT_EQ(TableEntry(four, 1), (Bytes{0, 0, 128, 0})) << "dark red";
    EXPECT_EQ(TableEntry(four, 6), (Bytes{128, 128, 0, 0})) << "dark cyan";
    EXPECT_EQ(TableEntry(four, 7), (Bytes{192, 192, 192, 0})) << "light grey";
    EXPECT_EQ(TableEntry(four, 12), (Bytes{255, 0, 0, 0})) << "blue";
    EXPECT_EQ(TableEntry(four, 15), (Bytes{255, 255, 255, 0})) << "white";

    const HDIB eight = DibCreate(1, 1, 8);
    EXPECT_EQ(Field32(eight, 32), 256u);
    // Entry 89 is 9 modulo 16, so it repeats the ninth colour of the 16-colour sequence.
    EXPECT_EQ(TableEntry(eight, 16 * 5 + 9), (Bytes{0, 0, 255, 0})) << "red, sixth repetition";
    EXPECT_EQ(TableEntry(eight, 255), (Bytes{255, 255, 255, 0}));

    const HDIB deep = DibCreate(1, 1, 24);
    EXPECT_EQ(Field32(deep, 32), 0u);
}

TEST(DibCreate, RefusesNegativeAndOversizedPictures) {
    EXPECT_FALSE(DibCreate(-1, 1, 8));
    EXPECT_FALSE(DibCreate(1, -1, 8));
    // 16385 is one past the largest accepted side of 16384.
    EXPECT_FALSE(DibCreate(16385, 1, 8));
    EXPECT_FALSE(DibCreate(1, 16385, 8));
    // Both sides are within the limit, but 16384 × 3 = 49152 bytes a row times 16384 rows is far
    // too large, so the total size is refused as well.
    EXPECT_FALSE(DibCreate(16384, 16384, 24)) << "768 MiB of rows";
    // A single row of 16384 × 4 = 65536 bytes is accepted.
    EXPECT_TRUE(DibCreate(16384, 1, 32));
}

// A core (OS/2) header block: 3 × 2 pixels, 8 bits, a 256-entry table of 3-byte entries.
HDIB CoreBlock() {
    // The 12-byte core header, 256 three-byte entries, then 2 rows of 3 pixels each padded to 4
    // bytes.
    Bytes b(12 + 256 * 3 + 4 * 2, 0);
    b[0] = 12;
    b[4] = 3;               // width, 16 bits
    b[6] = 2;               // height, 16 bits
    b[8] = 1;               // planes
    b[10] = 8;              // bit count
    b[12 + 3 * 1 + 0] = 10; // entry 1: blue
    b[12 + 3 * 1 + 1] = 20; // green
    b[12 + 3 * 1 + 2] = 30; // red
    return HDIB(std::move(b));
}

TEST(DibAccessors, ReadCoreHeadersWithTheirThreeByteTable) {
    const HDIB dib = CoreBlock();
    EXPECT_EQ(DibWidth(dib), 3);
    EXPECT_EQ(DibHeight(dib), 2);
    EXPECT_EQ(DibBitCount(dib), 8);
    EXPECT_EQ(DibNumColors(dib), 256u);
    EXPECT_EQ(DibColorTableSize(dib), 768u);
    // The rows follow the 12-byte header and the 3-byte entries, not 4-byte ones.
    EXPECT_EQ(DibBits(dib) - dib.Data(), 12 + 768);
    const Palette palette = DibCreatePalette(dib);
    ASSERT_EQ(palette.size(), 256u);
    // Stored blue 10, green 20, red 30 comes back red first, with flags 0.
    EXPECT_EQ(palette[1], (PaletteEntry{30, 20, 10, 0}));
}

TEST(DibAccessors, FindTheRowsAfterTheMasksOfABitfieldPicture) {
    HDIB dib = DibCreate(2, 1, 16);
    Bytes block(dib.Data(), dib.Data() + dib.Size());
    // Three 4-byte masks follow the header; compression value 3 (set below) makes DibBits step
    // over them, giving 40 + 12 = 52.
    block.insert(block.begin() + 40, 12, 0xAA); // three masks
    HDIB withMasks(std::move(block));
    SetField32(withMasks, 16, 3);
    EXPECT_EQ(DibBits(withMasks) - withMasks.Data(), 52);
    EXPECT_EQ(DibNumColors(withMasks), 0u);
}

TEST(DibAccessors, KeepTheColourCountAsASixteenBitNumber) {
    HDIB dib = DibCreate(1, 1, 24);
    // 0x10001 is 65537, and only its low 16 bits (1) are used.
    SetField32(dib, 32, 0x10001);
    EXPECT_EQ(DibNumColors(dib), 1u) << "65537 read as 16 bits";
}

TEST(DibAccessors, RefuseBlocksTooSmallForWhatTheyRead) {
    const HDIB empty;
    EXPECT_EQ(DibWidth(empty), 0);
    EXPECT_EQ(DibNumColorsOf(empty), 0u);
    EXPECT_EQ(DibBits(empty), nullptr);
    EXPECT_TRUE(DibCreatePalette(empty).empty());

    // Each row holds 4 pixels of 8 bits, exactly 4 bytes, so two rows take 8 bytes.
    const HDIB full = DibCreate(4, 2, 8); // 40 + 1024 + 8 bytes
    auto cut = [&](std::size_t size) { return HDIB(Bytes(full.Data(), full.Data() + size)); };
    EXPECT_EQ(DibWidth(cut(39)), 0) << "header cut short";
    EXPECT_EQ(DibWidth(cut(40)), 4) << "the header alone gives the sizes";
    // 1023 bytes is one short of 256 × 4, so both the count and the table size read as 0.
    EXPECT_EQ(DibNumColors(cut(40 + 1023)), 0u) << "table cut short";
    EXPECT_EQ(DibColorTableSize(cut(40 + 1023)), 0u);
    EXPECT_TRUE(DibCreatePalette(cut(40 + 1023)).empty());
    EXPECT_EQ(DibNumColors(cut(40 + 1024)), 256u);
    EXPECT_EQ(DibBits(cut(40 + 1024 + 7)), nullptr) << "last row cut short";
    EXPECT_NE(DibBits(cut(40 + 1024 + 8)), nullptr);

    HDIB negative = DibCreate(4, 2, 8);
    // Writing all ones to the height field at offset 8 makes the height −1.
    SetField32(negative, 8, 0xFFFFFFFF);
    EXPECT_EQ(DibBits(negative), nullptr) << "a negative height has no rows to walk";

    Bytes hugeCore(16, 0);
    // A header size of 0xFFFF is stored in the first two bytes, which is larger than the 16-byte
    // block.
    hugeCore[0] = 0xFF; // a header size beyond the block
    hugeCore[1] = 0xFF;
    EXPECT_EQ(DibWidth(HDIB(hugeCore)), 0);
}

TEST(DibCopy, DuplicatesTheWholeBlock) {
    HDIB dib = DibCreate(3, 3, 8);
    // Marks the last byte, so a copy that stopped short would fail the memcmp.
    dib.Data()[dib.Size() - 1] = 77;
    const HDIB copy = DibCopy(dib);
    ASSERT_EQ(copy.Size(), dib.Size());
    EXPECT_EQ(std::memcmp(copy.Data(), dib.Data(), dib.Size()), 0);
    // The copy must have its own storage, not share the source's.
    EXPECT_NE(copy.Data(), dib.Data());
    EXPECT_FALSE(DibCopy(HDIB()));
    DibFree(dib);
    EXPECT_FALSE(dib);
}

TEST(DibToRgb24, ReadsEveryAcceptedDepthThroughItsEncoding) {
    // 1 bit, 3 pixels 1-0-1 (most significant bit first), entry 1 made white.
    HDIB one = DibCreate(3, 1, 1);
    // Offset 44 is table entry 1; setting its blue, green and red bytes to 255 makes it white and
    // leaves reserved at 0.
    std::memset(one.Data() + 44, 255, 3);
    // 0xA0 is 1010 0000, so the three pixels read 1, 0, 1.
    DibBits(one)[0] = 0xA0;
    HDIB out = DibToRgb24(one);
    ASSERT_TRUE(out);
    EXPECT_EQ(DibBitCount(out), 24);
    // 3 pixels × 3 bytes = 9 bytes, padded to 12; the final three zeros are row padding.
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 12),
              (Bytes{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}));

    // 4 bits, high nibble first: index 9 (red) then 12 (blue).
    HDIB four = DibCreate(2, 1, 4);
    // The high nibble 9 is the first pixel and the low nibble 12 the second.
    DibBits(four)[0] = 0x9C;
    out = DibToRgb24(four);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 6), (Bytes{0, 0, 255, 255, 0, 0}));

    // 8 bits with a two-entry table: an index past the table reads black, not the next bytes.
    HDIB eight = DibCreate(2, 1, 8);
    // The table still holds 256 entries, but the declared count is now 2, so index 5 falls outside
    // it.
    SetField32(eight, 32, 2);
    DibBits(eight)[0] = 1; // dark red
    DibBits(eight)[1] = 5;
    out = DibToRgb24(eight);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 6), (Bytes{0, 0, 128, 0, 0, 0}));

    // 16 bits 5-5-5; each 5-bit field × 8.
    HDIB sixteen = DibCreate(4, 1, 16);
    // 0x7C00 fills the red field with 31, giving 248; 0x4210 puts 16 in each field, giving 128
    // each.
    const std::uint16_t pixels[] = {0x7C00, 0x03E0, 0x001F, 0x4210};
    std::memcpy(DibBits(sixteen), pixels, sizeof pixels);
    out = DibToRgb24(sixteen);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 12),
              (Bytes{0, 0, 248, 0, 248, 0, 248, 0, 0, 128, 128, 128}));

    // 15 bits reads like 16.
    HDIB fifteen = DibCreate(1, 1, 16);
    // Offset 14 is the bit count; the 16-bit layout is kept and only the field is changed to 15.
    fifteen.Data()[14] = 15;
    // 0x1F is the low 5-bit field, which lands in the blue byte as 31 × 8 = 248.
    DibBits(fifteen)[0] = 0x1F;
    out = DibToRgb24(fifteen);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 3), (Bytes{248, 0, 0}));

    // 32 bits drops the fourth byte.
    HDIB deep = DibCreate(1, 1, 32);
    // The output is 3 bytes padded to 4, so the dropped 0x40 becomes a zero padding byte.
    std::memcpy(DibBits(deep), "\x10\x20\x30\x40", 4);
    out = DibToRgb24(deep);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 4), (Bytes{0x10, 0x20, 0x30, 0}));

    // Other depths are refused.
    HDIB two = DibCreate(1, 1, 4);
    // DibCreate never produces 2 bits, so the field is forced after creation.
    two.Data()[14] = 2;
    EXPECT_FALSE(DibToRgb24(two));
}

TEST(DibGetPixelColor, ReadsTopDownCoordinates) {
    HDIB dib = DibCreate(2, 2, 24);
    // 2 pixels × 3 bytes = 6, padded to 8.
    const std::size_t stride = 8;
    Row(dib, stride, 1)[0] = 1; // memory row 1 is the top row
    Row(dib, stride, 1)[1] = 2;
    Row(dib, stride, 1)[2] = 3;
    Row(dib, stride, 0)[3] = 4; // bottom row, x = 1
    // Blue 1, green 2, red 3 in memory come back as RgbColor{3, 2, 1}, red first.
    EXPECT_EQ(DibGetPixelColor(dib, 0, 0), (RgbColor{3, 2, 1}));
    EXPECT_EQ(DibGetPixelColor(dib, 1, 1), (RgbColor{0, 0, 4}));
    // x = 2 equals the width, so the point is outside and the default colour comes back.
    EXPECT_EQ(DibGetPixelColor(dib, 2, 0), RgbColor{}) << "outside the picture";
    EXPECT_EQ(DibGetPixelColor(dib, 0, -1), RgbColor{});

    HDIB indexed = DibCreate(1, 1, 8);
    // Index 14 in the 16-colour sequence is cyan.
    DibBits(indexed)[0] = 14; // cyan
    EXPECT_EQ(DibGetPixelColor(indexed, 0, 0), (RgbColor{0, 255, 255}));

    HDIB sixteen = DibCreate(1, 1, 16);
    DibBits(sixteen)[0] = 0x1F;
    EXPECT_EQ(DibGetPixelColor(sixteen, 0, 0), RgbColor{}) << "16 bits is not read";
}

TEST(DibCrop, ClampsTheRectangleAndKeepsTheTable) {
    // 8 bits, 4 × 3, pixel = 10 × top-down row + column.
    HDIB dib = DibCreate(4, 3, 8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Top-down row y is stored at memory row 2 − y.
            Row(dib, 4, static_cast<std::size_t>(2 - y))[x] = static_cast<std::uint8_t>(10 * y + x);
        }
    }
    // Entry 200 is marked to prove the whole table is carried into the crop.
    std::memcpy(dib.Data() + 40 + 4 * 200, "\x01\x02\x03\x00", 4);
    // The rectangle runs left 1, top 1, right 9, bottom 9 with inclusive bounds; clamping gives
    // columns 1 to 3 and rows 1 to 2.
    HDIB out = DibCrop(dib, 1, 1, 9, 9);
    ASSERT_TRUE(out);
    EXPECT_EQ(DibWidth(out), 3) << "right clamped to the last column";
    EXPECT_EQ(DibHeight(out), 2);
    EXPECT_EQ(Bytes(Row(out, 4, 0), Row(out, 4, 0) + 4), (Bytes{21, 22, 23, 0})) << "bottom";
    EXPECT_EQ(Bytes(Row(out, 4, 1), Row(out, 4, 1) + 4), (Bytes{11, 12, 13, 0})) << "top";
    EXPECT_EQ(DibNumColors(out), 256u);
    EXPECT_EQ(TableEntry(out, 200), (Bytes{1, 2, 3, 0}));

    // The rightmost column of a picture whose rows are barely padded: only that column is
    // copied, nothing past the source block.
    HDIB narrow = DibCreate(3, 1, 8);
    std::memcpy(DibBits(narrow), "\x07\x08\x09", 3);
    // Left equals right and top equals bottom, so the crop is a single pixel; the output row is
    // that byte plus three padding zeros.
    out = DibCrop(narrow, 2, 0, 2, 0);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 4), (Bytes{9, 0, 0, 0}));

    HDIB wide = DibCreate(3, 1, 24);
    std::memcpy(DibBits(wide) + 6, "\x04\x05\x06", 3);
    // A top of −5 is clamped to row 0.
    out = DibCrop(wide, 2, -5, 2, 0);
    EXPECT_EQ(Bytes(DibBits(out), DibBits(out) + 3), (Bytes{4, 5, 6}));

    EXPECT_FALSE(DibCrop(DibCreate(4, 4, 4), 0, 0, 1, 1)) << "4 bits is refused";
    // A left of 3 past a right of 2 leaves nothing to copy.
    EXPECT_FALSE(DibCrop(dib, 3, 0, 2, 0)) << "an empty rectangle";
}

TEST(DibPaste, CopiesTopLeftAtThePositionClippedAtTheFarEdges) {
    auto source = [] {
        HDIB s = DibCreate(2, 2, 8); // top-down [[1, 2], [3, 4]]
        // Memory row 0, the bottom, holds 3, 4 and two padding bytes; memory row 1 holds 1, 2.
        std::memcpy(DibBits(s), "\x03\x04\x00\x00\x01\x02", 6);
        return s;
    };
    // The destination as top-down rows of three pixels.
    auto topDown = [](HDIB& d) {
        Bytes rows;
        for (int y = 0; y < 3; ++y) {
            const std::uint8_t* r = Row(d, 4, static_cast<std::size_t>(2 - y));
            rows.insert(rows.end(), r, r + 3);
        }
        return rows;
    };
    HDIB dest = DibCreate(3, 3, 8);
    // The position is x 2, y 0 from the top left; only the source's left column fits, giving 1
    // over 3.
    EXPECT_TRUE(DibPaste(dest, source(), 2, 0));
    EXPECT_EQ(topDown(dest), (Bytes{0, 0, 1, 0, 0, 3, 0, 0, 0})) << "one column at width - 1";

    dest = DibCreate(3, 3, 8);
    EXPECT_TRUE(DibPaste(dest, source(), 1, 2));
    EXPECT_EQ(topDown(dest), (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 2})) << "one row at height - 1";

    dest = DibCreate(3, 3, 8);
    // A negative position fails outright instead of being clipped.
    EXPECT_FALSE(DibPaste(dest, source(), -1, 0));
    EXPECT_EQ(topDown(dest), Bytes(9, 0)) << "a negative position copies nothing";
    // A position equal to the destination size lies wholly outside; nothing is written, yet the
    // call succeeds.
    EXPECT_TRUE(DibPaste(dest, source(), 3, 3)) << "entirely outside: nothing, but success";

    HDIB deep = DibCreate(3, 3, 24);
    EXPECT_FALSE(DibPaste(deep, source(), 0, 0)) << "depths differ";
    HDIB four = DibCreate(3, 3, 4);
    EXPECT_FALSE(DibPaste(four, DibCreate(1, 1, 4), 0, 0)) << "4 bits is not pasted";
}

TEST(DibTileRegion32, RepeatsTheRegionOverTheDestination) {
    // Source 4 × 2: top-down pixel (x, y) holds 0x100 × y + x + 1.
    HDIB source = DibCreate(4, 2, 32);
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 4; ++x) {
            // Top-down row y goes to memory row 1 − y.
            SetPixel32(source, 1 - y, x, static_cast<std::uint32_t>(0x100 * y + x + 1));
        }
    }
    HDIB dest = DibCreate(5, 2, 32);
    // The source region at (1, 0) is 2 × 1, holding pixels 2 and 3; the destination area at (0, 1)
    // is 5 wide with height 0, repeating 2, 3 along top-down row 1.
    EXPECT_TRUE(DibTileRegion32(source, 1, 0, 2, 1, dest, 0, 1, 5, 0));
    // Top-down row 1 is memory row 0; a destination height of 0 takes the region's one row.
    for (std::size_t x = 0; x < 5; ++x) {
        EXPECT_EQ(Pixel32(dest, 0, x), x % 2 == 0 ? 2u : 3u) << x;
        EXPECT_EQ(Pixel32(dest, 1, x), 0u) << x;
    }

    dest = DibCreate(5, 2, 32);
    // A destination width and height of 0 copy the 2 × 2 region once at x 4; only column 4 fits,
    // with 1 at the top and 0x101 below.
    EXPECT_TRUE(DibTileRegion32(source, 0, 0, 2, 2, dest, 4, 0, 0, 0));
    EXPECT_EQ(Pixel32(dest, 1, 4), 1u) << "copied once, clipped at the right edge";
    EXPECT_EQ(Pixel32(dest, 0, 4), 0x101u);
    EXPECT_EQ(Pixel32(dest, 1, 3), 0u);

    dest = DibCreate(5, 2, 32);
    // The region at (3, 1) is clipped to the single pixel 0x100 + 3 + 1 = 0x104, which then fills
    // the 3 × 2 area.
    EXPECT_TRUE(DibTileRegion32(source, 3, 1, 9, 9, dest, 0, 0, 3, 2));
    EXPECT_EQ(Pixel32(dest, 1, 2), 0x104u) << "the region is clipped to one source pixel";
    EXPECT_EQ(Pixel32(dest, 0, 0), 0x104u);

    HDIB eight = DibCreate(5, 2, 8);
    EXPECT_FALSE(DibTileRegion32(source, 0, 0, 1, 1, eight, 0, 0, 1, 1));
}

TEST(DibOverlay32, WritesNonZeroPixelsOpaqueFromTheBottomLeft) {
    HDIB source = DibCreate(2, 2, 32);
    SetPixel32(source, 0, 1, 0x00112233);
    // A pixel whose only non-zero byte is the fourth still counts as non-zero.
    SetPixel32(source, 1, 0, 0x01000000); // only the fourth byte set: still not zero
    HDIB dest = DibCreate(3, 3, 32);
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            SetPixel32(dest, r, c, 0x55555555);
        }
    }
    // Source and destination line up at memory row 0, column 0; each non-zero source pixel is
    // written with its fourth byte forced to 0xFF.
    EXPECT_TRUE(DibOverlay32(source, dest));
    EXPECT_EQ(Pixel32(dest, 0, 0), 0x55555555u) << "a zero pixel leaves the destination";
    EXPECT_EQ(Pixel32(dest, 0, 1), 0xFF112233u);
    EXPECT_EQ(Pixel32(dest, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel32(dest, 1, 1), 0x55555555u);
    // Memory row 2 lies beyond the source's two rows, so it is not touched.
    EXPECT_EQ(Pixel32(dest, 2, 0), 0x55555555u) << "outside the overlap";
    HDIB deep = DibCreate(3, 3, 24);
    EXPECT_FALSE(DibOverlay32(source, deep));
}

struct InterpolateCase {
    int position;
    ColorRef color1;
    ColorRef color2;
    int count;
    ColorRef expected;
    const char* why;
};

TEST(InterpolateColor, BlendsEachChannelWithTruncatingDivision) {
    // Each channel is (c1 × (count − 1 − position) + c2 × position) div (count − 1), keeping the
    // low 8 bits; a position outside 0 to count − 1 extrapolates.
    const InterpolateCase cases[] = {
        {7, 0x123456, 0xABCDEF, 1, 0x123456, "count 1 gives colour 1 anywhere"},
        {3, 0x123456, 0xABCDEF, 0, 0x123456, "count 0 too"},
        {0, 0x0000FF, 0xFF0000, 5, 0x0000FF, "position 0 gives colour 1"},
        {4, 0x0000FF, 0xFF0000, 5, 0xFF0000, "position count - 1 gives colour 2"},
        {2, 0x0000FF, 0xFF0000, 5, 0x7F007F, "510 div 4 = 127 on red and blue"},
        {1, 0x102030, 0xFFFFFF, 3, 0x878F97, "(255 + c) div 2 per channel"},
        {5, 0x000000, 0x0000FF, 5, 0x00003E, "past the end: 1275 div 4 = 318, low 8 bits 62"},
        {-1, 0x000000, 0x0000FF, 3, 0x000081, "-255 div 2 truncates to -127, low 8 bits 0x81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterpolateColor(c.position, c.color1, c.color2, c.count), c.expected) << c.why;
    }
}

TEST(ScreenColorDepth, AsksTheHostOnceUntilTheCacheIsReset) {
    headless::HeadlessHost host;
    // The cache is process-wide and may still hold a value from an earlier test, so it is cleared
    // first.
    ResetScreenColorDepthCache();
    host.screenBitsPerPixel = 8;
    EXPECT_EQ(ScreenColorDepth(), 8);
    host.screenBitsPerPixel = 16;
    EXPECT_EQ(ScreenColorDepth(), 8) << "kept from the first question";
    ResetScreenColorDepthCache();
    EXPECT_EQ(ScreenColorDepth(), 16);
    ResetScreenColorDepthCache();
    host.screenBitsPerPixel = 32;
    EXPECT_EQ(ScreenColorDepth(), 32);
    // Cleared again so later tests ask the host afresh.
    ResetScreenColorDepthCache();
}

TEST(ScreenColorDepth, PicksTheScreenImageFormatFromTheDepth) {
    const std::pair<int, int> cases[] = {
        {1, 8},   {4, 8},   {8, 8}, // up to 8: display-palette indexes
        {15, 16}, {16, 16},         // 5-5-5
        {24, 32}, {32, 32},         // 24 and above: 32 bits
        {12, 8},  {20, 8},          // any other value: 8
    };
    for (const auto& [depth, format] : cases) {
        // ScreenPixelDepth takes a depth directly and never consults the host or the cache.
        EXPECT_EQ(ScreenPixelDepth(depth), format) << depth;
    }
}

} // namespace
} // namespace showsaver
