#include "core/base/memory_file.h"
#include "core/imaging/jpeg_file.h"
#include "hosts/headless/headless_host.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

constexpr int kSize = 16;

// 16 × 16, top half red, bottom half blue.
Bytes RedOverBlue() {
    Bytes samples;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool top = y < kSize / 2;
            AppendBytes(samples, top ? Bytes{255, 0, 0} : Bytes{0, 0, 255});
        }
    }
    return testing::WriteJpeg(kSize, kSize, 3, samples);
}

Bytes FlatGrey(std::uint8_t level) {
    return testing::WriteJpeg(kSize, kSize, 1, Bytes(kSize * kSize, level));
}

// A pixel of a 24-bit picture as (blue, green, red), top-down.
Bytes Bgr(const HDIB& dib, int x, int y) {
    const std::size_t stride = (3 * static_cast<std::size_t>(DibWidth(dib)) + 3) / 4 * 4;
    const std::uint8_t* p =
        DibBits(dib) + static_cast<std::size_t>(DibHeight(dib) - 1 - y) * stride + 3 * x;
    return Bytes(p, p + 3);
}
std::uint8_t Index(const HDIB& dib, int x, int y) {
    const std::size_t stride = (static_cast<std::size_t>(DibWidth(dib)) + 3) / 4 * 4;
    return DibBits(dib)[static_cast<std::size_t>(DibHeight(dib) - 1 - y) * stride + x];
}
// Table entry as (blue, green, red, reserved).
Bytes Entry(const HDIB& dib, std::size_t index) {
    const std::uint8_t* p = dib.Data() + 40 + 4 * index;
    return Bytes(p, p + 4);
}
bool Near(const Bytes& actual, const Bytes& expected, int tolerance) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return false;
        }
    }
    return actual.size() == expected.size();
}

class JpegDecoding : public ::testing::Test {
protected:
    JpegDecoding() { ResetScreenColorDepthCache(); }
    ~JpegDecoding() override { ResetScreenColorDepthCache(); }
    HDIB Decode(const Bytes& bytes, const JpegColorMap* map = nullptr) {
        MemoryFile file(bytes);
        return ReadJpeg(file, map);
    }
    headless::HeadlessHost host;
};

TEST_F(JpegDecoding, GivesTrueColourScreensBottomUpBlueGreenRedRows) {
    host.screenBitsPerPixel = 32;
    const HDIB dib = Decode(RedOverBlue());
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 24);
    EXPECT_EQ(DibWidth(dib), kSize);
    EXPECT_EQ(DibHeight(dib), kSize);
    EXPECT_TRUE(Near(Bgr(dib, 0, 0), {0, 0, 255}, 8)) << "top left is red";
    EXPECT_TRUE(Near(Bgr(dib, 5, kSize - 1), {255, 0, 0}, 8)) << "bottom is blue";
}

TEST_F(JpegDecoding, SpreadsGreySamplesOverAllThreeBytes) {
    host.screenBitsPerPixel = 16;
    const HDIB dib = Decode(FlatGrey(100));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 24) << "16-bit screens get 24-bit pictures too";
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 9}, {15, 15}}) {
        const Bytes p = Bgr(dib, x, y);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], 100, 2);
    }
}

TEST_F(JpegDecoding, DithersToTheDecodersOwnColoursOnEightBitScreens) {
    host.screenBitsPerPixel = 8;
    const HDIB dib = Decode(RedOverBlue());
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 8);
    EXPECT_EQ(DibNumColors(dib), 256u);
    EXPECT_TRUE(Near(Entry(dib, Index(dib, 3, 2)), {0, 0, 255, 0}, 8)) << "a red entry";
    EXPECT_TRUE(Near(Entry(dib, Index(dib, 3, 13)), {255, 0, 0, 0}, 8)) << "a blue entry";

    const HDIB grey = Decode(FlatGrey(60));
    ASSERT_TRUE(grey);
    EXPECT_EQ(DibBitCount(grey), 8);
    const Bytes entry = Entry(grey, Index(grey, 4, 4));
    EXPECT_EQ(entry[0], entry[1]) << "one-component colours fill all three channels";
    EXPECT_EQ(entry[1], entry[2]);
    EXPECT_NEAR(entry[0], 60, 3);
}

TEST_F(JpegDecoding, UsesTheFixedMapInFixedPaletteMode) {
    host.screenBitsPerPixel = 32;
    Palette palette(256, PaletteEntry{0, 255, 0, 0}); // green everywhere else
    palette[0] = {0, 0, 0, 0};
    palette[1] = {255, 0, 0, 0};
    palette[2] = {0, 0, 255, 0};
    host.resources[{"JPEG", "PREVIEWPIC"}] = RedOverBlue();
    const HDIB dib = ReadJpegResourceWithPalette(host, "PREVIEWPIC", palette);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib), 8) << "fixed-palette mode is 8 bits even on deep screens";
    EXPECT_EQ(Index(dib, 2, 2), 1) << "red";
    EXPECT_EQ(Index(dib, 2, 13), 2) << "blue";
    EXPECT_EQ(Entry(dib, 1), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Entry(dib, 2), (Bytes{255, 0, 0, 0}));
    EXPECT_EQ(Entry(dib, 3), (Bytes{0, 255, 0, 0}));

    // The mode ends with that call: the next decode follows the screen again.
    host.resources[{"JPEG", "OTHER"}] = RedOverBlue();
    const HDIB after = ReadJpegResource(host, "OTHER");
    ASSERT_TRUE(after);
    EXPECT_EQ(DibBitCount(after), 24);
    EXPECT_FALSE(ReadJpegResource(host, "MISSING"));
}

// A flat 16 × 16 picture of one ink mix, given as cyan, magenta, yellow, black ink amounts (0 no
// ink, 255 full), stored inverted when the file carries Adobe's marker (Adobe's form).
Bytes FlatInks(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k, bool ycck,
               bool adobe) {
    Bytes inks;
    for (int i = 0; i < kSize * kSize; ++i) {
        for (std::uint8_t ink : {c, m, y, k}) {
            inks.push_back(adobe ? static_cast<std::uint8_t>(255 - ink) : ink);
        }
    }
    return testing::WriteCmykJpeg(kSize, kSize, inks, ycck, adobe);
}

TEST_F(JpegDecoding, ConvertsCmykAndYcckToRedGreenBlue) {
    host.screenBitsPerPixel = 32;
    // No cyan, half magenta, full yellow and half black: each channel is the light its ink
    // leaves times the light the black leaves, (255 - ink) × (255 - black) / 255 rounded.
    // Red 255 × 128 / 255 = 128, green 128 × 128 / 255 = 64.25, blue 0.
    const Bytes expected{0, 64, 128}; // blue, green, red
    struct Case {
        bool ycck;
        bool adobe;
        const char* why;
    };
    const Case cases[] = {
        {false, true, "Adobe CMYK (inverted inks)"},
        {true, true, "Adobe YCCK"},
        {false, false, "plain CMYK without the marker"},
    };
    for (const Case& c : cases) {
        const HDIB dib = Decode(FlatInks(0, 127, 255, 127, c.ycck, c.adobe));
        ASSERT_TRUE(dib) << c.why;
        EXPECT_EQ(DibBitCount(dib), 24) << c.why;
        for (const auto& [x, y] : {std::pair{0, 0}, {9, 4}, {15, 15}}) {
            EXPECT_TRUE(Near(Bgr(dib, x, y), expected, 2))
                << c.why << " at " << x << "," << y << ": " << int(Bgr(dib, x, y)[0]) << " "
                << int(Bgr(dib, x, y)[1]) << " " << int(Bgr(dib, x, y)[2]);
        }
    }
}

TEST_F(JpegDecoding, ReducesCmykPicturesOnEightBitScreensAndToTheFixedMap) {
    const Bytes file = FlatInks(0, 127, 255, 127, false, true);

    // With the fixed map, every pixel takes the map's nearest colour: the brown at entry 1, not
    // the orange that reading the inks as red, green and blue would give (entry 2).
    host.screenBitsPerPixel = 32;
    JpegColorMap map{};
    map.fill(255);
    map[0] = map[1] = map[2] = 0;
    map[3] = 128, map[4] = 64, map[5] = 0;
    map[6] = 255, map[7] = 128, map[8] = 0;
    const HDIB fixed = Decode(file, &map);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(DibBitCount(fixed), 8);
    EXPECT_EQ(Index(fixed, 0, 0), 1);
    EXPECT_EQ(Index(fixed, 15, 15), 1);
    EXPECT_EQ(Entry(fixed, 1), (Bytes{0, 64, 128, 0}));

    // On an 8-bit screen the colours are dithered to the display palette: on average the
    // pixels show the brown.
    host.screenBitsPerPixel = 8;
    ResetScreenColorDepthCache();
    const HDIB dithered = Decode(file);
    ASSERT_TRUE(dithered);
    EXPECT_EQ(DibBitCount(dithered), 8);
    int sums[3] = {0, 0, 0};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Bytes entry = Entry(dithered, Index(dithered, x, y));
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += entry[static_cast<std::size_t>(channel)];
            }
        }
    }
    EXPECT_NEAR(sums[2] / (kSize * kSize), 128, 12) << "red";
    EXPECT_NEAR(sums[1] / (kSize * kSize), 64, 12) << "green";
    EXPECT_NEAR(sums[0] / (kSize * kSize), 0, 12) << "blue";
}

TEST_F(JpegDecoding, ReturnsNullForBrokenFiles) {
    EXPECT_FALSE(Decode({})) << "empty";
    EXPECT_FALSE(Decode({0xFF, 0xD8, 0xFF, 0xD9})) << "start and end of image only";
    EXPECT_FALSE(Decode(Bytes(300, 0x41))) << "not a JPEG";
    Bytes broken = RedOverBlue();
    broken.resize(30); // cut inside the quantisation tables
    EXPECT_FALSE(Decode(broken));

    // A file cut inside the scan still decodes: the missing rows come out grey.
    Bytes cut = RedOverBlue();
    cut.resize(cut.size() - 40);
    EXPECT_TRUE(Decode(cut));
}

TEST_F(JpegDecoding, ReadsFilesThroughTheHost) {
    showsaver::testing::TempFolder folder;
    const Bytes bytes = FlatGrey(200);
    std::ofstream(folder.Path() / "a.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const HDIB dib = ReadJpegFile((folder.Path() / "a.jpg").string());
    ASSERT_TRUE(dib);
    EXPECT_NEAR(Bgr(dib, 0, 0)[0], 200, 2);
    EXPECT_FALSE(ReadJpegFile((folder.Path() / "absent.jpg").string()));
}

} // namespace
} // namespace showsaver
