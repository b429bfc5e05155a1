#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace showsaver::authoring {

// An 8-bit sample of a tracker module.
struct ModuleSample {
    std::string name;
    std::vector<std::int8_t> data;
    int volume = 64;
    // The repeated part in sample frames; a length of 0 plays the sample once.
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;
};

// One note in a pattern. Notes count semitones from the lowest ProTracker note (C-1 = 0, up to
// B-3 = 35); -1 is no note. Samples count from 1; 0 is none.
struct ModuleNote {
    int row = 0;
    int channel = 0;
    int note = -1;
    int sample = 0;
    // A ProTracker effect (the same commands in every format: 0xF sets the speed or tempo).
    int effect = 0;
    int parameter = 0;
};

// A small song in the three tracker formats the player knows. Every pattern has `rows` rows;
// the MOD and S3M writers need 64.
struct ModuleSong {
    std::string title;
    int channels = 4;
    int rows = 64;
    // Ticks per row and beats per minute at the start.
    int speed = 6;
    int tempo = 125;
    std::vector<std::vector<ModuleNote>> patterns;
    std::vector<int> order;
    std::vector<ModuleSample> samples;
};

// A four-, six- or eight-channel ProTracker module ("M.K.", "6CHN", "8CHN"). The initial speed
// and tempo are written as effects on the last channel of the first row when they differ from
// ProTracker's 6 and 125.
[[nodiscard]] Bytes WriteModModule(const ModuleSong& song);
// A Scream Tracker 3 module with unsigned 8-bit samples.
[[nodiscard]] Bytes WriteS3mModule(const ModuleSong& song);
// A FastTracker 2 module (version 1.04) with unpacked patterns and one 8-bit sample per
// instrument.
[[nodiscard]] Bytes WriteXmModule(const ModuleSong& song);

} // namespace showsaver::authoring
