#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/package/package_header.h"
#include "core/package/package_slot.h"
#include "core/package/show_document.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_session.h"
#include "golden_frames.h"
#include "hosts/headless/headless_player.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"
#include "support/tiny_pe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::DocumentSpec;
using authoring::SpriteSpec;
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

// A square RGBA PNG sprite picture: a disc of one colour, opaque in its inner half and fading to
// clear at its rim, so its edge blends with whatever lies behind it.
Bytes SoftDisc(int side, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    testing::PngPicture picture;
    picture.width = static_cast<std::uint32_t>(side);
    picture.height = static_cast<std::uint32_t>(side);
    picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const int centre2 = side - 1;
    const int rim = side * side;       // squared radius, in doubled coordinates
    const int inner = side * side / 4; // squared half radius
    for (int y = 0; y < side; ++y) {
        Bytes row;
        for (int x = 0; x < side; ++x) {
            const int dx = 2 * x - centre2;
            const int dy = 2 * y - centre2;
            const int distance2 = dx * dx + dy * dy;
            int alpha = 0;
            if (distance2 <= inner) {
                alpha = 255;
            } else if (distance2 < rim) {
                alpha = 255 * (rim - distance2) / (rim - inner);
            }
            row.push_back(red);
            row.push_back(green);
            row.push_back(blue);
            row.push_back(static_cast<std::uint8_t>(alpha));
        }
        picture.rows.push_back(row);
    }
    return testing::WritePng(picture);
}

// A 48 × 36 RGB PNG background tile: 12-pixel squares of two greens with a red first column and
// a yellow first row, so the seams of a tiled background are plain to see.
Bytes BackgroundTile() {
    testing::PngPicture picture;
    picture.width = 48;
    picture.height = 36;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < 36; ++y) {
        Bytes row;
        for (int x = 0; x < 48; ++x) {
            const bool light = (x / 12 + y / 12) % 2 == 0;
            std::uint8_t rgb[3] = {30, static_cast<std::uint8_t>(light ? 150 : 90), 60};
            if (x == 0) {
                rgb[0] = 220;
                rgb[1] = 30;
                rgb[2] = 30;
            } else if (y == 0) {
                rgb[0] = 230;
                rgb[1] = 220;
                rgb[2] = 40;
            }
            row.insert(row.end(), rgb, rgb + 3);
        }
        picture.rows.push_back(row);
    }
    return testing::WritePng(picture);
}

SpriteSpec AlphaSprite(Bytes picture, std::int32_t x, std::int32_t y, std::int32_t vx,
                       std::int32_t vy) {
    SpriteSpec sprite = KeyedSprite(std::move(picture), x, y, vx, vy);
    sprite.picturePath = "soft.png";
    sprite.transparent = 0; // the picture's own alpha decides
    return sprite;
}

// The picture show: the tile repeated over the screen, a soft yellow disc drawn with its own
// alpha, and a soft blue disc whose clear parts show a white matte, drawn at 60 % opacity.
Bytes PictureAlphaAndMattePackage() {
    DocumentSpec document;
    document.backgroundType = kBackgroundPicture;
    document.pictureFit = 2; // tiled
    document.backgroundPicturePath = "tile.png";
    document.backgroundPicture = BackgroundTile();
    document.sprites.push_back(AlphaSprite(SoftDisc(40, 250, 220, 40), 120, 140, 240, 120));
    SpriteSpec matte = AlphaSprite(SoftDisc(32, 40, 60, 220), 420, 300, -200, -80);
    matte.matte = 1;
    matte.matteColour = 0xFFFFFF;
    matte.opacity = 60;
    document.sprites.push_back(matte);
    return testing::GoldenPackage(document, "Golden Picture");
}

// Each sound of the collision show is a few bytes that name it, so the recorded sounds tell
// which one played.
const Bytes kCollisionSound(AsBytes("RIFF collision").begin(), AsBytes("RIFF collision").end());
const Bytes kEdgeSound(AsBytes("RIFF edge").begin(), AsBytes("RIFF edge").end());

SpriteSpec CollidingDisc(Bytes picture, std::int32_t x, std::int32_t y, std::int32_t vx,
                         std::int32_t vy) {
    SpriteSpec sprite = KeyedSprite(std::move(picture), x, y, vx, vy);
    sprite.collisionGroup = 1;
    sprite.collisionSoundPath = "hit.wav";
    sprite.collisionSound = kCollisionSound;
    sprite.hedgeSoundPath = "edge.wav";
    sprite.hedgeSound = kEdgeSound;
    sprite.vedgeSoundPath = "edge.wav";
    sprite.vedgeSound = kEdgeSound;
    return sprite;
}

// The collision show: on a solid dark background, three discs of one collision group bounce off
// the edges and off each other; two of them start on one row heading at each other, the third
// hops like a ball.
Bytes BouncingCollisionsPackage() {
    DocumentSpec document;
    document.backgroundType = kBackgroundSolid;
    document.solidColour = 0x302010;
    // Slow enough to meet: the collision's look-ahead of a tenth of a second takes discs that
    // close by more than their overlap in that time for discs already past each other.
    document.sprites.push_back(CollidingDisc(KeyedDisc(40, 230, 60, 60), 240, 200, 120, 10));
    document.sprites.push_back(CollidingDisc(KeyedDisc(32, 60, 200, 230), 400, 226, -100, -10));
    SpriteSpec hopper = CollidingDisc(KeyedDisc(24, 240, 240, 240), 320, 100, 160, 240);
    hopper.motion = 2; // hopping like a bouncing ball, 240 degrees of its hop a second
    document.sprites.push_back(hopper);
    return testing::GoldenPackage(document, "Golden Collisions");
}

// One way of playing a golden show: 320 × 240 at a depth (or the 640 × 480 preview), seed 7.
struct GoldenRun {
    const char* name;
    int bitsPerPixel;
    bool preview;
    GoldenFrame frames[3];
};

// Plays the show once per run and compares the screen's hash at each recorded tick; a frame that
// differs is written to golden-actual/ in the test's working folder. With
// SHOWSAVER_REGENERATE_GOLDEN set, nothing is compared: the new table is printed instead, and the
// frames are written to golden-actual/ for a look before the table is copied in. afterRun sees
// the host of each run once its ticks are done.
void CheckGoldenShow(const char* showName, const Bytes& package, std::span<const GoldenRun> runs,
                     const std::function<void(const headless::HeadlessHost&)>& afterRun = {}) {
    testing::TempFolder folder;
    const std::string packagePath = (folder.Path() / "golden.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(packagePath, package));
    fs::create_directory(folder.Path() / "scratch");
    const bool regenerate = testing::RegeneratingGoldenFrames();
    std::string table;

    for (const GoldenRun& run : runs) {
        SCOPED_TRACE(run.name);
        headless::PlayerOptions options =
            testing::GoldenOptions(packagePath, folder.Slash() + "scratch/");
        options.bitsPerPixel = run.bitsPerPixel;
        options.preview = run.preview;
        if (run.preview) {
            // A preview window of the show's own size shows it unscaled.
            options.width = kPreviewShowWidth;
            options.height = kPreviewShowHeight;
        }

        headless::HeadlessHost host;
        headless::HeadlessPlayer player(host, options);
        ASSERT_TRUE(player.Create());
        table +=
            std::string("    ") + run.name + ":" +
            testing::CheckGoldenFrames(player, run.frames, std::string(showName) + "-" + run.name) +
            "\n";
        player.Destroy();
        if (afterRun) {
            afterRun(host);
        }
    }
    if (regenerate) {
        std::printf("%s:\n%s", showName, table.c_str());
        GTEST_SKIP() << "golden hashes printed, not checked";
    }
}

// Regenerate with SHOWSAVER_REGENERATE_GOLDEN=1 (the test then prints the new table and is
// skipped), and only after looking at the frames it writes.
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
    CheckGoldenShow("gradient-two-discs", GradientAndTwoDiscsPackage(), kGradientAndTwoDiscs);
}

// The tile repeats from the bottom-left corner. On the 8-bit screen the mask is all or nothing
// (the alpha disc shows only its inner part, the matted disc a white square) and the opacity is
// ignored.
constexpr GoldenRun kPictureAlphaAndMatte[] = {
    {"32-bit",
     32,
     false,
     {{4, 0x3D11F84FDCA58790ULL}, {8, 0x48FC6DBE26508F73ULL}, {12, 0x8B8238A55CB7B52CULL}}},
    {"16-bit",
     16,
     false,
     {{4, 0xF286D2A02CF69626ULL}, {8, 0xF79376839E5CF792ULL}, {12, 0x313F553D188CCF30ULL}}},
    {"8-bit",
     8,
     false,
     {{4, 0x367BCED7D12C4A2FULL}, {8, 0x63C71760586FF516ULL}, {12, 0x2AF6352FB6A999FAULL}}},
};

TEST(GoldenFrames, TheTiledPictureWithAnAlphaDiscAndAMattedDiscShowsTheRecordedFrames) {
    CheckGoldenShow("picture-alpha-matte", PictureAlphaAndMattePackage(), kPictureAlphaAndMatte);
}

// The three discs meet within the first six ticks and part; the blue one, pushed down, bounces
// off the bottom edge, the white one hops off the right edge.
constexpr GoldenRun kBouncingCollisions[] = {
    {"32-bit",
     32,
     false,
     {{6, 0xCCACB2802B325205ULL}, {20, 0xF39A45CB8F3BB545ULL}, {40, 0x8E22FA165A777145ULL}}},
    {"16-bit",
     16,
     false,
     {{6, 0x39A93A0EF890DD4DULL}, {20, 0x935C3C9ADA2638EDULL}, {40, 0x5EFA6945226B5FFDULL}}},
    // The keyed discs show the same magenta fringes as in the gradient show's 8-bit frames.
    {"8-bit",
     8,
     false,
     {{6, 0xB6BA4323AB5DEC45ULL}, {20, 0x1A3DE1CC7A742D35ULL}, {40, 0xD5151EDD4CAA1DD3ULL}}},
};

TEST(GoldenFrames, DiscsOfOneGroupBounceOffTheEdgesAndEachOtherAsRecorded) {
    CheckGoldenShow(
        "bouncing-collisions", BouncingCollisionsPackage(), kBouncingCollisions,
        [](const headless::HeadlessHost& host) {
            // The recorded frames only mean something if the discs did meet.
            EXPECT_NE(
                std::count(host.playedSounds.begin(), host.playedSounds.end(), kCollisionSound), 0);
            EXPECT_NE(std::count(host.playedSounds.begin(), host.playedSounds.end(), kEdgeSound),
                      0);
        });
}

// A show with a fixed preview shows the author's still picture in the preview window from the
// window's first paint on, stretched by taking for each screen pixel the picture pixel whose
// centre lies nearest: a 3 × 2 picture in a 5 × 3 window takes the columns 0 0 1 2 2 and the rows
// 0 1 1 (picking by the pixels' left edges would give 0 0 1 1 2 and 0 0 1).
TEST(HeadlessPlayer, TheFixedPreviewShowsItsPictureStretchedToTheNearestPixels) {
    testing::PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.rows = {{10, 0, 0, 20, 0, 0, 30, 0, 0}, {40, 0, 0, 50, 0, 0, 60, 0, 0}};
    authoring::PackageContents contents;
    contents.saverName = "Still";
    contents.noSplash = 1;
    contents.useFixedPreview = 1;
    contents.previewPictureKind = static_cast<std::uint16_t>(PictureKind::Png);
    contents.SideFile(authoring::SideBlock::PreviewPicture) = testing::WritePng(picture);
    DocumentSpec document;
    testing::SetGoldenGradient(document);
    contents.document = authoring::WriteDocument(document);

    testing::TempFolder folder;
    const std::string packagePath = (folder.Path() / "still.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(packagePath, authoring::BuildPackage(contents)));
    fs::create_directory(folder.Path() / "scratch");
    headless::PlayerOptions options =
        testing::GoldenOptions(packagePath, folder.Slash() + "scratch/");
    options.width = 5;
    options.height = 3;
    options.preview = true;
    headless::HeadlessHost host;
    headless::HeadlessPlayer player(host, options);
    ASSERT_TRUE(player.Create());

    const int expected[3][5] = {{10, 10, 20, 30, 30}, {40, 40, 50, 60, 60}, {40, 40, 50, 60, 60}};
    const Bytes& pixels = player.Screen().Pixels();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Four bytes per pixel, blue first: the red byte carries the picture's pixel.
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * 5 + x) * 4 + 2], expected[y][x])
                << "at " << x << ", " << y;
        }
    }
    player.Destroy();
}

// The gradient-and-discs show played for ten ticks on the monitors (the first is the primary)
// with the user's multi-monitor switch as given; the screen it leaves, the whole desktop.
struct PlayedScreen {
    int width = 0;
    int height = 0;
    Bytes pixels;
    // Whether the pixel at (x, y) is other than black (the gradient has no black).
    [[nodiscard]] bool Lit(int x, int y) const {
        const std::uint8_t* pixel = &pixels[static_cast<std::size_t>(y * width + x) * 4];
        return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
    }
};

PlayedScreen PlayOnMonitors(const std::vector<Rect>& monitors, bool multiMonitor) {
    testing::TempFolder folder;
    const std::string packagePath = (folder.Path() / "discs.pkg").string();
    EXPECT_TRUE(authoring::WriteBytesToFile(packagePath, GradientAndTwoDiscsPackage()));
    fs::create_directory(folder.Path() / "scratch");
    headless::PlayerOptions options =
        testing::GoldenOptions(packagePath, folder.Slash() + "scratch/");
    options.monitors = monitors;
    headless::HeadlessHost host;
    EXPECT_TRUE(host.preferences.WriteString(platform::Hive::LocalMachine, SharedPreferencesKey(),
                                             "bMultiMonitorEnabled", multiMonitor ? "1" : "0"));
    headless::HeadlessPlayer player(host, options);
    PlayedScreen played;
    if (!player.Create()) {
        ADD_FAILURE() << "the player did not start";
        return played;
    }
    for (int tick = 0; tick < 10; ++tick) {
        player.Tick();
    }
    played.width = player.Screen().Width();
    played.height = player.Screen().Height();
    played.pixels = player.Screen().Pixels();
    player.Destroy();
    return played;
}

// On two monitors the show spans both, or with the user's multi-monitor switch off only the
// primary one, the other left black.
TEST(HeadlessPlayer, OnTwoMonitorsTheShowSpansBothOrOnlyThePrimary) {
    for (const bool multiMonitor : {false, true}) {
        SCOPED_TRACE(multiMonitor ? "multi-monitor on" : "multi-monitor off");
        const PlayedScreen screen =
            PlayOnMonitors({Rect{0, 0, 320, 240}, Rect{320, 0, 480, 240}}, multiMonitor);
        ASSERT_EQ(screen.width, 480);
        ASSERT_EQ(screen.height, 240);
        // Non-black pixels on each monitor.
        int primaryLit = 0;
        int secondLit = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (screen.Lit(x, y)) {
                    ++(x < 320 ? primaryLit : secondLit);
                }
            }
        }
        EXPECT_EQ(primaryLit, 320 * 240);
        EXPECT_EQ(secondLit, multiMonitor ? 160 * 240 : 0);
    }
}

// Monitors left of and above the primary, of other heights: the desktop the screen shows starts
// at the leftmost and topmost monitor edge. With the multi-monitor switch off the show covers
// the primary monitor wherever it lies and the others are black; with it on the show covers the
// whole desktop.
TEST(HeadlessPlayer, MonitorsLeftOfAndAboveThePrimaryKeepTheShowOnThePrimary) {
    // Primary 320 x 240 at the origin; a taller one to its left reaching above it; a short one
    // above it. The desktop runs from (-160, -100) to (320, 300): 480 x 400, and the primary
    // lies at (160, 100) to (480, 340) on the screen.
    const std::vector<Rect> monitors = {{0, 0, 320, 240}, {-160, -60, 0, 300}, {0, -100, 200, 0}};
    const Rect primaryOnScreen{160, 100, 480, 340};
    for (const bool multiMonitor : {false, true}) {
        SCOPED_TRACE(multiMonitor ? "multi-monitor on" : "multi-monitor off");
        const PlayedScreen screen = PlayOnMonitors(monitors, multiMonitor);
        ASSERT_EQ(screen.width, 480);
        ASSERT_EQ(screen.height, 400);
        int primaryLit = 0;
        int elsewhereLit = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (screen.Lit(x, y)) {
                    const bool onPrimary = x >= primaryOnScreen.left && x < primaryOnScreen.right &&
                                           y >= primaryOnScreen.top && y < primaryOnScreen.bottom;
                    ++(onPrimary ? primaryLit : elsewhereLit);
                }
            }
        }
        EXPECT_EQ(primaryLit, 320 * 240);
        // Spread over the desktop, the show's background covers all of it.
        EXPECT_EQ(elsewhereLit, multiMonitor ? 480 * 400 - 320 * 240 : 0);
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

// A command's exit status and everything it printed.
struct CommandResult {
    int status = 0;
    std::string output;
};

CommandResult RunCommand(const std::string& command, const fs::path& outputFile) {
    CommandResult result;
    result.status = std::system((command + " >\"" + outputFile.string() + "\" 2>&1").c_str());
    std::ifstream in(outputFile);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

// A tiny executable with its sections ending at 0x600 and the golden show appended at 0x1000,
// zeros between, as showsaver-pack writes a player.
Bytes PlayerWithGoldenShow() {
    const Bytes player = testing::WriteTinyPe(testing::TwoSectionPe());
    testing::TempFolder folder;
    const std::string path = (folder.Path() / "player.scr").string();
    const Bytes package = GradientAndTwoDiscsPackage();
    EXPECT_TRUE(authoring::WritePlayerWithPackage(player, 0x1000, package, path));
    return authoring::ReadFileBytes(path).value_or(Bytes{});
}

struct FileCommandCase {
    const char* name;
    std::function<Bytes()> file;
    const char* arguments; // after the file's path
    bool succeeds;
    const char* printed; // a text the command prints
};

const FileCommandCase kFileCommandCases[] = {
    // The package is found behind the player's sections and their zero padding.
    {"render a player", PlayerWithGoldenShow, "--ticks 1 --every 1", true, "tick 1"},
    {"inspect a player", PlayerWithGoldenShow, "", true, "at offset 4096"},
    // The right offset given by hand is taken as it is.
    {"render a player at a given offset", PlayerWithGoldenShow, "--ticks 1 --every 1 --offset 4096",
     true, "tick 1"},
    // A wrong offset given by hand is not searched from: the player's message says the package
    // can't be read.
    {"render a player at a wrong offset", PlayerWithGoldenShow, "--ticks 1 --every 1 --offset 0",
     false, "Unable to load Screen Saver extended data. Aborting."},
    // A bare package starts at 0 for both tools.
    {"render a bare package", GradientAndTwoDiscsPackage, "--ticks 1 --every 1", true, "tick 1"},
    {"inspect a bare package", GradientAndTwoDiscsPackage, "", true, "at offset 0"},
    // An executable whose section runs past the end of the file is refused with the reason.
    {"render a cut-off executable",
     [] {
         Bytes player = testing::WriteTinyPe(testing::TwoSectionPe());
         player.resize(0x500);
         return player;
     },
     "--ticks 1 --every 1", false, "a section of the executable ends past the end of the file"},
    {"inspect a cut-off executable",
     [] {
         Bytes player = testing::WriteTinyPe(testing::TwoSectionPe());
         player.resize(0x500);
         return player;
     },
     "", false, "a section of the executable ends past the end of the file"},
};

TEST(PackageCommands, FindThePackageInAPlayerFileOrTakeTheGivenOffset) {
    for (const FileCommandCase& c : kFileCommandCases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const fs::path file = folder.Path() / "input.scr";
        ASSERT_TRUE(authoring::WriteBytesToFile(file.string(), c.file()));
        const bool inspect = std::string(c.name).starts_with("inspect");
        const std::string command =
            inspect ? std::string("\"") + SHOWSAVER_PACK_PATH + "\" inspect \"" + file.string() +
                          "\" " + c.arguments
                    : std::string("\"") + SHOWSAVER_RENDER_PATH + "\" \"" + file.string() + "\" " +
                          c.arguments + " --out \"" + (folder.Path() / "frames").string() + "\"";
        const CommandResult result = RunCommand(command, folder.Path() / "output.txt");
        EXPECT_EQ(result.status == 0, c.succeeds) << result.output;
        EXPECT_NE(result.output.find(c.printed), std::string::npos) << result.output;
    }
}

// --quiet leaves out the line of each written frame but still writes the frames; every run ends
// with the summary and the speed line (ticks a second and the ratio to 20 a second).
TEST(RenderCommand, QuietLeavesOutTheFrameLinesAndEveryRunEndsWithTheSpeed) {
    testing::TempFolder folder;
    const fs::path package = folder.Path() / "discs.pkg";
    ASSERT_TRUE(authoring::WriteBytesToFile(package.string(), GradientAndTwoDiscsPackage()));
    const std::regex speed(
        R"(speed: [0-9]+ ticks a second, [0-9]+\.[0-9]{2}x real time \(20 ticks a second\)\n)");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        const fs::path frames = folder.Path() / (quiet ? "quiet" : "loud");
        const CommandResult result =
            RunCommand(std::string("\"") + SHOWSAVER_RENDER_PATH + "\" \"" + package.string() +
                           "\" --ticks 20 --every 10" + (quiet ? " --quiet" : "") + " --out \"" +
                           frames.string() + "\"",
                       folder.Path() / "output.txt");
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(fs::exists(frames / "frame-0010.png"));
        EXPECT_TRUE(fs::exists(frames / "frame-0020.png"));
        EXPECT_EQ(result.output.find("  tick 10  hash ") == std::string::npos, quiet)
            << result.output;
        EXPECT_NE(result.output.find("2 frames of 640x480 at 32 bits, 20 ticks"), std::string::npos)
            << result.output;
        EXPECT_TRUE(std::regex_search(result.output, speed)) << result.output;
    }
}

// The example show from examples/demo, built as scripts/demo builds it (its assets made beside a
// copy of its description), plays its 3-second splash and its first second at every depth.
TEST(RenderCommand, TheExampleShowPlaysAtEveryDepth) {
    testing::TempFolder folder;
    const fs::path example = fs::path(SHOWSAVER_SOURCE_DIR) / "examples" / "demo";
    fs::copy_file(example / "show.toml", folder.Path() / "show.toml");
    const fs::path output = folder.Path() / "output.txt";
    const CommandResult assets = RunCommand("\"" + (example / "make-assets").string() + "\" \"" +
                                                (folder.Path() / "assets").string() + "\"",
                                            output);
    ASSERT_EQ(assets.status, 0) << assets.output;
    const fs::path package = folder.Path() / "demo.pkg";
    const CommandResult built = RunCommand(std::string("\"") + SHOWSAVER_PACK_PATH + "\" build \"" +
                                               (folder.Path() / "show.toml").string() + "\" -o \"" +
                                               package.string() + "\"",
                                           output);
    ASSERT_EQ(built.status, 0) << built.output;

    for (const int depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        const fs::path frames = folder.Path() / ("frames-" + std::to_string(depth));
        const CommandResult rendered = RunCommand(
            std::string("\"") + SHOWSAVER_RENDER_PATH + "\" \"" + package.string() + "\" --depth " +
                std::to_string(depth) + " --ticks 80 --every 80 --out \"" + frames.string() + "\"",
            output);
        EXPECT_EQ(rendered.status, 0) << rendered.output;
        EXPECT_TRUE(fs::exists(frames / "frame-0080.png")) << rendered.output;
        EXPECT_NE(rendered.output.find("1 frames of 640x480 at " + std::to_string(depth) + " bits"),
                  std::string::npos)
            << rendered.output;
    }
}

// A bare player as the build leaves it: a tiny executable, then its package slot saying 0x1000,
// padded with zeros to that size.
Bytes PlayerWithSlot() {
    Bytes player = testing::WriteTinyPe(testing::TwoSectionPe());
    player.insert(player.end(), kPackageSlotMarker.begin(), kPackageSlotMarker.end());
    for (int shift = 0; shift < 64; shift += 8) {
        player.push_back(static_cast<std::uint8_t>(std::uint64_t{0x1000} >> shift));
    }
    player.resize(0x1000, 0);
    return player;
}

struct MusicLibraryCase {
    const char* name;
    const char* musicFile;
    bool withPlayer;
    // "--music-library" with this file name, or none when empty.
    const char* libraryOption;
    // Whether a library file sits beside the player.
    bool libraryBesidePlayer;
    bool succeeds;
    const char* printed;
};

const MusicLibraryCase kMusicLibraryCases[] = {
    // Module music onto a player carries the library given (7 bytes).
    {"module music with a given library", "tune.mod", true, "given.dll", false, true,
     "inflates to 7 bytes"},
    // Without the option the library beside the player (11 bytes) is taken; S3M and XM are
    // module music too.
    {"S3M music with the library beside the player", "tune.s3m", true, "", true, true,
     "inflates to 11 bytes"},
    {"XM music with the library beside the player", "tune.XM", true, "", true, true,
     "inflates to 11 bytes"},
    // Other music plays through the media player control and needs no library.
    {"WAV music", "tune.wav", true, "given.dll", false, true, "music library    absent"},
    // A bare package is not tied to a player, so it carries no library.
    {"a bare package", "tune.mod", false, "", false, true, "music library    absent"},
    // Module music with no library to carry would be silent: refused with the reason.
    {"module music with a missing library", "tune.mod", true, "missing.dll", false, false,
     "can't be read; give it with --music-library"},
};

TEST(PackageCommands, BuildOntoAPlayerCarriesTheModuleLibraryOnlyForModuleMusic) {
    for (const MusicLibraryCase& c : kMusicLibraryCases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const fs::path output = folder.Path() / "output.txt";
        ASSERT_TRUE(authoring::WriteBytesToFile((folder.Path() / c.musicFile).string(),
                                                Bytes{'m', 'u', 's', 'i', 'c'}));
        ASSERT_TRUE(authoring::WriteBytesToFile((folder.Path() / "given.dll").string(),
                                                Bytes{'L', 'I', 'B', 'R', 'A', 'R', 'Y'}));
        fs::create_directory(folder.Path() / "player");
        const fs::path player = folder.Path() / "player" / "showsaver.scr";
        ASSERT_TRUE(authoring::WriteBytesToFile(player.string(), PlayerWithSlot()));
        if (c.libraryBesidePlayer) {
            ASSERT_TRUE(authoring::WriteBytesToFile(
                (folder.Path() / "player" / "qvmmp.dll").string(),
                Bytes{'B', 'E', 'S', 'I', 'D', 'E', ' ', 'L', 'I', 'B', 'S'}));
        }
        std::ofstream(folder.Path() / "show.toml")
            << "[saver]\nname = \"Music\"\nno_splash = true\n\n[document.music]\nfile = \""
            << c.musicFile << "\"\nloop = true\n";
        const fs::path built = folder.Path() / "built.scr";
        std::string command = std::string("\"") + SHOWSAVER_PACK_PATH + "\" build \"" +
                              (folder.Path() / "show.toml").string() + "\" -o \"" + built.string() +
                              "\"";
        if (c.withPlayer) {
            command += " --player \"" + player.string() + "\"";
        }
        if (*c.libraryOption != '\0') {
            command += " --music-library \"" + (folder.Path() / c.libraryOption).string() + "\"";
        }
        const CommandResult result = RunCommand(command, output);
        EXPECT_EQ(result.status == 0, c.succeeds) << result.output;
        if (!c.succeeds) {
            EXPECT_NE(result.output.find(c.printed), std::string::npos) << result.output;
            continue;
        }
        const CommandResult inspected =
            RunCommand(std::string("\"") + SHOWSAVER_PACK_PATH + "\" inspect \"" + built.string() +
                           "\" --offset " + (c.withPlayer ? "4096" : "0"),
                       output);
        EXPECT_EQ(inspected.status, 0) << inspected.output;
        EXPECT_NE(inspected.output.find(c.printed), std::string::npos) << inspected.output;
    }
}

// ---------------------------------------------------------------- taking packages apart

std::string Pack(const std::string& arguments) {
    return std::string("\"") + SHOWSAVER_PACK_PATH + "\" " + arguments;
}

std::string InQuotes(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Takes file apart into folder/show, builds the description again into folder/rebuilt.pkg and
// returns that package (empty when a step failed, with the step's output in a failure).
Bytes UnpackAndBuildAgain(const fs::path& file, const fs::path& folder, std::string& printed,
                          const std::string& options = "") {
    const fs::path output = folder / "output.txt";
    const CommandResult unpacked = RunCommand(
        Pack("unpack " + InQuotes(file) + " -o " + InQuotes(folder / "show") + " " + options),
        output);
    printed = unpacked.output;
    EXPECT_EQ(unpacked.status, 0) << unpacked.output;
    const CommandResult built = RunCommand(Pack("build " + InQuotes(folder / "show" / "show.toml") +
                                                " -o " + InQuotes(folder / "rebuilt.pkg")),
                                           output);
    EXPECT_EQ(built.status, 0) << built.output;
    return authoring::ReadFileBytes((folder / "rebuilt.pkg").string()).value_or(Bytes{});
}

// A package made in the test, written to at/in.pkg.
fs::path WrittenPackage(const fs::path& at, const Bytes& package) {
    EXPECT_TRUE(authoring::WriteBytesToFile((at / "in.pkg").string(), package));
    return at / "in.pkg";
}

// Builds the example show as scripts/demo does into folder/demo.pkg.
void BuildExampleShow(const fs::path& folder) {
    const fs::path example = fs::path(SHOWSAVER_SOURCE_DIR) / "examples" / "demo";
    fs::copy_file(example / "show.toml", folder / "show.toml");
    const fs::path output = folder / "output.txt";
    const CommandResult assets =
        RunCommand(InQuotes(example / "make-assets") + " " + InQuotes(folder / "assets"), output);
    ASSERT_EQ(assets.status, 0) << assets.output;
    const CommandResult built = RunCommand(
        Pack("build " + InQuotes(folder / "show.toml") + " -o " + InQuotes(folder / "demo.pkg")),
        output);
    ASSERT_EQ(built.status, 0) << built.output;
}

// A description that uses every key the package and the document have, with names that would
// point outside the folder if they were used as paths.
constexpr const char* kEveryKeyShow = R"([saver]
name = "Every Key"
company = "Example Studio"
notice = "(c) Example|kept"
web_link = "https://example.org|;odd"
description = "one line\nanother\rlast"
description_as_written = true
splash_seconds = 2
no_splash = true
fixed_preview = true
reserved = 7
music_library = "lib.dll"
dialog_picture = "card.bin"
dialog_picture_kind = 3
preview_picture_kind = 2

[saver.optional_block]
marker = [1, 2]
values = [3, 4]
texts = ["a", "", "c", "d"]

[document]
version = 350
tag = [65, 66, 67, 68, 69]
saved_folder = "C:\\Shows"
design_size = [800, 600]
unused_setting = 2
unused_texts = ["t1", "", "t3", ""]
unused_words = [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]
reserved_words = [1, 2, 3, 4, 5]

[document.background]
type = "picture"
picture = "sky.png"
picture_name = "../../sky.png"

[document.intro]
url = "www.example.org/intro.swf"
first = true
center = [100, 200]
scale = [50, 60]
custom_placement = false
relative_to_screen = true

[document.music]
file = "tune.mod"
file_name = "C:\\music\\tune.mod"
loop = false

[[sprite]]
name = "still"
kind = "still"
picture = "sky.png"
picture_name = "..\\..\\still.png"
picture_size = 12345
photographic = 1
reserved_words = [10, 11, 12]
collision_sound = "hit.wav"
collision_sound_name = "/etc/hit.wav"

[[sprite]]
name = "phased"
kind = "phased"
picture = "sky.png"
phases = 2
phase_durations = [10, 20]

[[slide]]
texts = ["one", "two", "seven", "sixteen"]
values = [3, 4, 5, 6, 100000, 11, 12, 13, 15]
reserved_words = [8, 14]
block1 = "hit.wav"
)";

// Every package the build makes comes back byte for byte: unpacked, its description builds the
// same bytes again.
TEST(PackageCommands, UnpackGivesBackEveryPackageTheBuildMakesByteForByte) {
    testing::TempFolder folder;
    // The golden shows, the example show, the example on a player with the module library it
    // carries, and a show that uses every key.
    const std::pair<const char*, std::function<fs::path(const fs::path&)>> cases[] = {
        {"gradient and two discs",
         [](const fs::path& at) { return WrittenPackage(at, GradientAndTwoDiscsPackage()); }},
        {"picture, alpha and matte",
         [](const fs::path& at) { return WrittenPackage(at, PictureAlphaAndMattePackage()); }},
        {"bouncing collisions",
         [](const fs::path& at) { return WrittenPackage(at, BouncingCollisionsPackage()); }},
        {"the example show",
         [](const fs::path& at) {
             BuildExampleShow(at);
             return at / "demo.pkg";
         }},
        {"the example show on a player",
         [](const fs::path& at) {
             BuildExampleShow(at);
             EXPECT_TRUE(
                 authoring::WriteBytesToFile((at / "player.scr").string(), PlayerWithSlot()));
             EXPECT_TRUE(authoring::WriteBytesToFile((at / "lib.dll").string(), AsBytes("LIB")));
             EXPECT_EQ(std::system(Pack("build " + InQuotes(at / "show.toml") + " -o " +
                                        InQuotes(at / "demo.scr") + " --player " +
                                        InQuotes(at / "player.scr") + " --music-library " +
                                        InQuotes(at / "lib.dll") + " >/dev/null")
                                       .c_str()),
                       0);
             return at / "demo.scr";
         }},
        {"every key",
         [](const fs::path& at) {
             for (const char* name : {"lib.dll", "card.bin", "sky.png", "tune.mod", "hit.wav"}) {
                 EXPECT_TRUE(authoring::WriteBytesToFile((at / name).string(),
                                                         AsBytes(std::string("bytes of ") + name)));
             }
             std::ofstream(at / "every.toml") << kEveryKeyShow;
             EXPECT_EQ(std::system(Pack("build " + InQuotes(at / "every.toml") + " -o " +
                                        InQuotes(at / "in.pkg"))
                                       .c_str()),
                       0);
             return at / "in.pkg";
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path at = folder.Path() / name;
        fs::create_directories(at / "deep" / "er");
        const fs::path file = make(at);
        Bytes original = authoring::ReadFileBytes(file.string()).value_or(Bytes{});
        // The tiny player's package slot stands behind its sections, where the package would be
        // looked for, so its place is given.
        const bool player = file.extension() == ".scr";
        if (player && original.size() > 0x1000) {
            original.erase(original.begin(), original.begin() + 0x1000);
        }
        ASSERT_FALSE(original.empty());
        std::string printed;
        // Unpacked two folders down, so that a name climbing out would land in at/.
        const Bytes rebuilt =
            UnpackAndBuildAgain(file, at / "deep" / "er", printed, player ? "--offset 4096" : "");
        EXPECT_TRUE(rebuilt == original)
            << "rebuilt " << rebuilt.size() << " bytes of " << original.size();
        EXPECT_NE(printed.find("byte for byte"), std::string::npos) << printed;
    }
    // The names of the every-key show became plain names inside assets/, and nothing was written
    // where they point.
    const fs::path every = folder.Path() / "every key";
    for (const char* name : {"sky.png", "still.png", "tune.mod", "hit.wav"}) {
        EXPECT_TRUE(fs::exists(every / "deep" / "er" / "show" / "assets" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(every / "still.png"));
    EXPECT_FALSE(fs::exists(every / "deep" / "sky.png"));
    EXPECT_FALSE(fs::exists(fs::path("/etc/hit.wav")));
}

// A package written with the other forms a document may take plays the same once it has gone
// through unpack and build, and inspect tells the same about it.
TEST(PackageCommands, UnpackedForeignPackagesPlayTheSame) {
    struct Form {
        const char* name;
        authoring::DocumentForm document;
        bool optionalBlock;
    };
    const Form forms[] = {
        {"UTF-16 strings", {authoring::LengthForm::Shortest, true}, false},
        {"word-length strings and the optional block", {authoring::LengthForm::Word, false}, true},
        {"dword-length UTF-16 strings", {authoring::LengthForm::Dword, true}, true},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        testing::TempFolder folder;
        // Sprites of the three classes in another order than the build writes them, and a slide.
        DocumentSpec document;
        testing::SetGoldenGradient(document);
        SpriteSpec still = KeyedSprite(KeyedDisc(20, 240, 240, 40), 300, 100, 0, 0);
        still.className = "CSprite";
        SpriteSpec phased = KeyedSprite(KeyedDisc(16, 40, 220, 90), 500, 260, 0, 0);
        phased.className = "CPhasedSprite";
        document.sprites = {still, KeyedSprite(KeyedDisc(24, 230, 40, 40), 100, 200, 200, 60),
                            phased};
        document.slides.emplace_back().text1 = "slide";
        authoring::PackageContents contents;
        contents.saverName = "Foreign";
        contents.noSplash = 1;
        if (form.optionalBlock) {
            contents.optionalBlock =
                authoring::OptionalHeaderBlock{{5, 6}, 7, 8, {"a", "b", "", "d"}};
        }
        contents.document = authoring::WriteDocument(document, form.document);
        const fs::path original = folder.Path() / "foreign.pkg";
        ASSERT_TRUE(
            authoring::WriteBytesToFile(original.string(), authoring::BuildPackage(contents)));

        std::string printed;
        const Bytes rebuilt = UnpackAndBuildAgain(original, folder.Path(), printed);
        EXPECT_NE(printed.find("plays the same"), std::string::npos) << printed;
        const fs::path output = folder.Path() / "output.txt";
        std::string frames[2];
        std::string facts[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path package = i == 0 ? original : folder.Path() / "rebuilt.pkg";
            const CommandResult rendered = RunCommand(
                std::string("\"") + SHOWSAVER_RENDER_PATH + "\" " + InQuotes(package) +
                    " --ticks 30 --every 10 --seed 5 --out " + InQuotes(folder.Path() / "frames"),
                output);
            EXPECT_EQ(rendered.status, 0) << rendered.output;
            // The hashes of the frames, without the file names.
            for (std::size_t at = rendered.output.find("hash "); at != std::string::npos;
                 at = rendered.output.find("hash ", at + 1)) {
                frames[i] += rendered.output.substr(at, 21) + "\n";
            }
            const CommandResult inspected =
                RunCommand(Pack("inspect " + InQuotes(package)), output);
            EXPECT_EQ(inspected.status, 0) << inspected.output;
            // Everything but where the document starts and how long the compressed header is.
            std::istringstream lines(inspected.output);
            for (std::string line; std::getline(lines, line);) {
                if (!line.starts_with("package ") && !line.starts_with("header: ") &&
                    !line.starts_with("document: ")) {
                    facts[i] += line + "\n";
                }
            }
        }
        EXPECT_EQ(frames[0], frames[1]);
        EXPECT_EQ(frames[0].size(), 3u * 22u) << frames[0];
        EXPECT_EQ(facts[0], facts[1]);
    }
}

// A package whose bytes are not exactly what a description says builds, and which the
// description can't hold, is refused with what it holds named; nothing is written then, and a
// folder with files in it is written into only with --force. Texts in a code page and any
// four-digit document version are held, and build back byte for byte.
TEST(PackageCommands, UnpackRefusesWhatNoDescriptionHoldsAndKeepsToItsFolder) {
    const auto packageWith =
        [](const std::function<void(authoring::PackageContents&, DocumentSpec&)>& change) {
            authoring::PackageContents contents;
            contents.saverName = "Refused";
            DocumentSpec document;
            document.sprites.push_back(KeyedSprite(KeyedDisc(8, 1, 2, 3), 0, 0, 0, 0));
            change(contents, document);
            contents.document = authoring::WriteDocument(document);
            return authoring::BuildPackage(contents);
        };
    struct Case {
        const char* name;
        Bytes package;
        const char* options;
        bool folderHasAFile;
        bool succeeds;
        const char* printed;
        const char* described = nullptr; // a line show.toml holds
    };
    Bytes trailing = packageWith([](auto&, auto&) {});
    trailing.push_back(0);
    const Case cases[] = {
        {"a notice in windows-1252, the code page taken when none is named",
         packageWith([](auto& p, auto&) { p.ownerNotice = "Caf\xE9 \x80"; }), "", false, true,
         "byte for byte", "notice = \"Caf\xC3\xA9 \xE2\x82\xAC\""},
        {"a sprite name in the code page named",
         packageWith([](auto&, auto& d) { d.sprites[0].label1 = "\xCC\xE8\xF0"; }),
         "--text-encoding windows-1251", false, true, "byte for byte",
         "text_encoding = \"windows-1251\""},
        {"a byte windows-1252 does not define",
         packageWith([](auto&, auto& d) { d.sprites[0].label2 = "\x81"; }), "", false, false,
         "sprite[0].note is not windows-1252 text"},
        {"a code page that does not keep ASCII",
         packageWith([](auto& p, auto&) { p.ownerNotice = "Caf\xE9"; }), "--text-encoding UTF-16",
         false, false, "keeps ASCII"},
        {"a sprite whose picture is not carried", packageWith([](auto&, auto& d) {
             d.sprites[0].picture.clear();
             d.sprites[0].picturePath = "C:\\pics\\ball.png";
         }),
         "", false, false, "sprite[0].picture"},
        {"a document version between the layouts",
         packageWith([](auto&, auto& d) { d.version = 355; }), "", false, true, "byte for byte",
         "version = 355"},
        {"a document version that is not four digits",
         packageWith([](auto&, auto& d) { d.version = -1; }), "", false, false, "document.version"},
        {"a colour with bits above its 24",
         packageWith([](auto&, auto& d) { d.solidColour = 0x01000000; }), "", false, false,
         "document.background.solid_colour"},
        {"bytes after the document", trailing, "", false, false, "1 bytes after the end"},
        {"no package at all", Bytes(16, 0xEE), "", false, false, "header"},
        {"a folder with a file in it", packageWith([](auto&, auto&) {}), "", true, false,
         "--force"},
        {"the same with --force", packageWith([](auto&, auto&) {}), "--force", true, true,
         "byte for byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const fs::path file = folder.Path() / "in.pkg";
        ASSERT_TRUE(authoring::WriteBytesToFile(file.string(), c.package));
        const fs::path target = folder.Path() / "show";
        if (c.folderHasAFile) {
            fs::create_directory(target);
            std::ofstream(target / "notes.txt") << "mine";
        }
        const CommandResult result = RunCommand(
            Pack("unpack " + InQuotes(file) + " -o " + InQuotes(target) + " " + c.options),
            folder.Path() / "output.txt");
        EXPECT_EQ(result.status == 0, c.succeeds) << result.output;
        EXPECT_NE(result.output.find(c.printed), std::string::npos) << result.output;
        EXPECT_EQ(fs::exists(target / "show.toml"), c.succeeds);
        if (c.described != nullptr) {
            std::ifstream in(target / "show.toml");
            const std::string toml((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            EXPECT_NE(toml.find(c.described), std::string::npos) << toml;
        }
        if (c.folderHasAFile) {
            EXPECT_TRUE(fs::exists(target / "notes.txt"));
        } else if (!c.succeeds) {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

// ---------------------------------------------------------------- animations

// Runs a command and returns what it printed on its standard output alone.
std::string Printed(const std::string& command, const fs::path& folder) {
    const fs::path file = folder / "printed.txt";
    EXPECT_EQ(std::system((command + " >\"" + file.string() + "\" 2>/dev/null").c_str()), 0)
        << command;
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frames written as an animation decode, with ImageMagick (an animated PNG through its
// ffmpeg delegate), into the frames written as PNG files: as many, each shown K × 50 ms, the
// first and the last of the same pixels. The show keeps to colours a GIF's palette holds
// exactly (black, full red, full cyan), so the GIF's frames are exact too.
TEST(RenderCommand, AnimationsDecodeIntoTheWrittenFrames) {
    testing::TempFolder folder;
    DocumentSpec document;
    document.backgroundType = kBackgroundSolid;
    document.solidColour = 0;
    document.sprites.push_back(KeyedSprite(KeyedDisc(24, 255, 0, 0), 100, 200, 200, 60));
    document.sprites.push_back(KeyedSprite(KeyedDisc(16, 0, 255, 255), 500, 260, -160, -100));
    const fs::path package = folder.Path() / "show.pkg";
    ASSERT_TRUE(authoring::WriteBytesToFile(package.string(),
                                            testing::GoldenPackage(document, "Animated")));
    struct Case {
        const char* file;
        const char* decoder; // ImageMagick's name for the format, where it needs one
        const char* options;
        const char* sizes; // each frame's canvas size
        int frames;
    };
    const Case cases[] = {
        {"show.png", "apng:", "--every 10", "320 240", 4},
        {"show.gif", "", "--every 10", "320 240", 4},
        // A quarter of the screen: each side halved.
        {"half.gif", "", "--every 10 --scale 50", "160 120", 4},
        // Every frame a tick apart: 50 ms each.
        {"ticks.png", "apng:", "--every 1", "320 240", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path frames = folder.Path() / (std::string(c.file) + "-frames");
        const fs::path animation = folder.Path() / c.file;
        const CommandResult rendered =
            RunCommand(std::string("\"") + SHOWSAVER_RENDER_PATH + "\" " + InQuotes(package) +
                           " --size 320x240 --ticks 40 " + c.options + " --out " +
                           InQuotes(frames) + " --animation " + InQuotes(animation),
                       folder.Path() / "output.txt");
        ASSERT_EQ(rendered.status, 0) << rendered.output;
        const std::string decoded = std::string(c.decoder) + animation.string();

        // The frame count and each frame's canvas, and its delay: a GIF's in hundredths of a
        // second through ImageMagick, an animated PNG's in seconds through ffprobe (ImageMagick
        // reads no delays from it).
        const std::string canvases =
            Printed("identify -format \"%W %H\\n\" \"" + decoded + "\"", folder.Path());
        std::string expected;
        for (int i = 0; i < c.frames; ++i) {
            expected += std::string(c.sizes) + "\n";
        }
        EXPECT_EQ(canvases, expected);
        const bool gif = fs::path(c.file).extension() == ".gif";
        const int every = c.frames == 4 ? 10 : 1;
        const std::string delays =
            gif ? Printed("identify -format \"%T\\n\" \"" + decoded + "\"", folder.Path())
                : Printed("ffprobe -v error -show_entries frame=pkt_duration_time -of csv=p=0 \"" +
                              animation.string() + "\"",
                          folder.Path());
        std::string expectedDelays;
        for (int i = 0; i < c.frames; ++i) {
            // 10 ticks of 50 ms: 50 hundredths, 0.5 s; 1 tick: 5 hundredths, 0.05 s.
            expectedDelays += gif ? std::to_string(every * 5) + "\n"
                                  : (every == 10 ? "0.500000\n" : "0.050000\n");
        }
        EXPECT_EQ(delays, expectedDelays);

        if (std::string(c.options).find("--scale") != std::string::npos) {
            continue;
        }
        // The first and the last frame, whole (later frames carry only what changed), against
        // the PNG frames written beside them: no pixel differs.
        const fs::path coalesced = folder.Path() / (std::string(c.file) + "-decoded");
        fs::create_directory(coalesced);
        ASSERT_EQ(std::system(("convert \"" + decoded + "\" -coalesce \"" +
                               (coalesced / "frame-%d.png").string() + "\"")
                                  .c_str()),
                  0);
        const std::pair<int, int> checks[] = {{0, every}, {c.frames - 1, 40}};
        for (const auto& [index, tick] : checks) {
            SCOPED_TRACE(tick);
            char written[32];
            std::snprintf(written, sizeof written, "frame-%04d.png", tick);
            const std::string differing =
                RunCommand("compare -metric AE \"" +
                               (coalesced / ("frame-" + std::to_string(index) + ".png")).string() +
                               "\" \"" + (frames / written).string() + "\" null:",
                           folder.Path() / "compare.txt")
                    .output;
            EXPECT_EQ(differing, "0");
        }
    }

    // A name that says neither format is refused before anything is played.
    const CommandResult refused =
        RunCommand(std::string("\"") + SHOWSAVER_RENDER_PATH + "\" " + InQuotes(package) +
                       " --animation " + InQuotes(folder.Path() / "show.mng"),
                   folder.Path() / "output.txt");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find(".png or .gif"), std::string::npos) << refused.output;
}

} // namespace
} // namespace showsaver
