/*
 * Exercises CDibKTO, an image held as one block laid out as a 40-byte info header, then a
 * 256-entry colour table for 8-bit depth only, then bottom-up rows padded to four bytes. The tests
 * cover how the depth is chosen, that block layout, top-down pixel addressing, locking, conversion
 * of 24-bit and 1-bit pictures, drawing through the host's device, and class registration. They
 * also cover the blitter: its mode table, its bounds checks, and byte-for-byte agreement between
 * its fast and portable paths. Put and Fill write pixels through PixelAddress, and Fill calls
 * Create first.
 */
#include "core/imaging/dib_kto.h"
#include "core/package/document_classes.h"
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace showsaver {
namespace {

// Reads a little-endian 32-bit field at a byte offset from the block's start; the offsets the
// tests use follow the 40-byte info header (0 size, 4 width, 8 height, 16 compression, 20 image
// size, 32 colours used).
std::uint32_t Field32(const HDIB& dib, std::size_t offset) {
    return LoadLE32(dib.Data() + offset);
}

// Writes a pixel value of the image's depth at (x, y) from the top.
void Put(CDibKTO& image, int x, int y, std::uint32_t value) {
    // PixelAddress returns null outside the image, so callers must keep (x, y) within width and
    // height.
    std::uint8_t* p = image.PixelAddress(x, y);
    // A fatal assertion in a void helper leaves only Put, not the calling test; the test carries
    // on unless it checks HasFatalFailure.
    ASSERT_NE(p, nullptr);
    // Writes depth / 8 bytes, lowest first: one for 8 bits, two for 16, four for 32, so a 16-bit
    // value loses anything above bit 15.
    for (int i = 0; i < image.GetDepth() / 8; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// An image of width × height filled with one value.
void Fill(CDibKTO& image, int width, int height, std::uint32_t value) {
    // Create replaces any earlier block, which lets one image be refilled at another size, as the
    // region test below does with 4 × 4 then 3 × 3.
    ASSERT_TRUE(image.Create(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put(image, x, y, value);
        }
    }
}

// Screen depths 15 and 4 round up to 16 and 8, and 24 rounds to 32; a depth given to the
// constructor is used instead, with 24 also becoming 32.
TEST(CDibKTO, TakesItsDepthFromTheScreenOrFromTheCaller) {
    headless::HeadlessHost host;
    const std::pair<int, int> cases[] = {
        {15, 16}, // 5-5-5 screens
        {24, 32}, // true colour
        {4, 8},   // 16-colour screens use the display palette too
    };
    for (const auto& [screen, depth] : cases) {
        // Cleared before each case so the depth is taken from this case's screenBitsPerPixel
        // instead of one found earlier.
        ResetScreenColorDepthCache();
        host.screenBitsPerPixel = screen;
        EXPECT_EQ(CDibKTO().GetDepth(), depth) << screen;
    }
    // Cleared again so no later test starts from the last screen depth set here.
    ResetScreenColorDepthCache();
    EXPECT_EQ(CDibKTO(8).GetDepth(), 8);
    EXPECT_EQ(CDibKTO(16).GetDepth(), 16);
    EXPECT_EQ(CDibKTO(24).GetDepth(), 32);
}

TEST(CDibKTO, CreatesTheBlockLayoutOfItsDepth) {
    struct Case {
        int depth, width, height;
        int stride;
        std::size_t blockSize;
        std::uint32_t sizeImage;
    };
    // Stride is width × bytes per pixel rounded up to four, and the block is 40 + table + stride ×
    // height. For example, 16 bits at width 3 gives 6 rounded to 8, so 40 + 16 = 56; 8 bits adds
    // 256 × 4 table bytes, so 1064 + 4 × 2 = 1072.
    const Case cases[] = {
        {16, 3, 2, 8, 56, 16},  // (3 + 1) × 2 bytes per row, no table
        {8, 3, 2, 4, 1072, 0},  // header and table take 1064 bytes; size field 0
        {8, 5, 1, 8, 1072, 0},  // rows rounded up to four bytes
        {16, 4, 1, 8, 48, 8},   // an even width needs no padding
        {32, 3, 2, 12, 64, 24}, // 4 × width
        {32, 0, 0, 0, 40, 0},   // an empty image is just a header
    };
    // Each case also checks the header's fixed fields: size 40, one plane, no compression and a
    // zero colours-used count.
    for (const Case& c : cases) {
        CDibKTO image(c.depth);
        ASSERT_TRUE(image.Create(c.width, c.height)) << c.depth << " " << c.width;
        const HDIB& dib = image.GetDib();
        EXPECT_EQ(image.GetStride(), c.stride) << c.depth << " " << c.width;
        EXPECT_EQ(dib.Size(), c.blockSize) << c.depth << " " << c.width;
        EXPECT_EQ(Field32(dib, 0), 40u);
        EXPECT_EQ(Field32(dib, 4), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(Field32(dib, 8), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(LoadLE16(dib.Data() + 12), 1);
        EXPECT_EQ(LoadLE16(dib.Data() + 14), c.depth);
        EXPECT_EQ(Field32(dib, 16), 0u); // uncompressed
        EXPECT_EQ(Field32(dib, 20), c.sizeImage);
        EXPECT_EQ(Field32(dib, 32), 0u); // colours used
        EXPECT_EQ(image.GetRect(), (Rect{0, 0, c.width, c.height}));
    }
    // A negative width makes Create fail.
    EXPECT_FALSE(CDibKTO(32).Create(-1, 4));
}

TEST(CDibKTO, GivesEightBitImagesTheDisplayPaletteAsColourTable) {
    CDibKTO image(8);
    ASSERT_TRUE(image.Create(2, 2));
    ASSERT_NE(image.GetColorTable(), nullptr);
    EXPECT_EQ(image.GetColorCount(), 256);
    // Table entries are four bytes each, blue, green, red and a zero byte, so entry 172 starts at
    // 688.
    const std::uint8_t* entry = image.GetColorTable() + 4 * 172;
    EXPECT_EQ(entry[0], 170); // blue
    EXPECT_EQ(entry[1], 182); // green
    EXPECT_EQ(entry[2], 170); // red
    EXPECT_EQ(entry[3], 0);
    // Pixel bits start after the 40-byte header and the 1024-byte table.
    EXPECT_EQ(image.GetBits(), image.GetDib().Data() + 1064);
    const Palette display{{0, 0, 0, 0}};
    // For an 8-bit image any non-null palette counts, even this one-entry one; a null palette
    // never does.
    EXPECT_TRUE(image.UsesPalette(&display));
    EXPECT_FALSE(image.UsesPalette(nullptr));

    Palette palette;
    // CreateImagePalette turns the image's 256 table entries into palette entries in the same
    // order.
    ASSERT_TRUE(CreateImagePalette(palette, image));
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[172], (PaletteEntry{170, 182, 170, 0}));

    CDibKTO deep(32);
    ASSERT_TRUE(deep.Create(2, 2));
    EXPECT_EQ(deep.GetColorTable(), nullptr);
    EXPECT_EQ(deep.GetColorCount(), 0);
    EXPECT_FALSE(deep.UsesPalette(&display));
    // A 32-bit image has no table, so CreateImagePalette fails and must leave the caller's palette
    // as it was.
    EXPECT_FALSE(CreateImagePalette(palette, deep));
    EXPECT_EQ(palette.size(), 256u) << "left as it was";
}

// For a 3 × 2 image at 16 bits the stride is 8, so memory row 0 holds the bottom row y = 1.
TEST(CDibKTO, AddressesPixelsFromTheTopAndNothingOutside) {
    CDibKTO image(16);
    ASSERT_TRUE(image.Create(3, 2));
    // (0, 0) is the top row, the last one in memory.
    EXPECT_EQ(image.PixelAddress(0, 0), image.GetBits() + 8);
    // (2, 1) is in memory row 0, at 2 pixels × 2 bytes = 4 bytes from the start.
    EXPECT_EQ(image.PixelAddress(2, 1), image.GetBits() + 4);
    Put(image, 2, 0, 0x7FFF);
    EXPECT_EQ(image.GetPixel(2, 0), 0x7FFFu);
    // Reading outside the image yields 0 rather than failing.
    EXPECT_EQ(image.GetPixel(3, 0), 0u);
    EXPECT_EQ(image.PixelAddress(0, 2), nullptr);
    EXPECT_EQ(image.PixelAddress(-1, 0), nullptr);

    CDibKTO empty(32);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetBits(), nullptr);
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    // An image with no block has nothing to lock, so Lock returns 0.
    EXPECT_EQ(empty.Lock(), 0);
}

// Lock returns 1 only when it took the lock itself, and 0 when the block was already locked or
// absent.
TEST(CDibKTO, LocksOnlyWhenNotLockedAlready) {
    CDibKTO image(32);
    ASSERT_TRUE(image.Create(1, 1));
    EXPECT_EQ(image.Lock(), 1);
    // The locked pointer is the block's start, header included, not the pixel bits.
    EXPECT_EQ(image.LockedPointer(), image.GetDib().Data());
    EXPECT_EQ(image.Lock(), 0);
    // An accessor under the caller's lock keeps it.
    (void)image.GetPixel(0, 0);
    EXPECT_NE(image.LockedPointer(), nullptr);
    // The caller that got 1 from Lock is the one that must Unlock.
    image.Unlock();
    EXPECT_EQ(image.LockedPointer(), nullptr);
}

// Input rows are padded to four bytes while 32-bit output rows never need padding, so output pixel
// (x, row) is at (row × width + x) × 4.
TEST(CDibKTO, TwentyFourBitRowsOfAnyWidthBecomeThirtyTwoBitPixelsByteForByte) {
    // Widths around the conversion's step of four pixels, two rows each. Pixel n of a row holds
    // the bytes n + 1, n + 101, n + 201 (blue, green, red; row 1 adds 50), so a pixel taken from
    // the wrong place or a byte moved within one shows.
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 13}) {
        SCOPED_TRACE(width);
        HDIB picture = DibCreate(width, 2, 24);
        ASSERT_TRUE(picture);
        // 3 × width rounded up to four: width 1 gives 4, width 5 gives 16, width 13 gives 40.
        const std::size_t inStride = DibStride(width, 24);
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* in = DibBits(picture) + row * inStride + 3 * x;
                in[0] = static_cast<std::uint8_t>(x + 1 + 50 * row);
                in[1] = static_cast<std::uint8_t>(x + 101 + 50 * row);
                // Red subtracts 50 on row 1 so that swapping blue and red still shows: for x = 0
                // the bytes are 51, 151, 151, where row 0's are 1, 101, 201.
                in[2] = static_cast<std::uint8_t>(x + 201 - 50 * row);
            }
        }
        const HDIB converted = DibToRgb32(picture);
        ASSERT_TRUE(converted);
        EXPECT_EQ(DibWidth(converted), width);
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* out = DibBits(converted) + (row * width + x) * 4;
                EXPECT_EQ(out[0], x + 1 + 50 * row) << "row " << row << ", pixel " << x;
                EXPECT_EQ(out[1], x + 101 + 50 * row) << "row " << row << ", pixel " << x;
                EXPECT_EQ(out[2], x + 201 - 50 * row) << "row " << row << ", pixel " << x;
                EXPECT_EQ(out[3], 0) << "row " << row << ", pixel " << x;
            }
        }
    }
}

// Converting the 24-bit picture stores red in bits 10–14 and green in bits 5–9 of a 16-bit pixel,
// and as 0x00RRGGBB in a 32-bit one.
TEST(CDibKTO, ConvertsPicturesToItsFormatWhenGivenThem) {
    HDIB picture = DibCreate(2, 1, 24);
    std::uint8_t* row = DibBits(picture);
    const std::uint8_t bgr[6] = {7, 128, 255, 0, 0, 0}; // (255, 128, 7) and black
    std::copy(std::begin(bgr), std::end(bgr), row);

    CDibKTO image16(16);
    ASSERT_TRUE(image16.SetDib(DibCopy(picture)));
    // 255 div 8 = 31, 128 div 8 = 16, 7 div 8 = 0.
    EXPECT_EQ(image16.GetPixel(0, 0), 31u * 1024 + 16 * 32);
    EXPECT_EQ(image16.GetPixel(1, 0), 0u);

    CDibKTO image32(32);
    ASSERT_TRUE(image32.SetDib(DibCopy(picture)));
    EXPECT_EQ(image32.GetPixel(0, 0), 0x00FF8007u);

    // A 1-bit picture goes through its colour table.
    HDIB mono = DibCreate(1, 1, 1);
    // Colour table entry 1 begins 4 bytes after the header, and its byte 2 is red.
    mono.Data()[kInfoHeaderSize + 4 + 2] = 128; // colour 1 is dark red (128, 0, 0)
    // Bit 0x80 is the leftmost pixel, so pixel 0 takes colour 1; red 128 div 8 = 16 lands in bits
    // 10–14.
    DibBits(mono)[0] = 0x80;
    const HDIB mono555 = DibToRgb555(mono);
    ASSERT_TRUE(mono555);
    EXPECT_EQ(LoadLE16(DibBits(mono555)), 16u * 1024);
    // A picture already at 32 bits is refused by DibToRgb32, as is an empty one by DibToRgb555.
    EXPECT_FALSE(DibToRgb32(DibCreate(1, 1, 32)));
    EXPECT_FALSE(DibToRgb555(HDIB()));

    // An 8-bit image keeps a display-index picture as it is, and refuses what has another
    // layout instead of reading it at the wrong place.
    CDibKTO image8(8);
    HDIB indexes = DibCreate(3, 1, 8);
    DibBits(indexes)[1] = 172;
    // The 8-bit image takes the block as given; the byte at column 1 reads back unchanged.
    ASSERT_TRUE(image8.SetDib(std::move(indexes)));
    EXPECT_EQ(image8.GetPixel(1, 0), 172u);
    // A 24-bit picture is refused, and the image is left with no block at all, so its width reads
    // 0.
    EXPECT_FALSE(image8.SetDib(DibCopy(picture)));
    EXPECT_EQ(image8.GetWidth(), 0);
}

// Records what the image asks of the device.
class RecordingDevice final : public platform::IGraphicsDevice {
public:
    int DibDraw(platform::DeviceContext, const platform::DeviceRect&, const HDIB&,
                const platform::DeviceRect&, const Palette*) override {
        return 0;
    }
    HDIB DibFromBitmap(platform::BitmapHandle, const Palette*) override { return {}; }
    platform::BitmapHandle CaptureScreenBitmap(const platform::DeviceRect&) override {
        return platform::BitmapHandle::None;
    }
    void DeleteBitmap(platform::BitmapHandle) override {}
    HDIB CaptureScreenDib(const platform::DeviceRect&) override { return {}; }
    Palette CreateSystemPalette() override { return {}; }
    // Keeps the context, position and block address, so the test can see the image hands over its
    // own block.
    int DrawDibBits(platform::DeviceContext dc, int x, int y, const HDIB& dib) override {
        drawn.push_back({dc, x, y, dib.Data()});
        return DibHeight(dib);
    }
    bool MakeIdentityPalette(Palette&) override { return false; }

    struct Drawn {
        platform::DeviceContext dc;
        int x, y;
        const std::uint8_t* block;
    };
    std::vector<Drawn> drawn;
};

TEST(CDibKTO, DrawsItsWholeBlockThroughTheDevice) {
    headless::HeadlessHost host;
    RecordingDevice device;
    // The host's device pointer is swapped for this stack object, then cleared again before the
    // assertions so the host does not keep it after the test.
    platform::Host().graphics = &device;
    CDibKTO image(32);
    // Drawing an image with no block must not reach the device; the single recorded draw below
    // shows it did not.
    image.Draw(platform::DeviceContext{7}, 3, 4); // no block: nothing to draw
    ASSERT_TRUE(image.Create(2, 2));
    image.Draw(platform::DeviceContext{7}, 3, 4);
    platform::Host().graphics = nullptr;
    ASSERT_EQ(device.drawn.size(), 1u);
    EXPECT_EQ(device.drawn[0].dc, platform::DeviceContext{7});
    EXPECT_EQ(device.drawn[0].x, 3);
    EXPECT_EQ(device.drawn[0].y, 4);
    EXPECT_EQ(device.drawn[0].block, image.GetDib().Data());
}

TEST(CDibKTO, IsADocumentClassWithoutStreamBody) {
    // Registered under the name CDibKTO with schema 0, which the test name reads as having no
    // stream body, and derived from CObject.
    const RuntimeClass* cls = DocumentClasses().Find("CDibKTO");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->schema, 0u);
    EXPECT_TRUE(cls->IsDerivedFrom(CObject::kRuntimeClass));
}

// One pixel value of the source, destination and expected result in every pixel of a 9 × 2
// region, so that both the wide and the one-by-one loops meet it.
struct BlitCase {
    const char* what;
    int depth;
    std::uint32_t source;
    std::uint32_t destination;
    // When not -1, every mask byte is this value.
    int mask; // -1: no mask
    int key;
    int opacity;
    bool matte;
    std::uint32_t expected;
};

constexpr ColorRef kMatte = MakeColorRef(200, 100, 0);
constexpr int kNone = -1;
// Any value other than -1 turns keying on at 16 and 32 bits; there the key is the fixed
// transparent marker, not this value.
constexpr int kKeyed = 0; // the 16 and 32-bit key rows only look at whether a key is given

// 16 bits: S = (31, 16, 1) fields, read as (248, 128, 8); D = (0, 8, 31), read as (0, 64, 248).
// 32 bits: S = (B 255, G 100, R 10, 0); D = (B 0, G 200, R 50) with fourth byte 0x77.
const BlitCase kBlitCases[] = {
    {"8 mask A=229 leaves", 8, 40, 12, 229, kNone, 100, false, 12},
    {"8 mask A=230 copies", 8, 40, 12, 230, kNone, 100, false, 40},
    {"8 mask matte below 230 writes the matte's index", 8, 40, 12, 0, kNone, 100, true,
     0xC8 | 0x18},
    {"8 key byte leaves", 8, 40, 12, kNone, 0x128, 100, false, 12},
    {"8 other byte copies", 8, 41, 12, kNone, 0x128, 100, false, 41},
    {"8 plain ignores opacity", 8, 40, 12, kNone, kNone, 50, false, 40},
    {"16 plain 100", 16, 0x7E01, 0x011F, kNone, kNone, 100, false, 0x7E01},
    // (248×50)/800 = 15, (128×50 + 64×50)/800 = 12, (8×50 + 248×50)/800 = 16
    {"16 plain 50", 16, 0x7E01, 0x011F, kNone, kNone, 50, false, 0x3D90},
    {"16 blend clears bit 15", 16, 0x7E01, 0x811F, kNone, kNone, 50, false, 0x3D90},
    {"16 key 100 copies", 16, 0x7E01, 0x011F, kNone, kKeyed, 100, false, 0x7E01},
    {"16 key 100 skips 0xFFFF", 16, 0xFFFF, 0x011F, kNone, kKeyed, 100, false, 0x011F},
    {"16 key 50 blends", 16, 0x7E01, 0x011F, kNone, kKeyed, 50, false, 0x3D90},
    {"16 key 50 skips 0xFFFF", 16, 0xFFFF, 0x011F, kNone, kKeyed, 50, false, 0x011F},
    // (248×128)/2040 = 15, (128×128 + 64×127)/2040 = 12, (8×128 + 248×127)/2040 = 15
    {"16 mask 100", 16, 0x7E01, 0x011F, 128, kNone, 100, false, 0x3D8F},
    // m = 50×128/255 = 25: 6200/800 = 7, 8000/800 = 10, 18800/800 = 23
    {"16 mask 50", 16, 0x7E01, 0x011F, 128, kNone, 50, false, 0x1D57},
    // (248×128 + 200×127)/2040 = 28, (128×128 + 100×127)/2040 = 14, 1024/2040 = 0
    {"16 mask matte 100", 16, 0x7E01, 0x011F, 128, kNone, 100, true, 0x71C0},
    // inner 224, 114, 4: (50×224)/800 = 14, (50×114 + 50×64)/800 = 11, (200 + 12400)/800 = 15
    {"16 mask matte 50", 16, 0x7E01, 0x011F, 128, kNone, 50, true, 0x396F},
    {"32 plain 100 copies the whole pixel", 32, 0x000A64FF, 0x7732C800, kNone, kNone, 100, false,
     0x000A64FF},
    // (255×50)/100 = 127, (100×50 + 200×50)/100 = 150, (10×50 + 50×50)/100 = 30
    {"32 plain 50 keeps the fourth byte", 32, 0x000A64FF, 0x7732C800, kNone, kNone, 50, false,
     0x771E967F},
    {"32 key 100 copies", 32, 0x000A64FF, 0x7732C800, kNone, kKeyed, 100, false, 0x000A64FF},
    {"32 key 100 skips the marker", 32, 0x01FFFFFF, 0x7732C800, kNone, kKeyed, 100, false,
     0x7732C800},
    {"32 key 50 blends", 32, 0x000A64FF, 0x7732C800, kNone, kKeyed, 50, false, 0x771E967F},
    {"32 key 50 skips the marker", 32, 0x01FFFFFF, 0x7732C800, kNone, kKeyed, 50, false,
     0x7732C800},
    // 255×255 >> 8 = 254, 100×255 >> 8 = 99, 10×255 >> 8 = 9
    {"32 mask A=255 is 255×S >> 8", 32, 0x000A64FF, 0x7732C800, 255, kNone, 100, false, 0x770963FE},
    // (255×128) >> 8 = 127, (100×128 + 200×127) >> 8 = 149, (10×128 + 50×127) >> 8 = 29
    {"32 mask 100", 32, 0x000A64FF, 0x7732C800, 128, kNone, 100, false, 0x771D957F},
    // m = 50×128/100 = 64: 16320 >> 8 = 63, 44600 >> 8 = 174, 10190 >> 8 = 39
    {"32 mask 50", 32, 0x000A64FF, 0x7732C800, 128, kNone, 50, false, 0x7727AE3F},
    // (255×128) >> 8 = 127, (100×128 + 100×127) >> 8 = 99, (10×128 + 200×127) >> 8 = 104
    {"32 mask matte 100", 32, 0x000A64FF, 0x7732C800, 128, kNone, 100, true, 0x7768637F},
    // (50×127)/100 = 63, (200×50 + 50×99)/100 = 149, (50×50 + 50×104)/100 = 77
    {"32 mask matte 50", 32, 0x000A64FF, 0x7732C800, 128, kNone, 50, true, 0x774D953F},
};

// Every case runs on both paths, so the fast and portable loops must each give the table's result.
TEST(CDibKTOBlit, ComputesEveryRowOfTheModeTable) {
    constexpr int kWidth = 9;
    constexpr int kHeight = 2;
    for (const BlitPath path : {BlitPath::Fastest, BlitPath::Portable}) {
        for (const BlitCase& c : kBlitCases) {
            CDibKTO source(c.depth);
            CDibKTO destination(c.depth);
            Fill(source, kWidth, kHeight, c.source);
            Fill(destination, kWidth, kHeight, c.destination);
            // A mask exists only when the case gives one, and then covers all 9 × 2 pixels; an
            // empty vector means no mask.
            const std::vector<std::uint8_t> mask(c.mask >= 0 ? kWidth * kHeight : 0,
                                                 static_cast<std::uint8_t>(c.mask));
            ASSERT_TRUE(source.BlitWith(path, destination, 0, 0, kWidth, kHeight, 0, 0, c.key,
                                        c.opacity, mask, c.matte, kMatte))
                << c.what;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // ASSERT_EQ stops at the first wrong pixel so one bad case does not print all
                    // 18.
                    ASSERT_EQ(destination.GetPixel(x, y), c.expected)
                        << c.what << " at " << x << "," << y;
                }
            }
        }
    }
}

// Arguments run destination, destination x and y, width, height, source x and y, key, opacity,
// mask, matte flag and matte colour.
TEST(CDibKTOBlit, PlacesTheRegionTopDownAndReadsTheMaskBottomRowFirst) {
    // Source pixel (x, y) holds 10 × y + x.
    CDibKTO source(8);
    ASSERT_TRUE(source.Create(3, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            Put(source, x, y, static_cast<std::uint32_t>(10 * y + x));
        }
    }
    CDibKTO destination(8);
    Fill(destination, 4, 4, 0);
    // A 2 × 2 region from source (1, 1) to destination (2, 0): destination row 0 gets source row
    // 1's columns 1 and 2, which are 11 and 12.
    source.Blit(destination, 2, 0, 2, 2, 1, 1, kNone, 100, {}, false, 0);
    // The two rows given as {0} are all zeros, as the rest of the destination must stay.
    const std::uint32_t expected[4][4] = {{0, 0, 11, 12}, {0, 0, 21, 22}, {0}, {0}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(destination.GetPixel(x, y), expected[y][x]) << x << "," << y;
        }
    }

    // The mask's first row belongs to the source's bottom row (y = 2).
    Fill(destination, 3, 3, 0);
    // The mask covers the whole 3 × 3 source, one byte per pixel, with its first three bytes full
    // and the rest clear.
    const std::vector<std::uint8_t> mask{255, 255, 255, 0, 0, 0, 0, 0, 0};
    source.Blit(destination, 0, 0, 3, 3, 0, 0, kNone, 100, mask, false, 0);
    // The full mask bytes copy the source's bottom row y = 2, which is values 20 to 22, while a
    // clear byte leaves the destination's 0.
    EXPECT_EQ(destination.GetPixel(0, 2), 20u);
    EXPECT_EQ(destination.GetPixel(2, 2), 22u);
    EXPECT_EQ(destination.GetPixel(0, 1), 0u);
    EXPECT_EQ(destination.GetPixel(0, 0), 0u);
}

TEST(CDibKTOBlit, RefusesRegionsOutsideEitherImageAndMismatchedImages) {
    struct Case {
        const char* what;
        int x, y, width, height, sourceX, sourceY;
        std::size_t maskSize; // 0: no mask
        int destinationDepth;
    };
    // Source 4 × 3, destination 5 × 4, both 32-bit unless said.
    const Case cases[] = {
        {"negative destination x", -1, 0, 2, 2, 0, 0, 0, 32},
        {"past the destination's right edge", 4, 0, 2, 2, 0, 0, 0, 32},
        {"past the destination's bottom", 0, 3, 2, 2, 0, 0, 0, 32},
        {"negative source y", 0, 0, 2, 2, 0, -1, 0, 32},
        {"past the source's right edge", 0, 0, 2, 2, 3, 0, 0, 32},
        {"past the source's bottom", 0, 0, 2, 2, 0, 2, 0, 32},
        {"overflowing sizes", 1, 0, 2147483647, 1, 0, 0, 0, 32},
        {"empty region", 0, 0, 0, 2, 0, 0, 0, 32},
        {"mask shorter than the source", 0, 0, 1, 1, 0, 0, 11, 32},
        {"different depths", 0, 0, 1, 1, 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        CDibKTO source(32);
        Fill(source, 4, 3, 0x00123456);
        CDibKTO destination(c.destinationDepth);
        Fill(destination, 5, 4, 0);
        const std::vector<std::uint8_t> mask(c.maskSize, 255);
        EXPECT_FALSE(source.BlitWith(BlitPath::Fastest, destination, c.x, c.y, c.width, c.height,
                                     c.sourceX, c.sourceY, kNone, 100, mask, false, 0))
            << c.what;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(destination.GetPixel(x, y), 0u) << c.what;
            }
        }
    }
    CDibKTO empty(32);
    CDibKTO destination(32);
    Fill(destination, 2, 2, 0);
    // An image with no block cannot be a blit source.
    EXPECT_FALSE(
        empty.BlitWith(BlitPath::Fastest, destination, 0, 0, 1, 1, 0, 0, kNone, 100, {}, false, 0));
}

// A copy of the image's pixels, for blitting the same destination twice.
void CopyPixels(CDibKTO& from, CDibKTO& to) {
    // Recreates the destination at the source's size, with the destination's own depth, and copies
    // stride × height bytes, padding included.
    ASSERT_TRUE(to.Create(from.GetWidth(), from.GetHeight()));
    std::copy(from.GetBits(),
              from.GetBits() + static_cast<std::size_t>(from.GetStride()) * from.GetHeight(),
              to.GetBits());
}

TEST(CDibKTOBlit, GivesTheSameBytesOnTheFastAndThePortablePaths) {
    // A fixed seed makes every run draw the same pixels, masks and mattes.
    std::mt19937 random(20240607);
    const auto byte = [&random] { return static_cast<std::uint8_t>(random() & 0xFF); };
    // Opacities outside 0-100 included: the fast path must hand those to the limiting loops.
    const int opacities[] = {100, 0, 1, 37, 50, 99, 150, -20};
    for (const int depth : {16, 32}) {
        const std::uint32_t marker =
            depth == 16 ? CDibKTO::kTransparent16 : CDibKTO::kTransparent32;
        for (const int width : {1, 7, 16, 37}) {
            const int height = 3;
            CDibKTO source(depth);
            CDibKTO original(depth);
            ASSERT_TRUE(source.Create(width, height));
            ASSERT_TRUE(original.Create(width, height));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // 16-bit pixels keep bit 15 clear; every fifth source pixel is a marker.
                    std::uint32_t value = depth == 16 ? random() & 0x7FFFu : random();
                    // Channels at their ends (0 and full) among them.
                    if ((x + 2 * y) % 7 == 3) {
                        // One channel full and the others zero: red at its top in 0x7C00 for 5-5-5
                        // and 0x00FF0000 for 32 bits.
                        value = depth == 16 ? 0x7C00u : 0x00FF0000u;
                    }
                    Put(source, x, y, (x + y) % 5 == 0 ? marker : value);
                    // Some destination pixels hold a fixed value; at 16 bits Put keeps only its
                    // low two bytes.
                    Put(original, x, y, (x + y) % 6 == 1 ? 0x0000FF00u : random());
                }
            }
            // Runs of 1 to 9 mask bytes, each run all clear, all full or varied, so that whole
            // groups of four are clear or full as well as mixed.
            std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height);
            for (std::size_t at = 0; at < mask.size();) {
                // A run never passes the mask's end; the last run is cut to what remains.
                const std::size_t run = std::min<std::size_t>(1 + random() % 9, mask.size() - at);
                const unsigned kind = random() % 3;
                for (std::size_t i = 0; i < run; ++i, ++at) {
                    mask[at] = kind == 0 ? 0 : kind == 1 ? 255 : byte();
                }
            }
            // The first and last bytes are set to clear and full so both ends occur whatever the
            // runs drew.
            mask.front() = 0;
            mask.back() = 255;
            for (const int opacity : opacities) {
                for (int mode = 0; mode < 4; ++mode) { // plain, key, mask, mask + matte
                    const std::span<const std::uint8_t> useMask =
                        mode >= 2 ? std::span<const std::uint8_t>(mask)
                                  : std::span<const std::uint8_t>();
                    const int key = mode == 1 ? kKeyed : kNone;
                    const ColorRef matte = MakeColorRef(byte(), byte(), byte());
                    // Both destinations start from the same copy, so any difference comes from the
                    // path alone.
                    CDibKTO fast(depth);
                    CDibKTO portable(depth);
                    CopyPixels(original, fast);
                    CopyPixels(original, portable);
                    ASSERT_TRUE(source.BlitWith(BlitPath::Fastest, fast, 0, 0, width, height, 0, 0,
                                                key, opacity, useMask, mode == 3, matte));
                    ASSERT_TRUE(source.BlitWith(BlitPath::Portable, portable, 0, 0, width, height,
                                                0, 0, key, opacity, useMask, mode == 3, matte));
                    // The whole blocks are compared, header and row padding included, so stray
                    // writes past a row's pixels also show.
                    ASSERT_TRUE(std::equal(fast.GetDib().Data(),
                                           fast.GetDib().Data() + fast.GetDib().Size(),
                                           portable.GetDib().Data()))
                        << "depth " << depth << " width " << width << " opacity " << opacity
                        << " mode " << mode;
                }
            }
        }
    }
}

} // namespace
} // namespace showsaver
