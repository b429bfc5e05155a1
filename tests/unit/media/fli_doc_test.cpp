#include "authoring/flic_writer.h"
#include "core/base/memory_file.h"
#include "core/media/fli_doc.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using authoring::FlicColor;
using authoring::FlicPixels;

// The palette index of picture pixel (x, y), 0 = top row, in an 8-bit bottom-up bitmap.
[[nodiscard]] int IndexAt(const HDIB& bitmap, int x, int y) {
    const auto format = DibCheckFormat(bitmap.View());
    if (!format || x < 0 || y < 0 || x >= format->width || y >= format->height) {
        return -1;
    }
    return bitmap.Data()[format->bitsOffset +
                         static_cast<std::size_t>(format->height - 1 - y) * format->stride +
                         static_cast<std::size_t>(x)];
}

[[nodiscard]] FlicPixels Picture(const HDIB& bitmap, int width, int height) {
    FlicPixels pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(IndexAt(bitmap, x, y)));
        }
    }
    return pixels;
}

// The colour-table entry as red, green, blue.
[[nodiscard]] FlicColor ColorAt(const HDIB& bitmap, int index) {
    const std::uint8_t* entry = bitmap.Data() + kInfoHeaderSize + index * 4;
    return FlicColor{entry[2], entry[1], entry[0]};
}

[[nodiscard]] bool operator==(const FlicColor& a, const FlicColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An animation loaded over bytes in memory, with the streaming position after frame 0.
class LoadedAnimation {
public:
    explicit LoadedAnimation(Bytes bytes) : m_bytes(std::move(bytes)), m_memory(m_bytes) {
        document.Serialize(m_file);
        m_file.Seek(document.m_loopStart);
        frame = DibCopy(document.m_hFrame);
    }
    // Decodes the next frame record into the working frame.
    bool Next() {
        bool paletteChanged = false;
        return document.DecodeNextFrame(m_file, frame, paletteChanged);
    }
    [[nodiscard]] FliFile& File() { return m_file; }

    CFliDoc document;
    HDIB frame;

private:
    Bytes m_bytes;
    MemoryFile m_memory;
    FliFile m_file{m_memory};
};

[[nodiscard]] std::vector<FlicColor> GreyRamp(int count) {
    std::vector<FlicColor> colors;
    for (int i = 0; i < count; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 4);
        colors.push_back({level, level, level});
    }
    return colors;
}

// Three pictures that change in single pixels, runs, whole lines and an odd last column.
[[nodiscard]] std::vector<FlicPixels> ThreeFrames(int width, int height) {
    const auto size = static_cast<std::size_t>(width * height);
    FlicPixels first(size, 3);
    FlicPixels second = first;
    FlicPixels third = first;
    for (int x = 0; x < width; ++x) {
        first[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x % 7);
        second[static_cast<std::size_t>((height - 1) * width + x)] = 9; // the last line
    }
    second[static_cast<std::size_t>(width - 1)] = 17; // the first line's last column
    third[static_cast<std::size_t>(width + 1)] = 42;  // one pixel on the second line
    third[static_cast<std::size_t>(width + 2)] = 42;
    return {first, second, third};
}

TEST(FliDocTest, WrittenAnimationsDecodeFrameByFrameAndTheRingFrameBringsBackFrameZero) {
    struct Case {
        const char* what;
        int width;
        int height;
        bool flc;
    };
    const Case cases[] = {
        {"FLC, word deltas, even width", 8, 4, true},
        // The last column of an odd width travels in the line's last-pixel word.
        {"FLC, word deltas, odd width", 5, 3, true},
        {"FLI, byte deltas, six-bit palette", 7, 5, false},
    };
    for (const Case& c : cases) {
        const std::vector<FlicPixels> frames = ThreeFrames(c.width, c.height);
        LoadedAnimation animation(
            authoring::MakeFlicAnimation(c.width, c.height, c.flc, GreyRamp(64), frames));
        ASSERT_TRUE(animation.document.m_hFrame) << c.what;
        EXPECT_EQ(animation.document.m_frameCount, 3) << c.what;
        EXPECT_EQ(animation.document.m_width, c.width) << c.what;
        EXPECT_EQ(Picture(animation.frame, c.width, c.height), frames[0]) << c.what;
        // Grey 63 × 4 = 252 survives both palette kinds (the FLI one keeps six bits).
        EXPECT_TRUE(ColorAt(animation.frame, 63) == (FlicColor{252, 252, 252})) << c.what;
        for (int i = 1; i < 3; ++i) {
            ASSERT_TRUE(animation.Next()) << c.what << " frame " << i;
            EXPECT_EQ(Picture(animation.frame, c.width, c.height), frames[i])
                << c.what << " frame " << i;
        }
        ASSERT_TRUE(animation.Next()) << c.what;
        EXPECT_EQ(Picture(animation.frame, c.width, c.height), frames[0]) << c.what << " ring";
        // Nothing follows the ring frame.
        EXPECT_FALSE(animation.Next()) << c.what;
    }
}

TEST(FliDocTest, PrefixRecordsAndGarbageBetweenRecordsAreSkipped) {
    const FlicPixels red(4 * 2, 1);
    const FlicPixels blue(4 * 2, 2);
    authoring::FlicWriter writer(4, 2, true);
    // An odd prefix record: the reader skips its size plus the pad byte.
    writer.AddPrefixRecord(Bytes{1, 2, 3});
    writer.AddFrame({authoring::FlicCopyChunk(4, 2, red)});
    // Bytes that hold no record type: the header search drops them one by one. The 0xF1 and 0xFA
    // are not adjacent in record order, so they must not be taken for a header.
    writer.AddRawBytes(Bytes{0xF1, 0x12, 0xFA, 0x00, 0x34});
    writer.AddFrame({authoring::FlicCopyChunk(4, 2, blue)});
    LoadedAnimation animation(writer.Finish());

    ASSERT_TRUE(animation.document.m_hFrame);
    EXPECT_EQ(animation.document.m_frameCount, 2);
    EXPECT_EQ(Picture(animation.frame, 4, 2), red);
    // Frame 0 ends after the header (128), the prefix record (16 + 3 + pad) and its own record
    // (16 + chunk header 6 + 8 pixels).
    EXPECT_EQ(animation.document.m_loopStart, 128u + 20u + 30u);
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 4, 2), blue);
}

TEST(FliDocTest, PaletteChunksFollowThePacketRules) {
    // A six-bit packet of one colour: 63 becomes 252 and a component's high bits are masked off
    // (0x7F & 0x3F = 63). 2 + 2 + 3 bytes read, an odd count, so one pad byte is skipped.
    const Bytes sixBit =
        authoring::FlicChunk(11, Bytes{1, 0, /*skip*/ 0, /*count*/ 1, 63, 0x7F, 0, /*pad*/ 0});
    // An eight-bit packet of three colours starting at index 10: 2 + 2 + 9 = 13 bytes read, so the
    // reader skips one more before the next sub-chunk header.
    const Bytes threeColors = authoring::FlicChunk(
        4, Bytes{1, 0, 10, 3, 200, 100, 50, 1, 2, 3, 255, 254, 253, /*pad*/ 0});
    // A count of 0 means 256 colours; starting at 250, all but six fall past the table's end.
    Bytes wrap{1, 0, 250, 0};
    for (int i = 0; i < 256; ++i) {
        wrap.insert(wrap.end(), {static_cast<std::uint8_t>(i), 7, 9});
    }
    const Bytes wrapChunk = authoring::FlicChunk(4, wrap);

    authoring::FlicWriter writer(2, 2, true);
    const FlicPixels pixels{5, 6, 7, 8};
    writer.AddFrame({authoring::FlicCopyChunk(2, 2, pixels), wrapChunk, sixBit, threeColors,
                     authoring::FlicByteRunChunk(2, 2, FlicPixels{1, 1, 2, 2})});
    LoadedAnimation animation(writer.Finish());
    ASSERT_TRUE(animation.frame);
    EXPECT_TRUE(ColorAt(animation.frame, 0) == (FlicColor{252, 252, 0}));
    EXPECT_TRUE(ColorAt(animation.frame, 10) == (FlicColor{200, 100, 50}));
    EXPECT_TRUE(ColorAt(animation.frame, 12) == (FlicColor{255, 254, 253}));
    EXPECT_TRUE(ColorAt(animation.frame, 250) == (FlicColor{0, 7, 9}));
    EXPECT_TRUE(ColorAt(animation.frame, 255) == (FlicColor{5, 7, 9}));
    // The sub-chunk after the 13-byte palette was found and decoded.
    EXPECT_EQ(Picture(animation.frame, 2, 2), (FlicPixels{1, 1, 2, 2}));
}

TEST(FliDocTest, PaletteCutShortFailsTheRecordAndKeepsWhatWasDecoded) {
    authoring::FlicWriter writer(2, 1, true);
    writer.AddFrame({authoring::FlicCopyChunk(2, 1, FlicPixels{4, 4})});
    Bytes file = writer.Finish();
    // A second frame whose palette promises two colours but ends after one.
    Bytes record;
    AppendLE32(record, 16 + 6 + 7);
    AppendLE16(record, 0xF1FA);
    AppendLE16(record, 1);
    record.insert(record.end(), 8, 0);
    AppendLE32(record, 6 + 7);
    AppendLE16(record, 4);
    record.insert(record.end(), {1, 0, 0, 2, 9, 9, 9});
    AppendBytes(file, record);
    LoadedAnimation animation(file);
    EXPECT_FALSE(animation.Next());
    EXPECT_TRUE(ColorAt(animation.frame, 0) == (FlicColor{9, 9, 9}));
    EXPECT_EQ(Picture(animation.frame, 2, 1), (FlicPixels{4, 4}));
}

TEST(FliDocTest, OddWidthWordDeltaLineGetsItsLastPixelAfterShortPackets) {
    authoring::FlicWriter writer(5, 2, true);
    writer.AddFrame({authoring::FlicBlackChunk()});
    // One line: skip one line (0xFFFF is minus 1), last pixel 42, one packet of one literal pair
    // at column 0. The packets end at column 2; the last pixel still lands on column 4.
    writer.AddFrame({authoring::FlicChunk(
        7, Bytes{1, 0, 0xFF, 0xFF, 42, 0x80, 1, 0, /*skip*/ 0, /*pairs*/ 1, 7, 8})});
    LoadedAnimation animation(writer.Finish());
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 5, 2), (FlicPixels{0, 0, 0, 0, 0, 7, 8, 0, 0, 42}));
}

TEST(FliDocTest, WritesOutsideThePictureAreDropped) {
    authoring::FlicWriter writer(3, 2, false);
    writer.AddFrame({authoring::FlicBlackChunk()});
    // Byte delta from line 1 over three lines: the packet of line 1 runs five bytes from column 1,
    // line 2 and 3 lie below the picture.
    writer.AddFrame({authoring::FlicChunk(
        12, Bytes{1, 0, 3, 0, /*line 1*/ 1, 1, 0xFB, 6, /*line 2*/ 1, 0, 2, 1, 1, /*line 3*/ 0})});
    // Word delta that skips far above the picture (0xC000 is minus 16384 lines, i.e. forward).
    writer.AddFrame({authoring::FlicChunk(7, Bytes{1, 0, 0x00, 0xC0, 1, 0, 0, 1, 5, 5})});
    LoadedAnimation animation(writer.Finish());
    const std::size_t blockSize = animation.frame.Size();
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 3, 2), (FlicPixels{0, 0, 0, 0, 6, 6}));
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 3, 2), (FlicPixels{0, 0, 0, 0, 6, 6}));
    EXPECT_EQ(animation.frame.Size(), blockSize);
}

TEST(FliDocTest, RunLengthFrameReadsTheFileByteByByteWhenItsDataIsNotHeld) {
    const FlicPixels pixels{1, 1, 1, 2, 3, 4, 4, 4, 9, 9, 8, 7};
    authoring::FlicWriter writer(4, 3, true);
    writer.AddFrame({authoring::FlicBlackChunk()});
    writer.AddFrame({authoring::FlicByteRunChunk(4, 3, pixels)});
    writer.AddFrame({authoring::FlicWordDeltaChunk(4, 3, pixels, FlicPixels(12, 5))});
    LoadedAnimation animation(writer.Finish());
    animation.document.m_chunkMemoryLimit = 0;
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 4, 3), pixels);
    // A delta without its data held leaves the frame unchanged.
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 4, 3), pixels);
}

TEST(FliDocTest, HandAssembledChunksDecodeByTheirCountSigns) {
    struct Case {
        const char* what;
        int width;
        Bytes chunk;
        FlicPixels expected;
    };
    const Case cases[] = {
        // Byte run-length row: the old packet count, then +3 (one byte, repeated three times)
        // and -2 (two literal bytes).
        {"run-length, positive count repeats", 5,
         authoring::FlicChunk(15, Bytes{0, 3, 9, 0xFE, 5, 6}), FlicPixels{9, 9, 9, 5, 6}},
        // Word delta: one line with one packet, column skip 0, count -2: the pair (7, 8) twice.
        {"word delta, negative count repeats a pair", 4,
         authoring::FlicChunk(7, Bytes{1, 0, 1, 0, 0, 0xFE, 7, 8}), FlicPixels{7, 8, 7, 8}},
    };
    for (const Case& c : cases) {
        authoring::FlicWriter writer(c.width, 1, true);
        writer.AddFrame({authoring::FlicBlackChunk()});
        writer.AddFrame({c.chunk});
        LoadedAnimation animation(writer.Finish());
        ASSERT_TRUE(animation.Next()) << c.what;
        EXPECT_EQ(Picture(animation.frame, c.width, 1), c.expected) << c.what;
    }
}

TEST(FliDocTest, SubChunkSizesSkipOddUnknownsAndIgnoreTheirTopByte) {
    const FlicPixels pixels{1, 2, 3, 4};
    // An unknown sub-chunk of odd size 9 (3 data bytes) is followed by a pad byte its size does
    // not count; a pad that is not zero shows that it is skipped, not read.
    Bytes oddUnknown = authoring::FlicChunk(99, Bytes{0xF1, 0xFA, 0x00});
    oddUnknown.back() = 0xEE;
    // An unknown sub-chunk whose size has its top byte set: only the low 24 bits (8) count.
    Bytes bigUnknown = authoring::FlicChunk(98, Bytes{0x55, 0x66});
    bigUnknown[3] = 0x7F;
    authoring::FlicWriter writer(4, 1, true);
    writer.AddFrame({authoring::FlicBlackChunk()});
    writer.AddFrame({oddUnknown, bigUnknown, authoring::FlicCopyChunk(4, 1, pixels)});
    LoadedAnimation animation(writer.Finish());
    ASSERT_TRUE(animation.Next());
    EXPECT_EQ(Picture(animation.frame, 4, 1), pixels);
}

TEST(FliDocTest, AFrameWithoutSubChunksLeavesThePictureAsItWas) {
    const FlicPixels pixels{6, 7, 8};
    authoring::FlicWriter writer(3, 1, true);
    writer.AddFrame({authoring::FlicCopyChunk(3, 1, pixels)});
    writer.AddFrame({});
    writer.AddFrame({authoring::FlicBlackChunk()});
    LoadedAnimation animation(writer.Finish());
    ASSERT_TRUE(animation.Next()) << "a frame of no changes is still a frame";
    EXPECT_EQ(Picture(animation.frame, 3, 1), pixels);
    ASSERT_TRUE(animation.Next()) << "and the record after it is found";
    EXPECT_EQ(Picture(animation.frame, 3, 1), (FlicPixels{0, 0, 0}));
}

TEST(FliDocTest, HeaderThatIsNoAnimationLoadsWithoutABitmap) {
    struct Case {
        const char* what;
        std::uint16_t magic;
        std::uint16_t width;
        std::uint16_t height;
    };
    const Case cases[] = {
        {"FLX magic", 0xAF13, 4, 4},
        {"zero width", 0xAF12, 0, 4},
        {"zero height", 0xAF11, 4, 0},
    };
    for (const Case& c : cases) {
        Bytes file;
        AppendLE32(file, 128);
        AppendLE16(file, c.magic);
        AppendLE16(file, 1);
        AppendLE16(file, c.width);
        AppendLE16(file, c.height);
        file.resize(128, 0);
        LoadedAnimation animation(file);
        if (c.magic == 0xAF13) {
            EXPECT_FALSE(animation.document.m_hFrame) << c.what;
            EXPECT_EQ(animation.document.m_frameCount, 0) << c.what;
        }
        EXPECT_EQ(DibWidth(animation.document.m_hFrame) * DibHeight(animation.document.m_hFrame), 0)
            << c.what;
    }
}

TEST(FliDocTest, RecordHeaderSearchEndsAtTheEndOfTheFile) {
    const Bytes bytes{0xFA, 0xF1, 0x00, 0x00, 0xF1};
    MemoryFile memory(bytes);
    FliFile file(memory);
    FliRecordHeader header;
    EXPECT_FALSE(CFliDoc::ReadRecordHeader(file, header));
    EXPECT_EQ(file.Position(), bytes.size());
}

} // namespace
} // namespace showsaver
