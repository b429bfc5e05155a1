#pragma once

#include "platform/sound.h"
#include "platform/wave_output.h"

#include <SDL.h>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace showsaver::linux_host {

// The wave device module music plays on: a queue the audio device's callback empties. Writers
// (the module library's playback thread) wait while it is full or paused.
class SdlWaveOutput final : public platform::IWaveOutput {
public:
    // About a fifth of a second of stereo samples.
    static constexpr std::size_t kCapacitySamples = 8192 * platform::kWaveChannels;

    [[nodiscard]] bool Write(std::span<const std::int16_t> samples) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;

    // Adds up to count queued samples into out (saturating); called by the audio callback.
    void MixInto(std::int16_t* out, std::size_t count);
    // Releases every writer for good (the device is going away).
    void Close();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int16_t> m_ring = std::vector<std::int16_t>(kCapacitySamples);
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    bool m_paused = false;
    bool m_closed = false;
    std::uint64_t m_generation = 0;
};

// The show's sounds on SDL audio: one 44.1 kHz 16-bit stereo stream into which the sprites'
// WAV sounds (one at a time, a new one cutting off the last) and the module music are mixed.
// Without a sound device everything is silent and the module player is never started.
class SdlSound final : public platform::ISound {
public:
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Opens the default device; false (and silence) when there is none.
    bool Open();

    [[nodiscard]] bool PlayMemorySound(std::span<const std::uint8_t> wav) override;
    [[nodiscard]] bool CreateMusicWindow(platform::IMusicEvents& events) override;
    [[nodiscard]] bool StartMusicTimer(std::uint32_t periodMs) override;
    void KillMusicTimer() override;
    void DestroyMusicWindow() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicEngine> CreateMusicEngine() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicLibrary>
    LoadMusicLibrary(const std::string& path) override;
    [[nodiscard]] bool ProbeWaveOutput() override { return m_device != 0; }

    // Lets the show's time pass for the music window's timer (on the user-interface thread).
    void AdvanceMusicTime(std::uint32_t milliseconds);
    // Makes the control-based engine (music that is not module music); null without one.
    std::function<std::unique_ptr<platform::IMusicEngine>(platform::IMusicEvents&)> engineFactory;

    // A further stream mixed into the device's (a media file's sound); null without a device.
    [[nodiscard]] std::shared_ptr<SdlWaveOutput> AddStream();
    // Takes a stream out of the mix and releases its writers.
    void RemoveStream(const std::shared_ptr<SdlWaveOutput>& stream);
    // Work done on the show's thread once per tick (reading a media engine's messages), until
    // taken away again by the same owner.
    void AddTickPoll(const void* owner, std::function<void()> poll);
    void RemoveTickPoll(const void* owner);
    // Whether the music window stands (its events may be told).
    [[nodiscard]] bool HasMusicWindow() const { return m_events != nullptr; }

private:
    static void Callback(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID m_device = 0;
    SdlWaveOutput m_wave;
    // The sprite sound playing, converted to the stream's format, and how far it got.
    std::vector<std::int16_t> m_effect;
    std::size_t m_effectAt = 0;
    // Changed only with the device locked.
    std::vector<std::shared_ptr<SdlWaveOutput>> m_streams;
    std::vector<std::pair<const void*, std::function<void()>>> m_tickPolls;
    platform::IMusicEvents* m_events = nullptr;
    std::uint32_t m_timerPeriodMs = 0;
    std::uint32_t m_timerElapsedMs = 0;
};

} // namespace showsaver::linux_host
