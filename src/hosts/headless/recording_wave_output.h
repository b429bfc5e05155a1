#pragma once

#include "platform/wave_output.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace showsaver::headless {

// A wave device that plays nothing and keeps what it was given: the samples written (up to a
// limit), the number of buffers, and the device calls in order. Like a real device it holds
// writers while paused; a test can also make it hold them as if its queue were full.
class RecordingWaveOutput final : public platform::IWaveOutput {
public:
    // Samples kept beyond this many are counted but not stored.
    static constexpr std::size_t kDefaultKeepLimit = 8u << 20;

    [[nodiscard]] bool Write(std::span<const std::int16_t> samples) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;

    // From now on the device plays in step with a clock that AdvanceTime moves, as a real device
    // plays in step with the wall clock: a writer waits until the time its buffer takes has
    // passed. Without it, writers never wait for time (a whole tune is taken at once).
    void PlayInTime();
    // Moves the device's clock on; time that passes while nobody writes is kept for at most one
    // second, as a device's queue would hold it.
    void AdvanceTime(std::uint32_t milliseconds);

    // Holds every writer from now on until Release or Reset, as a full queue would.
    void Hold();
    void Release();
    // Waits until a writer is held by a pause or a hold (true), or until a playback on this
    // device has ended since the last Clear (false). It returns as soon as either has happened.
    [[nodiscard]] bool WaitUntilWriterHeld();
    // Told by the library adapter when a playback on this device has begun and ended.
    void PlaybackBegan();
    void PlaybackEnded();
    // Blocks until no playback is running.
    void WaitUntilIdle();

    // Called on the writing thread after every buffer taken, with the buffer's number (from 1).
    std::function<void(std::size_t)> onBuffer;

    [[nodiscard]] std::vector<std::int16_t> Samples() const;
    [[nodiscard]] std::size_t SampleCount() const;
    [[nodiscard]] std::size_t BufferCount() const;
    // "Pause", "Restart", "Reset" in the order they came.
    [[nodiscard]] std::vector<std::string> Calls() const;
    // Forgets everything recorded and lets writers go (the device is neither paused nor held).
    void Clear();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::int16_t> m_samples;
    std::size_t m_sampleCount = 0;
    std::size_t m_bufferCount = 0;
    std::vector<std::string> m_calls;
    bool m_paused = false;
    bool m_held = false;
    bool m_inTime = false;
    // Samples the clock has let through that no writer has taken yet (when playing in time).
    std::uint64_t m_timeAllowance = 0;
    int m_waitingWriters = 0;
    int m_playbacks = 0;
    int m_endedPlaybacks = 0;
    // Counts resets, so a writer knows it was released by one.
    std::uint64_t m_resets = 0;
};

} // namespace showsaver::headless
