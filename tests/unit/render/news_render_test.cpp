#include "authoring/package_writer.h"
#include "hosts/headless/headless_player.h"
#include "support/golden_frames.h"
#include "support/news_fixtures.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace showsaver {
namespace {

namespace fs = std::filesystem;

// The golden news show: a dark blue gradient and a local feed of two items; the news are taken
// over on tick 1, so the box slides in on ticks 2 to 22, holds to tick 501 and fades on ticks
// 502 to 534.
void WriteNewsShow(const fs::path& folder, std::string& packagePath) {
    const fs::path feed = folder / "feed.xml";
    std::ofstream(feed, std::ios::binary) << testing::RssFeedText(
        "Harbour Gazette",
        {{"Lighthouse keeper retires after forty years", "http://example.org/lighthouse",
          "After four decades of climbing the 112 steps every evening, the keeper hands the "
          "lamp over to an automatic beacon. The town plans a festival in his honour next "
          "spring, with music on the pier.",
          "Sat, 12 Dec 2026 09:30:00 GMT"},
         {"Ferry timetable changes", "http://example.org/ferry", "Winter sailings start on Monday.",
          "Sun, 13 Dec 2026 08:00:00 GMT"}});
    packagePath = (folder / "news.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(
        packagePath, testing::NewsShowPackage(feed.string(), 0x5A2810, 0x100804)));
}

struct GoldenFrame {
    std::uint32_t tick;
    std::uint64_t hash;
};

// Regenerate with SHOWSAVER_REGENERATE_GOLDEN=1 (the test then prints the new table and is
// skipped), and only after looking at the frames a failing run writes. The text depends on the
// fonts scripts/setup installs.
constexpr GoldenFrame kNewsBoxFrames[] = {
    // Sliding in: counter 10, half way up.
    {12, 0x83BA0DF8EDF1579CULL},
    // Holding.
    {100, 0x70F2468CC74AEF17ULL},
    // Fading: counter 518, opacity 39.
    {520, 0x79386DBB7092E6B1ULL},
};

// Plays the news show the writer makes and checks its frames against the recorded table.
template <std::size_t N>
void CheckNewsShowFrames(void (*writeShow)(const fs::path&, std::string&), const char* name,
                         const GoldenFrame (&frames)[N]) {
    testing::TempFolder folder;
    std::string packagePath;
    writeShow(folder.Path(), packagePath);
    fs::create_directory(folder.Path() / "scratch");
    headless::PlayerOptions options;
    options.modulePath = packagePath;
    options.seed = 3;
    options.scratchFolder = folder.Slash() + "scratch/";
    headless::HeadlessHost host;
    headless::HeadlessPlayer player(host, options);
    ASSERT_TRUE(player.Create());
    std::string table;
    std::uint32_t tick = 0;
    for (const GoldenFrame& golden : frames) {
        while (tick < golden.tick) {
            player.Tick();
            ++tick;
        }
        testing::CheckGoldenFrame(player.Screen(), name, tick, golden.hash, table);
    }
    player.Destroy();
    if (testing::RegeneratingGoldenFrames()) {
        std::printf("%s:\n%s", name, table.c_str());
        GTEST_SKIP() << "golden hashes printed, not checked";
    }
}

TEST(GoldenFrames, TheNewsBoxSlidesInHoldsAndFadesAsRecorded) {
    CheckNewsShowFrames(WriteNewsShow, "news-box", kNewsBoxFrames);
}

// A feed in UTF-8, as most feeds are today: accented Latin, Cyrillic and typographic marks,
// which the shared fonts have glyphs for. Written with an XML declaration and references, so
// decoding and the text seam are both on the way to the screen.
void WriteUtf8NewsShow(const fs::path& folder, std::string& packagePath) {
    const fs::path feed = folder / "feed.xml";
    std::ofstream(feed, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rss version=\"2.0\"><channel><title>Caf\xC3\xA9 Gazette \xE2\x80\x94 "
           "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8</title>\n"
           "<item><title>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
           "e &amp;#8212; \xC2\xAB"
           "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xC2\xBB</title>"
           "<description><![CDATA[<p>\xC3\x80 la carte: \xE2\x82\xAC"
           "5 &ndash; "
           "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB5\xD1\x89\xD1\x91</p>"
           "<p>Stra\xC3\x9F"
           "e, \xC3\x85ngstr\xC3\xB6m, \xC5\x81\xC3\xB3"
           "d\xC5\xBA"
           "</p>]]></description><pubDate>Sun, 13 Dec 2026 08:00:00 GMT</pubDate></item>\n"
           "</channel></rss>\n";
    packagePath = (folder / "news.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(
        packagePath, testing::NewsShowPackage(feed.string(), 0x5A2810, 0x100804)));
}

// Recorded like kNewsBoxFrames, from the feed above.
constexpr GoldenFrame kUtf8NewsBoxFrames[] = {
    // Holding.
    {100, 0x7B109BC7B5BF49A6ULL},
};

TEST(GoldenFrames, TheNewsBoxDrawsUtf8TextAsRecorded) {
    CheckNewsShowFrames(WriteUtf8NewsShow, "news-box-utf8", kUtf8NewsBoxFrames);
}

// The render command plays the same package twice with the same frames: nothing in the news
// depends on a thread's timing.
TEST(RenderCommand, ANewsShowRendersTheSameFramesOnEveryRun) {
    testing::TempFolder folder;
    std::string packagePath;
    WriteNewsShow(folder.Path(), packagePath);
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path log = folder.Path() / ("run" + std::to_string(run) + ".txt");
        const std::string command = std::string("\"") + SHOWSAVER_RENDER_PATH + "\" \"" +
                                    packagePath + "\" --ticks 30 --every 10 --out \"" +
                                    (folder.Path() / "frames").string() + "\" >\"" + log.string() +
                                    "\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            // Keep the hashes; the frame paths are the same folder both times anyway.
            if (const auto at = line.find("hash "); at != std::string::npos) {
                outputs[run] += line.substr(at, 21) + "\n";
            }
        }
    }
    EXPECT_EQ(outputs[0].size(), 3u * 22u);
    EXPECT_EQ(outputs[0], outputs[1]);
}

} // namespace
} // namespace showsaver
