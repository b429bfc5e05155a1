#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/package/show_document.h"
#include "golden_frames.h"
#include "hosts/headless/headless_player.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::DocumentSpec;

using testing::GoldenFrame;
using testing::KeyedDisc;
using testing::KeyedSprite;

// The golden show: a vertical blue-to-orange gradient and two keyed discs moving in straight
// lines towards each other, without a splash.
Bytes GradientAndTwoDiscsPackage() {
    DocumentSpec document;
    testing::SetGoldenGradient(document);
    document.sprites.push_back(KeyedSprite(KeyedDisc(24, 230, 40, 40), 100, 200, 200, 60));
    document.sprites.push_back(KeyedSprite(KeyedDisc(16, 40, 220, 90), 500, 260, -160, -100));
    return testing::GoldenPackage(document, "Golden Discs");
}

// One way of playing the golden show: 320 × 240 at a depth (or the 640 × 480 preview), seed 7.
struct GoldenRun {
    const char* name;
    int bitsPerPixel;
    bool preview;
    GoldenFrame frames[3];
};

// Regenerate with SHOWSAVER_REGENERATE_GOLDEN=1 (the test then prints the new table and is
// skipped), and only after looking at the frames a failing run writes.
constexpr GoldenRun kGradientAndTwoDiscs[] = {
    {"32-bit",
     32,
     false,
     {{4, 0xFDAB34E0C30690ADULL}, {8, 0xCA3DA258AC5A51B5ULL}, {12, 0xA27FBC8C0AE22715ULL}}},
    {"16-bit",
     16,
     false,
     {{4, 0x97DC31B0E8724D99ULL}, {8, 0x51A8D2A5DE424D65ULL}, {12, 0x886F2F567F9CA5E9ULL}}},
    // These frames show magenta fringes at the red disc's corners: on the 8-bit screen the
    // dithered sprite picture no longer matches its key colour there. They are recorded as
    // they are so that any change shows; mending the fringes means regenerating this row.
    {"8-bit",
     8,
     false,
     {{4, 0x324D852E7B90FC11ULL}, {8, 0x1773988C5862BFF6ULL}, {12, 0x1D2DEA45E5F3E450ULL}}},
    {"preview",
     32,
     true,
     {{4, 0xDA783347649C2D21ULL}, {8, 0x71037EB40B8B436DULL}, {12, 0xBB85C2A6F7ACE6FDULL}}},
};

TEST(GoldenFrames, TheGradientWithTwoKeyedDiscsShowsTheRecordedFramesAtEveryDepth) {
    testing::TempFolder folder;
    const std::string packagePath = (folder.Path() / "golden.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(packagePath, GradientAndTwoDiscsPackage()));
    fs::create_directory(folder.Path() / "scratch");
    const bool regenerate = testing::RegeneratingGoldenFrames();
    std::string table;

    for (const GoldenRun& run : kGradientAndTwoDiscs) {
        SCOPED_TRACE(run.name);
        headless::PlayerOptions options =
            testing::GoldenOptions(packagePath, folder.Slash() + "scratch/");
        options.bitsPerPixel = run.bitsPerPixel;
        options.preview = run.preview;
        table += testing::PlayGoldenRun(options, run.frames, "gradient-two-discs-", run.name);
    }
    if (regenerate) {
        std::printf("kGradientAndTwoDiscs:\n%s", table.c_str());
        GTEST_SKIP() << "golden hashes printed, not checked";
    }
}

TEST(RenderCommand, ABrokenPackageExitsNonZeroWithThePlayersMessage) {
    testing::TempFolder folder;
    const fs::path package = folder.Path() / "broken.pkg";
    ASSERT_TRUE(authoring::WriteBytesToFile(package.string(), AsBytes("not a package at all")));
    const fs::path errors = folder.Path() / "errors.txt";
    const std::string command = std::string("\"") + SHOWSAVER_RENDER_PATH + "\" \"" +
                                package.string() + "\" --ticks 2 --every 1 --out \"" +
                                (folder.Path() / "frames").string() + "\" >/dev/null 2>\"" +
                                errors.string() + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Unable to load Screen Saver extended data. Aborting."), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(folder.Path() / "frames" / "frame-0001.png"));
}

} // namespace
} // namespace showsaver
