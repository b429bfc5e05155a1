#include "authoring/document_writer.h"
#include "authoring/flic_writer.h"
#include "authoring/package_writer.h"
#include "core/package/show_document.h"
#include "golden_frames.h"
#include "hosts/headless/headless_player.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::DocumentSpec;
using authoring::FlicPixels;
using testing::GoldenFrame;

constexpr int kClipWidth = 32;
constexpr int kClipHeight = 24;

// Four frames of a 32 × 24 animation: a white bar that steps right by 8 pixels per frame over a
// dark blue field inside a yellow border, so the frames, the ring frame and the clip's placement
// are all visible.
[[nodiscard]] Bytes BarAnimation() {
    std::vector<FlicPixels> frames;
    for (int k = 0; k < 4; ++k) {
        FlicPixels pixels;
        for (int y = 0; y < kClipHeight; ++y) {
            for (int x = 0; x < kClipWidth; ++x) {
                const bool border = x == 0 || y == 0 || x == kClipWidth - 1 || y == kClipHeight - 1;
                const bool bar = x >= 8 * k && x < 8 * k + 8 && y >= 4 && y < kClipHeight - 4;
                pixels.push_back(border ? 2 : bar ? 1 : 0);
            }
        }
        frames.push_back(pixels);
    }
    return authoring::MakeFlicAnimation(kClipWidth, kClipHeight, true,
                                        {{20, 20, 120}, {250, 250, 250}, {250, 200, 0}}, frames);
}

// The show: the gradient of the other golden show, one keyed disc crossing the screen behind the
// clip's window, and the animation embedded as the intro clip, twice its natural size around the
// screen's centre (128, 96 to 192, 144 on a 320 × 240 screen).
[[nodiscard]] Bytes ClipShowPackage(bool clipFirst) {
    DocumentSpec document;
    testing::SetGoldenGradient(document);
    document.sprites.push_back(
        testing::KeyedSprite(testing::KeyedDisc(24, 230, 40, 40), 60, 220, 240, 0));
    document.introMediaPath = "C:\\Shows\\bar.flc";
    document.introMedia = BarAnimation();
    document.introCenterX = 320;
    document.introCenterY = 240;
    document.introScaleX = 200;
    document.introScaleY = 200;
    document.introCustomPlacement = 1;
    document.introFirst = clipFirst ? 1 : 0;
    return testing::GoldenPackage(document, "Golden Clip");
}

struct ClipRun {
    const char* name;
    bool clipFirst;
    GoldenFrame frames[6];
};

// The clip window opens at tick 4 showing frame 0; its 40 ms timer then advances a frame every
// 80 ms: frame 1 at tick 5, 2 at 7, 3 at 8 and the ring frame (frame 0's picture) at 10.
// Clip-first: tick 3 is the background alone, the sprites wait; the finished clip stays 16 ticks
// (800 ms), goes at tick 27, and the disc starts from its first position. Looping: the disc
// moves from the start and passes behind the clip window, and frame 1 follows the ring frame.
// Regenerate with SHOWSAVER_REGENERATE_GOLDEN=1 only after looking at the frames.
constexpr ClipRun kClipRuns[] = {
    // Ticks 4, 10 and 26 show the same frame: frame 0, the ring frame and the finished clip.
    {"clip-first",
     true,
     {{3, 0x149D8715934D3525ULL},
      {4, 0x91433F01ACCD2EA5ULL},
      {7, 0x4DD5886EA57052A5ULL},
      {10, 0x91433F01ACCD2EA5ULL},
      {26, 0x91433F01ACCD2EA5ULL},
      {30, 0xCDD1C8F7C5242825ULL}}},
    // At tick 10 the disc is wholly behind the window, so the screen equals clip-first's tick 4.
    {"looping",
     false,
     {{4, 0xBDE44F6BFEDD9B05ULL},
      {8, 0x1B0157A0CC85543DULL},
      {10, 0x91433F01ACCD2EA5ULL},
      {11, 0xE22F21C36A5052A5ULL},
      {13, 0x0BBEBD3AFA2BB3C4ULL},
      {16, 0x925A6A6B2E009085ULL}}},
};

TEST(GoldenFrames, AnFlcIntroPlaysOverTheStageFirstOrLooping) {
    testing::TempFolder folder;
    fs::create_directory(folder.Path() / "scratch");
    std::string table;
    for (const ClipRun& run : kClipRuns) {
        SCOPED_TRACE(run.name);
        const std::string packagePath = (folder.Path() / (std::string(run.name) + ".pkg")).string();
        ASSERT_TRUE(authoring::WriteBytesToFile(packagePath, ClipShowPackage(run.clipFirst)));
        table +=
            testing::PlayGoldenRun(testing::GoldenOptions(packagePath, folder.Slash() + "scratch/"),
                                   run.frames, "flc-intro-", run.name);
    }
    if (testing::RegeneratingGoldenFrames()) {
        std::printf("kClipRuns:\n%s", table.c_str());
        GTEST_SKIP() << "golden hashes printed, not checked";
    }
}

} // namespace
} // namespace showsaver
