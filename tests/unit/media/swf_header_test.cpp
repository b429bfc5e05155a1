#include "core/media/swf_header.h"
#include "hosts/headless/headless_host.h"
#include "support/temp_folder.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

// The start of an SWF file: signature, version 6, a file length, then the rectangle's bit
// fields (Nbits, then Xmin, Xmax, Ymin, Ymax in Nbits bits each, most significant bit first).
[[nodiscard]] Bytes SwfHeader(std::string_view signature, int fieldBits,
                              std::array<std::int64_t, 4> twips) {
    Bytes bytes(signature.begin(), signature.end());
    bytes.push_back(6);
    AppendLE32(bytes, 1000);
    std::vector<bool> bits;
    for (int i = 4; i >= 0; --i) {
        bits.push_back(((fieldBits >> i) & 1) != 0);
    }
    for (const std::int64_t value : twips) {
        const auto raw = static_cast<std::uint64_t>(value);
        for (int i = fieldBits - 1; i >= 0; --i) {
            bits.push_back(((raw >> i) & 1) != 0);
        }
    }
    for (std::size_t at = 0; at < bits.size(); at += 8) {
        std::uint8_t byte = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            byte = static_cast<std::uint8_t>(byte << 1);
            if (at + i < bits.size() && bits[at + i]) {
                byte |= 1;
            }
        }
        bytes.push_back(byte);
    }
    // The frame rate and count that follow in a real file.
    bytes.insert(bytes.end(), {0, 12, 1, 0});
    return bytes;
}

TEST(SwfHeaderTest, StageSizeComesFromTheRectangleOfAnUncompressedMovie) {
    struct Case {
        const char* what;
        Bytes header;
        SwfStageSize expected;
    };
    const Case cases[] = {
        // 11,000 and 8,000 twips need 15-bit fields: 5 + 60 bits, nine bytes.
        {"550 × 400", SwfHeader("FWS", 15, {0, 11000, 0, 8000}), {550, 400}},
        {"signature in lower case", SwfHeader("fWs", 15, {0, 11000, 0, 8000}), {550, 400}},
        // (12,345 - 345) / 20 = 600; (-100 - -9,699) / 20 = 479.95, truncated.
        {"offset rectangle", SwfHeader("FWS", 15, {345, 12345, -9699, -100}), {600, 479}},
        {"compressed movie", SwfHeader("CWS", 15, {0, 11000, 0, 8000}), {640, 480}},
        // 199 twips are 9 pixels: below 10, the default stage.
        {"nine pixels wide", SwfHeader("FWS", 15, {0, 199, 0, 8000}), {640, 480}},
        {"ten pixels high", SwfHeader("FWS", 15, {0, 11000, 0, 200}), {550, 10}},
        {"inverted rectangle", SwfHeader("FWS", 15, {11000, 0, 0, 8000}), {640, 480}},
        // 20-bit fields need 11 bytes: read whole, the stage keeps its size.
        {"fields wider than 16 bits", SwfHeader("FWS", 20, {0, 400000, 0, 300000}), {20000, 15000}},
        {"31-bit fields",
         SwfHeader("FWS", 31, {-1000000000, 1000000000, 0, 2000}),
         {100000000, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadSwfStageSize(c.header), c.expected) << c.what;
    }
}

TEST(SwfHeaderTest, ShortOrMissingFilesKeepTheDefaultStage) {
    Bytes wide = SwfHeader("FWS", 20, {0, 400000, 0, 300000});
    // The file ends inside the 11-byte rectangle.
    wide.resize(8 + 10);
    EXPECT_EQ(ReadSwfStageSize(wide), (SwfStageSize{640, 480}));
    EXPECT_EQ(ReadSwfStageSize(Bytes{'F', 'W', 'S'}), (SwfStageSize{640, 480}));

    headless::HeadlessHost host;
    testing::TempFolder folder;
    const std::string path = folder.Slash() + "movie.swf";
    const Bytes header = SwfHeader("FWS", 15, {0, 11000, 0, 8000});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    EXPECT_EQ(ReadSwfStageSizeFromFile(path), (SwfStageSize{550, 400}));
    EXPECT_EQ(ReadSwfStageSizeFromFile(folder.Slash() + "missing.swf"), (SwfStageSize{640, 480}));
    EXPECT_EQ(ReadSwfStageSizeFromFile("http://www.example.org/movie.swf"),
              (SwfStageSize{640, 480}));
}

} // namespace
} // namespace showsaver
