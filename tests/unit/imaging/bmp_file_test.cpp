/*
 * Tests ReadBmp, ReadBmpFile and WriteBmpFile by assembling BMP files byte by byte in memory and
 * checking the HDIB each one decodes to. FileHeader and InfoHeader lay the headers out
 * little-endian, BmpFile joins them with a table and pixel bytes, and Read passes the result
 * through a MemoryFile to ReadBmp. Results are checked through raw header fields read at byte
 * offsets (Field32), the first pixel bytes (Rows, via DibBits) and the Dib accessors. The BmpFiles
 * fixture gives the file-writing tests a HeadlessHost and a temporary folder, and reads written
 * files back whole.
 */
#include "core/base/memory_file.h"
#include "core/imaging/bmp_file.h"
#include "hosts/headless/headless_host.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

namespace showsaver {
namespace {

// BMP files put together byte by byte.
Bytes FileHeader(std::uint32_t fileSize, std::uint32_t bitsOffset) {
    // The 14-byte file header: magic, total file size, four reserved zero bytes (the write test
    // checks them at offset 6), then the offset of the pixel bits from the start of the file.
    Bytes b{'B', 'M'};
    AppendLE32(b, fileSize);
    AppendLE32(b, 0);
    AppendLE32(b, bitsOffset);
    return b;
}

// Fields of the information header a test can vary; the defaults describe a 40-byte header for a
// one-pixel, 24-bit, uncompressed picture with colour-used 0. The size also sets how long
// InfoHeader makes the header, so other header kinds are built from the same fields.
struct Info {
    std::uint32_t size = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
};

Bytes InfoHeader(const Info& info) {
    Bytes b;
    AppendLE32(b, info.size);
    // The casts keep the two's-complement bits, so a negative height (a top-down picture) reaches
    // the file unchanged.
    AppendLE32(b, static_cast<std::uint32_t>(info.width));
    AppendLE32(b, static_cast<std::uint32_t>(info.height));
    // Plane count, always written as 1.
    AppendLE16(b, 1);
    AppendLE16(b, info.bitCount);
    AppendLE32(b, info.compression);
    AppendLE32(b, info.imageSize);
    AppendLE32(b, 2835); // pixels per metre, not interpreted
    AppendLE32(b, 2835);
    AppendLE32(b, info.colorsUsed);
    // Important-colours count, left 0.
    AppendLE32(b, 0);
    // A size above 40 pads with zeros, as for the 124-byte case; a size below 40, such as the
    // refused 30, truncates the fields already written.
    b.resize(info.size, 0); // the tail of a longer header version
    return b;
}

// Header, table and pixel bytes, with the bit offset right after the table unless given.
Bytes BmpFile(const Info& info, const Bytes& table, const Bytes& pixels,
              std::optional<std::uint32_t> bitsOffset = std::nullopt) {
    const Bytes header = InfoHeader(info);
    // Pixels start right after the table: with a 40-byte header and a 1024-byte table that is 14 +
    // 40 + 1024 = 1078.
    const auto offset = static_cast<std::uint32_t>(14 + header.size() + table.size());
    // The file-size field is always derived from the computed offset, even when a test overrides
    // the bit offset.
    Bytes file =
        FileHeader(static_cast<std::uint32_t>(offset + pixels.size()), bitsOffset.value_or(offset));
    AppendBytes(file, header);
    AppendBytes(file, table);
    AppendBytes(file, pixels);
    return file;
}

// An empty HDIB, which tests as false, is how ReadBmp refuses a file.
HDIB Read(const Bytes& file) {
    MemoryFile memory(file);
    return ReadBmp(memory);
}

// Offsets follow the 40-byte header layout of InfoHeader: 0 size, 8 height, 14 bit count (16-bit),
// 16 compression, 20 image size, 32 colours used.
std::uint32_t Field32(const HDIB& dib, std::size_t offset) {
    return LoadLE32(dib.Data() + offset);
}

// A null bits pointer gives an empty result, so the comparison fails instead of reading through
// null.
Bytes Rows(const HDIB& dib, std::size_t count) {
    const std::uint8_t* bits = DibBits(dib);
    return bits != nullptr ? Bytes(bits, bits + count) : Bytes();
}

// A grey ramp of 256 table entries: entry i is (i, i, i, 0).
Bytes GreyTable(std::size_t entries, std::size_t entrySize) {
    // Each entry is entrySize bytes: the first three hold i truncated to 8 bits, any further bytes
    // are zero.
    Bytes table;
    for (std::size_t i = 0; i < entries; ++i) {
        for (std::size_t k = 0; k < entrySize; ++k) {
            table.push_back(k < 3 ? static_cast<std::uint8_t>(i) : 0);
        }
    }
    return table;
}

TEST(ReadBmp, ReadsTrueColourPicturesWithoutATable) {
    // A 2-pixel 24-bit row is 6 bytes padded to a 4-byte stride of 8, so two rows take 16 bytes;
    // with no table the block is 40 + 16.
    const Bytes pixels{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    const HDIB dib = Read(BmpFile({.width = 2, .height = 2, .bitCount = 24}, {}, pixels));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibNumColors(dib), 0u) << "24 bits with colour-used 0";
    EXPECT_EQ(dib.Size(), 40u + 16);
    EXPECT_EQ(Field32(dib, 20), 16u) << "image size set to stride × height";
    EXPECT_EQ(Rows(dib, 16), pixels);

    // Two 16-bit pixels fill a 4-byte row exactly, and colour-used 0 brings no table at this depth
    // either.
    const HDIB sixteen =
        Read(BmpFile({.width = 2, .height = 1, .bitCount = 16}, {}, {0x1F, 0, 0xE0, 3}));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(DibNumColors(sixteen), 0u) << "16 bits with colour-used 0";
    EXPECT_EQ(Rows(sixteen, 4), (Bytes{0x1F, 0, 0xE0, 3}));
}

TEST(ReadBmp, GivesIndexedPicturesTheirFullTable) {
    // An 8-bit picture with colour-used 0 gets 256 four-byte entries; its one-byte row is padded
    // to 4, and pixel 200 indexes the entry at 40 + 4 × 200.
    const HDIB full =
        Read(BmpFile({.width = 1, .height = 1, .bitCount = 8}, GreyTable(256, 4), {200, 0, 0, 0}));
    ASSERT_TRUE(full);
    EXPECT_EQ(Field32(full, 32), 256u) << "colour-used 0 is written as 256";
    EXPECT_EQ(DibNumColors(full), 256u);
    EXPECT_EQ(Bytes(full.Data() + 40 + 4 * 200, full.Data() + 40 + 4 * 201),
              (Bytes{200, 200, 200, 0}));
    EXPECT_EQ(Rows(full, 1), Bytes{200});

    // With colour-used 2 the block holds 40 header bytes, 2 × 4 table bytes and one 4-byte row.
    const HDIB two = Read(BmpFile({.width = 1, .height = 1, .bitCount = 8, .colorsUsed = 2},
                                  GreyTable(2, 4), {1, 0, 0, 0}));
    ASSERT_TRUE(two);
    EXPECT_EQ(two.Size(), 40u + 8 + 4) << "only the entries the file names";
    EXPECT_EQ(Rows(two, 1), Bytes{1});
}

TEST(ReadBmp, ConvertsCoreHeadersToInformationHeaders) {
    // 1 bit, 2 × 8 pixels, a table of two 3-byte entries, rows of 4 bytes.
    Bytes core;
    AppendLE32(core, 12);
    AppendLE16(core, 2);
    AppendLE16(core, 8);
    AppendLE16(core, 1);
    AppendLE16(core, 1);
    const Bytes table{10, 20, 30, 255, 254, 253};
    Bytes pixels;
    // Each row is one byte of 2 one-bit pixels padded to 4; r << 6 is truncated to 8 bits, so the
    // first bytes repeat 0, 64, 128, 192.
    for (std::uint8_t r = 0; r < 8; ++r) {
        AppendBytes(pixels, Bytes{static_cast<std::uint8_t>(r << 6), 0, 0, 0});
    }
    // 32 is 14 + 12 + 6, the end of the table, so both bit offsets must find the pixels in the
    // same place.
    for (const std::optional<std::uint32_t> bitsOffset :
         {std::optional<std::uint32_t>(32), std::optional<std::uint32_t>(0)}) {
        // 64 = 14 header + 12 core header + 6 table + 32 pixel bytes.
        Bytes file = FileHeader(64, *bitsOffset);
        AppendBytes(file, core);
        AppendBytes(file, table);
        AppendBytes(file, pixels);
        const HDIB dib = Read(file);
        ASSERT_TRUE(dib) << *bitsOffset;
        EXPECT_EQ(Field32(dib, 0), 40u);
        EXPECT_EQ(DibWidth(dib), 2);
        EXPECT_EQ(DibHeight(dib), 8);
        EXPECT_EQ(DibBitCount(dib), 1);
        // After conversion the header has compression 0 and colours used 2, the entry count a
        // 1-bit picture takes.
        EXPECT_EQ(Field32(dib, 16), 0u);
        EXPECT_EQ(Field32(dib, 32), 2u);
        EXPECT_EQ(Bytes(dib.Data() + 40, dib.Data() + 48), (Bytes{10, 20, 30, 0, 255, 254, 253, 0}))
            << "entries widened with a zero fourth byte";
        EXPECT_EQ(Rows(dib, 32), pixels);
    }
}

TEST(ReadBmp, ReadsPixelsAfterTheTableOrAtTheBitOffset) {
    const Bytes table = GreyTable(2, 4);
    // Two 8-bit pixels padded to a 4-byte row, read from right after the two-entry table because
    // the bit offset is 0.
    const HDIB direct = Read(
        BmpFile({.width = 2, .height = 1, .bitCount = 8, .colorsUsed = 2}, table, {1, 0, 0, 0}, 0));
    ASSERT_TRUE(direct);
    EXPECT_EQ(Rows(direct, 2), (Bytes{1, 0})) << "bit offset 0: right after the table";

    // Four stray bytes between the table and the pixels, skipped by the bit offset.
    const HDIB skipped = Read(BmpFile({.width = 2, .height = 1, .bitCount = 8, .colorsUsed = 2},
                                      table, {9, 9, 9, 9, 0, 1, 0, 0}, 14 + 40 + 8 + 4));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(Rows(skipped, 2), (Bytes{0, 1}));
}

TEST(ReadBmp, LeavesRowsAShortFileLacksEmpty) {
    const Bytes firstRowOnly{1, 2, 3, 0};
    // Width 1 at 24 bits is a 3-byte row padded to 4; height 2 asks for 8 bytes but the file holds
    // only 4.
    const HDIB dib = Read(BmpFile({.width = 1, .height = 2, .bitCount = 24}, {}, firstRowOnly));
    ASSERT_TRUE(dib);
    // The block is still sized for both rows, and the missing row is zero-filled.
    EXPECT_EQ(dib.Size(), 40u + 8);
    EXPECT_EQ(Rows(dib, 8), (Bytes{1, 2, 3, 0, 0, 0, 0, 0}));
}

TEST(ReadBmp, RefusesFilesItCannotHold) {
    const Bytes good = BmpFile({.width = 1, .height = 1}, {}, {1, 2, 3, 0});
    Bytes badMagic = good;
    badMagic[0] = 'X';
    EXPECT_FALSE(Read(badMagic)) << "not BM";
    // 53 bytes is one short of the 14 + 40 that both headers need.
    EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + 53))) << "shorter than both headers";
    EXPECT_FALSE(Read({})) << "empty";
    EXPECT_FALSE(Read(BmpFile({.width = 20000, .height = 1}, {}, {}))) << "too wide";
    // 16384 × 16384 pixels at 3 bytes each is 805306368 bytes, 768 MiB.
    EXPECT_FALSE(Read(BmpFile({.width = 16384, .height = 16384}, {}, {}))) << "768 MiB of rows";
    EXPECT_FALSE(Read(BmpFile({.width = 1, .height = -20000}, {}, {}))) << "too tall, top-down";
    // Its negation does not fit in an int32.
    EXPECT_FALSE(
        Read(BmpFile({.width = 1, .height = std::numeric_limits<std::int32_t>::min()}, {}, {})))
        << "the most negative height";
    EXPECT_FALSE(Read(BmpFile({.width = 1, .height = 1, .bitCount = 8, .colorsUsed = 0xFFFFFFFF},
                              {}, {1, 0, 0, 0})))
        << "a table larger than the file";
    // 40 zero bytes of pixels keep the file long enough, so only the header size can cause the
    // refusal.
    EXPECT_FALSE(Read(BmpFile({.size = 30, .width = 1, .height = 1}, {}, Bytes(40, 0))))
        << "a header size that is neither core nor information header";
}

TEST(ReadBmp, ReturnsPicturesWithoutRowsWhateverTheirBitCount) {
    // A core header of 8 × 0 pixels with a bit count no screen has: nothing to read, nothing to
    // walk, but a whole picture.
    Bytes file = FileHeader(94, 0);
    // A 12-byte core header: 16-bit width 8, height 0, plane count 1, then the bit count.
    AppendLE32(file, 12);
    AppendLE16(file, 8);
    AppendLE16(file, 0);
    AppendLE16(file, 1);
    AppendLE16(file, 33930);
    // Zero bytes fill the file up to the 94 its file header claims.
    file.resize(94, 0);
    const HDIB dib = Read(file);
    ASSERT_TRUE(dib);
    // Only the 40-byte information header: no table and no rows. DibBits still points into the
    // block, past the header.
    EXPECT_EQ(dib.Size(), 40u);
    EXPECT_NE(DibBits(dib), nullptr);
}

TEST(ReadBmp, KeepsTheFirstFortyBytesOfLongerHeaders) {
    // A version-5 header (124 bytes); the pixel follows it directly (bit offset 0).
    const HDIB dib = Read(BmpFile({.size = 124, .width = 1, .height = 1}, {}, {7, 8, 9, 0}, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Field32(dib, 0), 40u);
    EXPECT_EQ(Rows(dib, 3), (Bytes{7, 8, 9}));
}

// The three bit-field masks as a file holds them: red, green, blue.
Bytes Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    // Each mask is written as a little-endian 32-bit value.
    Bytes masks;
    AppendLE32(masks, red);
    AppendLE32(masks, green);
    AppendLE32(masks, blue);
    return masks;
}

TEST(ReadBmp, KeepsTheBitfieldMasksWhereTheRowsAreLookedFor) {
    // 5-5-5 masks on 16-bit pixels stay as they are, so the 12 mask bytes sit at 40 to 52 and the
    // rows start at 52.
    const Bytes masks = Masks(0x7C00, 0x03E0, 0x001F);
    const HDIB dib = Read(BmpFile({.width = 1, .height = 1, .bitCount = 16, .compression = 3},
                                  masks, {0x34, 0x12, 0, 0}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Bytes(dib.Data() + 40, dib.Data() + 52), masks);
    EXPECT_EQ(DibBits(dib) - dib.Data(), 52);
    EXPECT_EQ(Rows(dib, 2), (Bytes{0x34, 0x12}));

    // Masks belong to 16- and 32-bit pixels only; a 4-bit picture claiming them is refused
    // (it would keep masks where its colour table belongs).
    EXPECT_FALSE(
        Read(BmpFile({.width = 0, .height = 108, .bitCount = 4, .compression = 3}, masks, {})));
}

// width and height are in pixels; data is the encoded stream, written as the pixel bytes.
struct RleCase {
    int width;
    int height;
    Bytes data;
    Bytes rows; // expected rows in memory order, bottom first
    const char* why;
};

TEST(ReadBmp, ExpandsRle8Rows) {
    // First case traced: 2,5 fills two pixels with 5; 0,0 ends row 0; 0,3,7,8,9 plus one padding
    // byte writes 7 8 9 in row 1; 0,0 ends it; 0,2,2,0 moves two pixels right in row 2; 1,6 writes
    // 6 there; 0,1 ends, so 5,9 is never read.
    const RleCase cases[] = {
        {4,
         3,
         {2, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 2, 0, 1, 6, 0, 1, 5, 9},
         {5, 5, 0, 0, 7, 8, 9, 0, 0, 0, 6, 0},
         "runs, end of row, an odd literal run with its padding byte, delta right, end"},
        {4,
         3,
         {0, 2, 1, 2, 1, 4, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0},
         "a delta two rows up and one pixel right"},
        {4, 1, {6, 3, 0, 0, 2, 7}, {3, 3, 3, 3}, "bytes past the last row are not written"},
        {2,
         2,
         {6, 1},
         {1, 1, 1, 1, 1, 1, 0, 0},
         "a run longer than its row goes on in the next one"},
        {4, 1, {0, 5, 1, 2}, {1, 2, 0, 0}, "a literal run cut short by the end of the data"},
        {4,
         2,
         {0, 2, 0, 9, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0},
         "a delta past the picture ends the decoding"},
        {4, 1, {0, 4, 1, 2, 3, 4}, {1, 2, 3, 4}, "an even literal run has no padding byte"},
    };
    for (const auto& c : cases) {
        // The image size tells the decoder how many encoded bytes follow the bit offset.
        const Info info{.width = c.width,
                        .height = c.height,
                        .bitCount = 8,
                        .compression = 1,
                        .imageSize = static_cast<std::uint32_t>(c.data.size())};
        const HDIB dib = Read(BmpFile(info, GreyTable(256, 4), c.data));
        ASSERT_TRUE(dib) << c.why;
        EXPECT_EQ(Field32(dib, 16), 0u) << c.why << ": uncompressed in memory";
        EXPECT_EQ(Field32(dib, 20), c.rows.size()) << c.why << ": image size = stride × height";
        // 40 header bytes, 256 entries × 4 table bytes, then the expanded rows at a 4-byte stride.
        EXPECT_EQ(dib.Size(), 40 + 1024 + c.rows.size()) << c.why;
        EXPECT_EQ(Rows(dib, c.rows.size()), c.rows) << c.why;
    }
}

TEST(ReadBmp, ExpandsRle4RowsByTheSameRulesCountedInPixels) {
    const RleCase cases[] = {
        {4, 1, {4, 0x12, 0, 1}, {0x12, 0x12, 0, 0}, "a run repeats the value's two nibbles"},
        {5,
         1,
         {0, 5, 0x12, 0x34, 0x50, 0, 0, 1},
         {0x12, 0x34, 0x50, 0},
         "a literal run of five pixels takes three bytes and a padding byte"},
        {4,
         2,
         {2, 0x34, 0, 0, 0, 2, 1, 0, 1, 0x56, 0, 1},
         {0x34, 0, 0, 0, 0x05, 0, 0, 0},
         "end of row, then a delta one pixel right: the low nibble"},
        {2,
         2,
         {10, 0x12},
         {0x12, 0x12, 0x12, 0x12, 0x12, 0, 0, 0},
         "a run longer than its row goes on in the next one"},
        {4, 1, {0, 4, 0x12}, {0x12, 0, 0, 0}, "a literal run cut short by the end of the data"},
        {4,
         1,
         {0, 4, 0x12, 0x34, 8, 0x77},
         {0x12, 0x34, 0x77, 0x77},
         "an even literal byte count has no padding byte; pixels past the row's bytes are lost"},
    };
    for (const auto& c : cases) {
        const Info info{.width = c.width,
                        .height = c.height,
                        .bitCount = 4,
                        .compression = 2,
                        .imageSize = static_cast<std::uint32_t>(c.data.size())};
        const HDIB dib = Read(BmpFile(info, GreyTable(16, 4), c.data));
        ASSERT_TRUE(dib) << c.why;
        EXPECT_EQ(Field32(dib, 16), 0u) << c.why << ": uncompressed in memory";
        EXPECT_EQ(Field32(dib, 20), c.rows.size()) << c.why << ": image size = stride × height";
        // 16 entries × 4 bytes of table.
        EXPECT_EQ(dib.Size(), 40 + 64 + c.rows.size()) << c.why;
        EXPECT_EQ(Rows(dib, c.rows.size()), c.rows) << c.why;
    }
}

TEST(ReadBmp, RefusesRunLengthDataOfOtherDepths) {
    // compression 1 is RLE8 and 2 is RLE4; each is accepted only with 8- and 4-bit pixels
    // respectively, and only bottom-up.
    EXPECT_FALSE(
        Read(BmpFile({.width = 2, .height = 1, .bitCount = 8, .compression = 2, .imageSize = 4},
                     GreyTable(256, 4), {2, 0x12, 0, 1})))
        << "RLE4 with 8-bit pixels";
    EXPECT_FALSE(
        Read(BmpFile({.width = 2, .height = 1, .bitCount = 24, .compression = 1, .imageSize = 4},
                     {}, {2, 0x12, 0, 1})))
        << "RLE8 with 24-bit pixels";
    EXPECT_FALSE(
        Read(BmpFile({.width = 2, .height = -1, .bitCount = 8, .compression = 1, .imageSize = 4},
                     GreyTable(256, 4), {2, 0x12, 0, 1})))
        << "run-length data is never top-down";
}

TEST(ReadBmp, TurnsTopDownRowsIntoBottomUpOnes) {
    struct Case {
        Info info;
        Bytes table;
        Bytes pixels; // as in the file, top row first
        Bytes rows;   // in memory, bottom row first
        const char* why;
    };
    // Each case's rows are its pixels with the row order reversed; the padding stays with its row.
    const Case cases[] = {
        {{.width = 2, .height = -2, .bitCount = 24},
         {},
         {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
         {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0},
         "two 24-bit rows"},
        {{.width = 1, .height = -3, .bitCount = 8},
         GreyTable(256, 4),
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0},
         "three 8-bit rows: the middle one stays"},
        {{.width = 1, .height = -1, .bitCount = 32}, {}, {1, 2, 3, 4}, {1, 2, 3, 4}, "one row"},
        // Found by fuzzing: rows of no bytes once made the turn copy through a null buffer.
        {{.width = 4, .height = -2, .bitCount = 0}, GreyTable(1, 4), {}, {}, "bit count 0"},
    };
    for (const Case& c : cases) {
        const HDIB dib = Read(BmpFile(c.info, c.table, c.pixels));
        ASSERT_TRUE(dib) << c.why;
        // The stored height is positive, the opposite sign of the file's.
        EXPECT_EQ(static_cast<std::int32_t>(Field32(dib, 8)), -c.info.height) << c.why;
        EXPECT_EQ(Rows(dib, c.rows.size()), c.rows) << c.why;
    }
}

TEST(ReadBmp, ConvertsBitfieldPixelsOtherThan555And888) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t red, green, blue;
        std::int32_t width;
        std::int32_t height;
        Bytes pixels;
        std::uint16_t expectedBitCount;
        Bytes rows;
        const char* why;
    };
    // Pixels whose masks are neither 5-5-5 nor 8-8-8 are widened to plain 24- or 32-bit pixels;
    // 16-bit 4-4-4 fits into 5-5-5, with each channel scaled by (value × max out + max in / 2) div
    // max in.
    const Case cases[] = {
        // 0xF81F: red and blue full; 0x07E0: green full; 0x0841: 1, 2, 1 of 31, 63, 31, which
        // scale to (1 × 255 + 15) div 31 = 8 and (2 × 255 + 31) div 63 = 8.
        {16,
         0xF800,
         0x07E0,
         0x001F,
         3,
         1,
         {0x1F, 0xF8, 0xE0, 0x07, 0x41, 0x08, 0, 0},
         24,
         {255, 0, 255, 0, 255, 0, 8, 8, 8, 0, 0, 0},
         "5-6-5 becomes 24-bit"},
        // 0x0F0F: red and blue 15 of 15 → 31; 0x0080: green 8 of 15 → (8 × 31 + 7) div 15 = 17.
        {16,
         0x0F00,
         0x00F0,
         0x000F,
         2,
         1,
         {0x0F, 0x0F, 0x80, 0x00},
         16,
         {0x1F, 0x7C, 0x20, 0x02},
         "4-4-4 fits 5-5-5"},
        {32,
         0x000000FF,
         0x0000FF00,
         0x00FF0000,
         1,
         1,
         {1, 2, 3, 4},
         32,
         {3, 2, 1, 0},
         "red, green, blue, unused byte: reordered, the fourth byte 0"},
        // Red 1023 → 255, green 512 → (512 × 255 + 511) div 1023 = 128, blue 0.
        {32,
         0x3FF00000,
         0x000FFC00,
         0x000003FF,
         1,
         1,
         {0x00, 0x00, 0xF8, 0x3F},
         32,
         {0, 128, 255, 0},
         "10-10-10"},
        {16,
         0xF800,
         0x07E0,
         0x001F,
         1,
         -2,
         {0x1F, 0xF8, 0, 0, 0xE0, 0x07, 0, 0},
         24,
         {0, 255, 0, 0, 255, 0, 255, 0},
         "top-down 5-6-5: turned over and converted"},
        // A file shorter than its rows: the rows it holds are converted, the others stay black
        // (found by fuzzing: a tiny file claiming a huge picture once cost a full conversion).
        {16,
         0xF800,
         0x07E0,
         0x001F,
         1,
         3,
         {0x1F, 0xF8, 0, 0},
         24,
         {255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "a short bottom-up file: its bottom row"},
        {16,
         0xF800,
         0x07E0,
         0x001F,
         1,
         -3,
         {0x1F, 0xF8, 0, 0},
         24,
         {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0},
         "a short top-down file: its top row"},
    };
    for (const Case& c : cases) {
        const Bytes masks = Masks(c.red, c.green, c.blue);
        const HDIB dib = Read(BmpFile(
            {.width = c.width, .height = c.height, .bitCount = c.bitCount, .compression = 3}, masks,
            c.pixels));
        ASSERT_TRUE(dib) << c.why;
        // The bit count is a 16-bit field at offset 14.
        EXPECT_EQ(LoadLE16(dib.Data() + 14), c.expectedBitCount) << c.why;
        // Converted rows carry no masks, so compression is 0.
        EXPECT_EQ(Field32(dib, 16), 0u) << c.why << ": plain pixels, no masks";
        EXPECT_EQ(DibNumColors(dib), 0u) << c.why;
        EXPECT_EQ(Rows(dib, c.rows.size()), c.rows) << c.why;
    }

    // The 8-8-8 masks of 32-bit pixels are kept as they are, like the 5-5-5 ones.
    const Bytes plain = Masks(0xFF0000, 0xFF00, 0xFF);
    const HDIB kept = Read(
        BmpFile({.width = 1, .height = 1, .bitCount = 32, .compression = 3}, plain, {1, 2, 3, 4}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(Field32(kept, 16), 3u);
    EXPECT_EQ(Bytes(kept.Data() + 40, kept.Data() + 52), plain);
    EXPECT_EQ(Rows(kept, 4), (Bytes{1, 2, 3, 4}));
}

// Tests that touch files: each gets a HeadlessHost and its own temporary folder.
class BmpFiles : public ::testing::Test {
protected:
    headless::HeadlessHost host;
    showsaver::testing::TempFolder folder;
    std::string Path(const char* name) const { return (folder.Path() / name).string(); }
    // Reads the whole file; a file that cannot be opened gives no bytes.
    Bytes FileBytes(const char* name) const {
        std::ifstream in(folder.Path() / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(BmpFiles, WriteBmpFileWritesTheFileHeaderAndThePictureBytes) {
    // 1 × 1 at 8 bits: a 40-byte header, 256 four-byte table entries (1024 bytes) and one 4-byte
    // row.
    HDIB dib = DibCreate(1, 1, 8);
    DibBits(dib)[0] = 42;
    ASSERT_EQ(WriteBmpFile(dib, Path("a.bmp")), kBmpWritten);
    const Bytes file = FileBytes("a.bmp");
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LoadLE32(file.data() + 2), 14u + 40 + 1024 + 4) << "file size";
    EXPECT_EQ(LoadLE32(file.data() + 6), 0u) << "reserved words";
    // The pixel bits follow the header and the table directly.
    EXPECT_EQ(LoadLE32(file.data() + 10), 14u + 40 + 1024) << "bit offset";
    EXPECT_EQ(LoadLE32(file.data() + 14 + 20), 4u) << "image size written as stride × height";
    EXPECT_EQ(file[14 + 40 + 1024], 42);

    const HDIB back = ReadBmpFile(Path("a.bmp"));
    ASSERT_TRUE(back);
    EXPECT_EQ(Rows(back, 1), Bytes{42});

    // An existing file is replaced.
    HDIB other = DibCreate(2, 1, 24);
    ASSERT_EQ(WriteBmpFile(other, Path("a.bmp")), kBmpWritten);
    EXPECT_EQ(FileBytes("a.bmp").size(), 14u + 40 + 8);
}

TEST_F(BmpFiles, WriteBmpFileReportsWhatWentWrong) {
    // An empty HDIB is reported before any file is created.
    EXPECT_EQ(WriteBmpFile(HDIB(), Path("none.bmp")), kBmpNoPicture);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.bmp")) << "no file for no picture";
    // The folder "missing" does not exist, so the file cannot be opened.
    EXPECT_EQ(WriteBmpFile(DibCreate(1, 1, 24), Path("missing/a.bmp")), kBmpFileFailed);
    // A 20-byte block, shorter than a 40-byte header, is refused with kBmpNotLocked and no file is
    // left behind.
    EXPECT_EQ(WriteBmpFile(HDIB(Bytes(20, 0)), Path("short.bmp")), kBmpNotLocked);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "short.bmp"));
    EXPECT_FALSE(ReadBmpFile(Path("absent.bmp")));
}

} // namespace
} // namespace showsaver
