#include "support/module_fixtures.h"

#include <algorithm>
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

Bytes ImpulseTrackerSong(const std::string& title, int rows) {
    constexpr std::uint32_t kHeaderSize = 192;
    constexpr std::uint32_t kOrders = 2; // pattern 0, then the end marker 255
    constexpr std::uint32_t kSampleHeaderAt = kHeaderSize + kOrders + 4 + 4;
    constexpr std::uint32_t kSampleLength = 32;
    constexpr std::uint32_t kSampleDataAt = kSampleHeaderAt + 80;
    constexpr std::uint32_t kPatternAt = kSampleDataAt + kSampleLength;

    Bytes b{'I', 'M', 'P', 'M'};
    Bytes name(26, 0);
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 25), name.begin());
    AppendBytes(b, name);
    AppendLE16(b, 0x1004);                          // row highlight
    AppendLE16(b, kOrders);                         // order count
    AppendLE16(b, 0);                               // instruments: none, samples play directly
    AppendLE16(b, 1);                               // samples
    AppendLE16(b, 1);                               // patterns
    AppendLE16(b, 0x0214);                          // made with version 2.14
    AppendLE16(b, 0x0214);                          // compatible with 2.14
    AppendLE16(b, 0x0001);                          // flags: stereo
    AppendLE16(b, 0);                               // special
    AppendBytes(b, Bytes{128, 48, 6, 125, 128, 0}); // volumes, speed 6, tempo 125, separation
    AppendLE16(b, 0);                               // no message
    AppendLE32(b, 0);
    AppendLE32(b, 0);
    Bytes pan(64, 32 + 128); // every channel off but the first, which is centred
    pan[0] = 32;
    AppendBytes(b, pan);
    AppendBytes(b, Bytes(64, 64)); // channel volumes
    AppendBytes(b, Bytes{0, 255});
    AppendLE32(b, kSampleHeaderAt);
    AppendLE32(b, kPatternAt);

    AppendBytes(b, Bytes{'I', 'M', 'P', 'S'});
    AppendBytes(b, Bytes(13, 0));               // DOS file name and its terminator
    AppendBytes(b, Bytes{64, 0x01 | 0x10, 64}); // global volume; data present, looped; volume
    AppendBytes(b, Bytes(26, 0));               // sample name
    AppendBytes(b, Bytes{0x01, 0});             // signed samples; no default pan
    AppendLE32(b, kSampleLength);
    AppendLE32(b, 0);             // loop from the start
    AppendLE32(b, kSampleLength); // to the end
    AppendLE32(b, 8363);          // middle C's rate
    AppendLE32(b, 0);
    AppendLE32(b, 0);
    AppendLE32(b, kSampleDataAt);
    AppendBytes(b, Bytes(4, 0)); // no vibrato
    for (std::uint32_t i = 0; i < kSampleLength; ++i) {
        b.push_back(i < kSampleLength / 2 ? 100 : static_cast<std::uint8_t>(-100));
    }

    // Row 0: channel 1 (0x80: a mask byte follows) with note C-5 (60) and sample 1 (mask bits 1
    // and 2); every row ends with a 0.
    const Bytes firstRow{0x81, 0x03, 60, 1, 0};
    AppendLE16(b, static_cast<std::uint16_t>(firstRow.size() + (rows - 1)));
    AppendLE16(b, static_cast<std::uint16_t>(rows));
    AppendLE32(b, 0);
    AppendBytes(b, firstRow);
    AppendBytes(b, Bytes(static_cast<std::size_t>(rows - 1), 0));
    return b;
}

std::string WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace showsaver::testing
