#pragma once

#include <cstdint>
#include <span>

namespace showsaver::platform {

// Short sounds of the show (a sprite's collision and edge sounds).
class ISound {
public:
    virtual ~ISound() = default;
    // Starts playing a complete WAV file held in memory and returns at once. The bytes are
    // copied or finished with before the call returns; a sound that can't be played is silence,
    // never the system's default sound.
    virtual void PlayMemorySound(std::span<const std::uint8_t> wav) = 0;
};

} // namespace showsaver::platform
