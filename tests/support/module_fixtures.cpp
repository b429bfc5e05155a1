#include "support/module_fixtures.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace showsaver::testing {

authoring::ModuleSong TwoVoiceSong(const std::string& title, int rows) {
    authoring::ModuleSong song;
    song.title = title;
    song.rows = rows;
    authoring::ModuleSample lead{"square", {}, 48, 0, 32};
    for (int i = 0; i < 32; ++i) {
        lead.data.push_back(static_cast<std::int8_t>(i < 16 ? 100 : -100));
    }
    authoring::ModuleSample bass{"sine", {}, 64, 0, 64};
    for (int i = 0; i < 64; ++i) {
        bass.data.push_back(
            static_cast<std::int8_t>(std::lround(110 * std::sin(2 * std::numbers::pi * i / 64))));
    }
    song.samples = {lead, bass};
    std::vector<authoring::ModuleNote> pattern;
    for (int row = 0; row < rows; row += 4) {
        pattern.push_back({row, 0, 24 + (row / 4) % 8, 1, 0, 0});
    }
    for (int row = 0; row < rows; row += 8) {
        pattern.push_back({row, 1, (row / 8) % 2 == 0 ? 0 : 7, 2, 0, 0});
    }
    song.patterns = {pattern};
    song.order = {0};
    return song;
}

std::string WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace showsaver::testing
