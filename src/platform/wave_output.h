#pragma once

#include <cstdint>
#include <span>

namespace showsaver::platform {

// The one format module music is played in: interleaved stereo, signed 16-bit samples.
inline constexpr int kWaveSamplesPerSecond = 44100;
inline constexpr int kWaveChannels = 2;
inline constexpr int kWaveBitsPerSample = 16;

// The module-music library's wave device as the music player steers it from the user-interface
// thread while the library's playback thread writes to it. Every method is safe to call from
// either thread, and does nothing while the library has no device open.
class IWaveControl {
public:
    virtual ~IWaveControl() = default;
    // Holds playback where it is; the library's writes wait until Restart or Reset.
    virtual void Pause() = 0;
    // Continues after Pause.
    virtual void Restart() = 0;
    // Drops what is queued and releases every waiting writer. A paused device stays paused.
    virtual void Reset() = 0;
};

// A wave output device as the linked module-music library plays on it.
class IWaveOutput : public IWaveControl {
public:
    // Queues one buffer of interleaved stereo samples and returns once the device has taken it.
    // While the device is paused (or full) the call waits; a Reset makes it return false at once.
    [[nodiscard]] virtual bool Write(std::span<const std::int16_t> samples) = 0;
};

} // namespace showsaver::platform
