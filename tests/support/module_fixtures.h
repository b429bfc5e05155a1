#pragma once

#include "authoring/module_writer.h"

#include <filesystem>
#include <string>

namespace showsaver::testing {

// A four-channel song of one pattern played once: a square-wave lead on every fourth row and a
// sine bass on every eighth, at speed 6 and 125 beats per minute, so each row lasts 120 ms.
[[nodiscard]] authoring::ModuleSong TwoVoiceSong(const std::string& title, int rows);

// A one-channel Impulse Tracker module of `rows` rows at speed 6 and 125 beats per minute: a
// looping square wave started on the first row. Laid out by hand: the 192-byte header, the
// order list, the sample and pattern offsets, one 80-byte sample header, the sample, and one
// packed pattern.
[[nodiscard]] Bytes ImpulseTrackerSong(const std::string& title, int rows);

// Writes bytes to a file (replacing it) and returns its path as text.
std::string WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

} // namespace showsaver::testing
