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
             platform::DibColors colors = platform::DibColors::Rgb, int sourceRow = 0) {
    platform::FrameTransfer transfer;
    transfer.destination = destination;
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

} // namespace
} // namespace showsaver
