/*
 * Checks a headless screen's frame hash against an expected value, records each tick's hash as a
 * table row, and saves the frame as a PNG under golden-actual when the hash differs or
 * SHOWSAVER_REGENERATE_GOLDEN is set.
 */
#include "support/golden_frames.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace showsaver::testing {

bool RegeneratingGoldenFrames() {
    return std::getenv("SHOWSAVER_REGENERATE_GOLDEN") != nullptr;
}

std::string GoldenHex(std::uint64_t value) {
    char text[24];
    // Sixteen upper-case hex digits and a ULL suffix, so 255 becomes 0x00000000000000FFULL, a C++
    // literal.
    std::snprintf(text, sizeof text, "0x%016llXULL", static_cast<unsigned long long>(value));
    return text;
}

void CheckGoldenFrame(headless::HeadlessScreen& screen, const std::string& name, std::uint32_t tick,
                      std::uint64_t expected, std::string& table) {
    namespace fs = std::filesystem;
    const std::uint64_t hash = screen.Hash();
    // The row is added before the comparison, so a regenerated table holds every tick.
    table += "    {" + std::to_string(tick) + ", " + GoldenHex(hash) + "},\n";
    const bool regenerate = RegeneratingGoldenFrames();
    if (!regenerate && hash == expected) {
        return;
    }
    const fs::path folder = fs::current_path() / "golden-actual";
    fs::create_directories(folder);
    const fs::path png = folder / (name + "-" + std::to_string(tick) + ".png");
    EXPECT_TRUE(screen.WritePng(png.string()));
    if (!regenerate) {
        ADD_FAILURE() << "tick " << tick << " shows " << GoldenHex(hash) << ", expected "
                      << GoldenHex(expected) << "; the frame is in " << png;
    }
}

} // namespace showsaver::testing
