#pragma once

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/package/show_document.h"
#include "hosts/headless/headless_player.h"
#include "support/picture_writers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <span>
#include <string>

// What the golden-frame tests share: the keyed disc sprite and the check of recorded frames.
namespace showsaver::testing {

// A square PNG sprite picture: a disc of one colour on the magenta key colour, so only the
// disc is drawn.
inline Bytes KeyedDisc(int side, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    PngPicture picture;
    picture.width = static_cast<std::uint32_t>(side);
    picture.height = static_cast<std::uint32_t>(side);
    picture.colorType = PNG_COLOR_TYPE_RGB;
    const int centre2 = side - 1; // twice the centre, so odd and even sides stay symmetric
    for (int y = 0; y < side; ++y) {
        Bytes row;
        for (int x = 0; x < side; ++x) {
            const int dx = 2 * x - centre2;
            const int dy = 2 * y - centre2;
            const bool inside = dx * dx + dy * dy <= side * side;
            row.push_back(inside ? red : 255);
            row.push_back(inside ? green : 0);
            row.push_back(inside ? blue : 255);
        }
        picture.rows.push_back(row);
    }
    return WritePng(picture);
}

inline authoring::SpriteSpec KeyedSprite(Bytes picture, std::int32_t x, std::int32_t y,
                                         std::int32_t vx, std::int32_t vy) {
    authoring::SpriteSpec sprite;
    sprite.picturePath = "disc.png";
    sprite.picture = std::move(picture);
    sprite.keyRed = 255;
    sprite.keyGreen = 0;
    sprite.keyBlue = 255;
    sprite.transparent = 1;
    sprite.x = x;
    sprite.y = y;
    sprite.vx = vx;
    sprite.vy = vy;
    sprite.motion = 1;   // linear
    sprite.edgeMode = 2; // bounce
    return sprite;
}

// The golden shows' background: a vertical blue-to-orange gradient.
inline void SetGoldenGradient(authoring::DocumentSpec& document) {
    document.backgroundType = kBackgroundGradient;
    document.gradientColour1 = 0x602010; // 0x00BBGGRR
    document.gradientColour2 = 0x1080F0;
}

// The package of a golden show: the document without a splash.
inline Bytes GoldenPackage(const authoring::DocumentSpec& document, std::string saverName) {
    authoring::PackageContents contents;
    contents.saverName = std::move(saverName);
    contents.noSplash = 1;
    contents.document = authoring::WriteDocument(document);
    return authoring::BuildPackage(contents);
}

// One recorded frame: the screen's hash after that many ticks.
struct GoldenFrame {
    std::uint32_t tick;
    std::uint64_t hash;
};

inline std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llXULL", static_cast<unsigned long long>(value));
    return text;
}

// Regenerating (SHOWSAVER_REGENERATE_GOLDEN=1) prints the new tables instead of checking them;
// do it only after looking at the frames a failing run writes.
inline bool RegeneratingGoldenFrames() {
    return std::getenv("SHOWSAVER_REGENERATE_GOLDEN") != nullptr;
}

// How the golden shows are played: 320 × 240 at 32 bits, seed 7, scratch files in the folder.
inline headless::PlayerOptions GoldenOptions(const std::string& packagePath,
                                             const std::string& scratchFolder) {
    headless::PlayerOptions options;
    options.modulePath = packagePath;
    options.width = 320;
    options.height = 240;
    options.seed = 7;
    options.scratchFolder = scratchFolder;
    return options;
}

// Ticks the player to each recorded frame and compares the screen's hash. A mismatch writes the
// frame as name-TICK.png under golden-actual in the working folder; so does regenerating, for a
// look before the new table is copied in. Returns the frames as a table row for regeneration.
inline std::string CheckGoldenFrames(headless::HeadlessPlayer& player,
                                     std::span<const GoldenFrame> frames, const std::string& name) {
    const bool regenerate = RegeneratingGoldenFrames();
    const std::filesystem::path actualFolder = std::filesystem::current_path() / "golden-actual";
    std::string row;
    std::uint32_t tick = 0;
    for (const GoldenFrame& golden : frames) {
        while (tick < golden.tick) {
            player.Tick();
            ++tick;
        }
        const std::uint64_t hash = player.Screen().Hash();
        row += " {" + std::to_string(tick) + ", " + Hex(hash) + "}";
        const std::filesystem::path png =
            actualFolder / (name + "-" + std::to_string(tick) + ".png");
        if (regenerate || hash != golden.hash) {
            std::filesystem::create_directories(actualFolder);
            EXPECT_TRUE(player.Screen().WritePng(png.string()));
        }
        if (!regenerate && hash != golden.hash) {
            ADD_FAILURE() << "tick " << tick << " shows " << Hex(hash) << ", expected "
                          << Hex(golden.hash) << "; the frame is in " << png;
        }
    }
    return row;
}

// Plays the package with the options and checks its recorded frames (CheckGoldenFrames); the row
// of the regenerated table, named, ends with a line break.
inline std::string PlayGoldenRun(const headless::PlayerOptions& options,
                                 std::span<const GoldenFrame> frames, const std::string& prefix,
                                 const std::string& name) {
    headless::HeadlessHost host;
    headless::HeadlessPlayer player(host, options);
    const bool created = player.Create();
    EXPECT_TRUE(created) << name;
    if (!created) {
        return {};
    }
    std::string row = "    " + name + ":" + CheckGoldenFrames(player, frames, prefix + name) + "\n";
    player.Destroy();
    return row;
}

} // namespace showsaver::testing
