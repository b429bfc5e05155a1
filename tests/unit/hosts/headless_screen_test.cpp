#include "hosts/headless/headless_screen.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using headless::HeadlessScreen;

// A 40-byte bitmap information header of a bottom-up frame.
Bytes InfoHeader(int width, int height, int bitCount) {
    Bytes info;
    AppendLE32(info, 40);
    AppendLE32(info, static_cast<std::uint32_t>(width));
    AppendLE32(info, static_cast<std::uint32_t>(height));
    AppendLE16(info, 1);
    AppendLE16(info, static_cast<std::uint16_t>(bitCount));
    info.resize(40, 0);
    return info;
}

// The screen pixel at (x, y) as 0xRRGGBB.
std::uint32_t ScreenRgb(const HeadlessScreen& screen, int x, int y) {
    const std::uint8_t* p =
        &screen.Pixels()[(static_cast<std::size_t>(y) * screen.Width() + x) * 4];
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Presents a frame of the given header and rows at the destination, source at the frame's
// bottom-left corner.
void Present(HeadlessScreen& screen, const Bytes& info, const Bytes& bits, const Rect& destination,
             platform::DibColors colors = platform::DibColors::Rgb, int sourceRow = 0,
             int sourceX = 0) {
    platform::FrameTransfer transfer;
    transfer.destination = destination;
    transfer.sourceX = sourceX;
    transfer.sourceRow = sourceRow;
    transfer.info = info;
    transfer.bits = bits;
    transfer.colors = colors;
    screen.TransferFrameRect(screen.AcquireWindowContext(), transfer);
}

TEST(HeadlessScreen, APresentedRectangleLandsTopDownAndTheRestKeepsItsStalePixels) {
    // A 2 × 2 32-bit frame stored bottom-up: the bottom row is red, green; the top row blue,
    // white.
    const Bytes info = InfoHeader(2, 2, 32);
    const Bytes bits = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    HeadlessScreen screen(4, 4, 32);
    Present(screen, info, bits, Rect{1, 1, 3, 3});

    EXPECT_EQ(ScreenRgb(screen, 1, 1), 0x0000FFu); // top row of the frame: blue, white
    EXPECT_EQ(ScreenRgb(screen, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(ScreenRgb(screen, 1, 2), 0xFF0000u); // bottom row: red, green
    EXPECT_EQ(ScreenRgb(screen, 2, 2), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(screen, 0, 0), 0u); // never presented: still black
    EXPECT_EQ(ScreenRgb(screen, 3, 3), 0u);
    ASSERT_EQ(screen.presented.size(), 1u);
    EXPECT_EQ(screen.presented[0], (Rect{1, 1, 3, 3}));
}

TEST(HeadlessScreen, SixteenBitFramesExpandEachFiveBitChannelToEightBits) {
    struct Case {
        std::uint16_t pixel;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {0x7FFF, 0xFFFFFF}, // every channel at 31 becomes 255
        {0x7C00, 0xFF0000}, // red alone, in the top five bits
        {0x03E0, 0x00FF00}, // green alone
        {0x0010, 0x000084}, // blue 16: 16 << 3 | 16 >> 2 = 132
        {0x0000, 0x000000}, // black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        const Bytes info = InfoHeader(1, 1, 16);
        Bytes bits;
        AppendLE16(bits, c.pixel);
        bits.resize(4, 0); // rows are padded to four bytes
        HeadlessScreen screen(1, 1, 16);
        Present(screen, info, bits, Rect{0, 0, 1, 1});
        EXPECT_EQ(ScreenRgb(screen, 0, 0), c.rgb);
    }
}

TEST(HeadlessScreen, EightBitFramesTakeTheirColoursFromTheTableOrTheRealisedPalette) {
    // Pixel value 2 in a 1 × 1 frame.
    const Bytes bits = {2, 0, 0, 0};

    // Colour table entries are blue, green, red, 0.
    Bytes rgbInfo = InfoHeader(1, 1, 8);
    for (int index = 0; index < 3; ++index) {
        rgbInfo.insert(rgbInfo.end(), {static_cast<std::uint8_t>(index * 10), 0x22, 0x11, 0});
    }
    HeadlessScreen tableScreen(1, 1, 8);
    Present(tableScreen, rgbInfo, bits, Rect{0, 0, 1, 1});
    EXPECT_EQ(ScreenRgb(tableScreen, 0, 0), 0x112214u);

    // Palette indexes: entry 2 names index 2 of the palette realised before.
    Bytes indexInfo = InfoHeader(1, 1, 8);
    for (int index = 0; index < 256; ++index) {
        AppendLE16(indexInfo, static_cast<std::uint16_t>(index));
    }
    HeadlessScreen paletteScreen(1, 1, 8);
    Palette palette(256);
    palette[2] = PaletteEntry{0xAB, 0xCD, 0xEF, 0};
    EXPECT_EQ(paletteScreen.RealizePalette(paletteScreen.AcquireWindowContext(), palette), 256);
    // Realising the same palette again changes nothing.
    EXPECT_EQ(paletteScreen.RealizePalette(paletteScreen.AcquireWindowContext(), palette), 0);
    Present(paletteScreen, indexInfo, bits, Rect{0, 0, 1, 1}, platform::DibColors::PaletteIndexes);
    EXPECT_EQ(ScreenRgb(paletteScreen, 0, 0), 0xABCDEFu);
}

TEST(HeadlessScreen, ATransferReachingOutsideTheFrameOrTheScreenCopiesOnlyWhatIsInside) {
    const Bytes info = InfoHeader(1, 1, 32);
    const Bytes bits = {0x33, 0x22, 0x11, 0};
    HeadlessScreen screen(2, 2, 32);
    // Three columns and rows from a 1 × 1 frame, reaching past the screen's right and bottom.
    Present(screen, info, bits, Rect{1, 1, 4, 4}, platform::DibColors::Rgb, -2);
    EXPECT_EQ(ScreenRgb(screen, 1, 1), 0x112233u);
    EXPECT_EQ(ScreenRgb(screen, 0, 0), 0u);
    EXPECT_EQ(ScreenRgb(screen, 1, 0), 0u);
}

// Rows are copied a run at a time: the run must start and end at the right column whichever
// side (the frame's left, the screen's left or right, the end of a short pixel block) cuts it.
TEST(HeadlessScreen, ARowRunStartsAndEndsWhereTheFrameTheScreenAndThePixelBlockAllow) {
    // A 4 × 2 32-bit frame, bottom row A0..A3, top row B0..B3; B1 carries a fourth byte of 1,
    // which the screen never shows.
    const Bytes info = InfoHeader(4, 2, 32);
    const Bytes bits = {0xA0, 0, 0, 0, 0xA1, 0, 0, 0, 0xA2, 0, 0, 0, 0xA3, 0, 0, 0,
                        0xB0, 0, 0, 0, 0xB1, 0, 0, 1, 0xB2, 0, 0, 0, 0xB3, 0, 0, 0};
    struct Case {
        const char* name;
        Rect destination;
        int sourceX;
        int sourceRow;
        std::size_t blockBytes;
        std::uint32_t expected[3]; // the screen's three pixels as 0xRRGGBB
    };
    const Case cases[] = {
        // Four columns from x = -1: the first lands left of the screen.
        {"screen's left edge", {-1, 0, 3, 1}, 0, 1, bits.size(), {0xB1, 0xB2, 0xB3}},
        // Starting two columns left of the frame: only its first column is there.
        {"frame's left edge", {0, 0, 3, 1}, -2, 0, bits.size(), {0, 0, 0xA0}},
        // Five columns from frame column 1: the screen ends after three.
        {"screen's right edge", {0, 0, 5, 1}, 1, 1, bits.size(), {0xB1, 0xB2, 0xB3}},
        // From frame column 2: the frame ends after two.
        {"frame's right edge", {0, 0, 3, 1}, 2, 0, bits.size(), {0xA2, 0xA3, 0}},
        // A block holding the bottom row and two pixels of the top one.
        {"short pixel block", {0, 0, 3, 1}, 0, 1, 24, {0xB0, 0xB1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScreen screen(3, 1, 32);
        const Bytes block(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(c.blockBytes));
        Present(screen, info, block, c.destination, platform::DibColors::Rgb, c.sourceRow,
                c.sourceX);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(ScreenRgb(screen, x, 0), c.expected[x]) << "x = " << x;
            EXPECT_EQ(screen.Pixels()[static_cast<std::size_t>(x) * 4 + 3], 0) << "x = " << x;
        }
    }
}

TEST(HeadlessScreen, SixteenAndEightBitRowsStartAtTheSourceColumn) {
    // 16 bits: red, green, blue; from column 1 the screen shows green, blue.
    const Bytes info16 = InfoHeader(3, 1, 16);
    Bytes bits16;
    for (const std::uint16_t pixel : {0x7C00, 0x03E0, 0x001F}) {
        AppendLE16(bits16, pixel);
    }
    bits16.resize(8, 0);
    HeadlessScreen screen16(2, 1, 16);
    Present(screen16, info16, bits16, Rect{0, 0, 2, 1}, platform::DibColors::Rgb, 0, 1);
    EXPECT_EQ(ScreenRgb(screen16, 0, 0), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(screen16, 1, 0), 0x0000FFu);

    // 8 bits with a colour table of two entries: index 1 is grey, index 3 has no entry and
    // leaves its screen pixel as it was (black).
    Bytes info8 = InfoHeader(4, 1, 8);
    info8.insert(info8.end(), {0, 0, 0, 0, 0x80, 0x80, 0x80, 0});
    const Bytes bits8 = {0, 1, 3, 1};
    HeadlessScreen screen8(3, 1, 8);
    Present(screen8, info8, bits8, Rect{0, 0, 3, 1}, platform::DibColors::Rgb, 0, 1);
    EXPECT_EQ(ScreenRgb(screen8, 0, 0), 0x808080u);
    EXPECT_EQ(ScreenRgb(screen8, 1, 0), 0u);
    EXPECT_EQ(ScreenRgb(screen8, 2, 0), 0x808080u);
}

// The screen shows the whole desktop; the window's client area may start elsewhere on it (the
// primary monitor right of or below another one). Presented rows and blank monitor areas are
// in client coordinates and land shifted by the client origin, cut where the screen ends.
TEST(HeadlessScreen, RowsAndBlankAreasLandAtTheClientOrigin) {
    // A 2 × 1 32-bit frame: 0xC0, 0xC1.
    const Bytes info = InfoHeader(2, 1, 32);
    const Bytes bits = {0xC0, 0, 0, 0, 0xC1, 0, 0, 0};
    struct Case {
        const char* name;
        int originX;
        int originY;
        Rect destination;
        Rect blank;                // empty: no blank area
        std::uint32_t expected[8]; // the 4 × 2 screen, top row first, as 0xRRGGBB
    };
    const Case cases[] = {
        {"origin (1, 1)", 1, 1, {0, 0, 2, 1}, {}, {0, 0, 0, 0, 0, 0xC0, 0xC1, 0}},
        // Client column 1 is screen column 3; the frame's second pixel falls off the screen.
        {"cut by the screen's right edge", 2, 0, {1, 0, 3, 1}, {}, {0, 0, 0, 0xC0, 0, 0, 0, 0}},
        // The client's row 1 is below the screen: nothing lands.
        {"below the screen", 0, 1, {0, 1, 2, 2}, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // A blank area over client column 0 covers screen column 2 of the presented row.
        {"blank area", 2, 1, {0, 0, 2, 1}, {0, 0, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0xC1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScreen screen(4, 2, 32);
        screen.SetClientOrigin(c.originX, c.originY);
        if (!c.blank.IsEmpty()) {
            screen.AddBlankArea(c.blank);
        }
        Present(screen, info, bits, c.destination);
        for (int at = 0; at < 8; ++at) {
            EXPECT_EQ(ScreenRgb(screen, at % 4, at / 4), c.expected[at]) << "pixel " << at;
        }
    }
}

} // namespace
} // namespace showsaver
