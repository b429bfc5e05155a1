/*
 * Implements the recording wave device, with every field guarded by m_lock and every state change
 * announced on the one condition variable m_changed. A writer thread calls Write, which blocks
 * until the device is neither paused nor held and, when playing in time, until AdvanceTime has let
 * through enough samples for the buffer. Test threads flip those states, and Reset or Clear bump a
 * reset counter that releases blocked writers with false. The library adapter calls PlaybackBegan
 * and PlaybackEnded, which WaitUntilIdle and WaitUntilWriterHeld wait on. onBuffer runs only after
 * the lock is released.
 */
#include "hosts/headless/recording_wave_output.h"

#include <algorithm>

namespace showsaver::headless {

bool RecordingWaveOutput::Write(std::span<const std::int16_t> samples) {
    std::size_t number = 0;
    {
        std::unique_lock lock(m_lock);
        // The reset count on entry: if it differs after waking, a Reset or Clear came while this
        // writer waited, and the buffer is dropped with false.
        const std::uint64_t resets = m_resets;
        // WaitUntilWriterHeld counts waiting writers, so it is woken as soon as this writer starts
        // to wait.
        ++m_waitingWriters;
        m_changed.notify_all();
        m_changed.wait(lock, [&] {
            // Without in-time play the allowance is ignored; with it, a writer holding a
            // 2048-sample buffer against an allowance of 1000 waits until AdvanceTime raises the
            // allowance to 2048 or more.
            const bool timeHasCome = !m_inTime || m_timeAllowance >= samples.size();
            return (!m_paused && !m_held && timeHasCome) || m_resets != resets;
        });
        --m_waitingWriters;
        if (m_resets != resets) {
            return false;
        }
        if (m_inTime) {
            m_timeAllowance -= samples.size();
        }
        // Room left under the keep limit, or 0 once m_samples holds the limit, after which samples
        // are only counted; the min keeps the subtraction from wrapping.
        const std::size_t room = kDefaultKeepLimit - std::min(kDefaultKeepLimit, m_samples.size());
        m_samples.insert(m_samples.end(), samples.begin(),
                         samples.begin() +
                             static_cast<std::ptrdiff_t>(std::min(room, samples.size())));
        // Counts the whole buffer, including any part that was not stored.
        m_sampleCount += samples.size();
        number = ++m_bufferCount;
    }
    // Called after the lock is released, so the callback can call back into this device without
    // deadlocking.
    if (onBuffer) {
        onBuffer(number);
    }
    return true;
}

void RecordingWaveOutput::Pause() {
    const std::lock_guard lock(m_lock);
    m_paused = true;
    m_calls.emplace_back("Pause");
}

void RecordingWaveOutput::Restart() {
    const std::lock_guard lock(m_lock);
    m_paused = false;
    m_calls.emplace_back("Restart");
    m_changed.notify_all();
}

// Unlike Clear, Reset keeps the paused flag and the records; it only drops a hold and releases
// blocked writers with false.
void RecordingWaveOutput::Reset() {
    const std::lock_guard lock(m_lock);
    ++m_resets;
    m_held = false;
    m_calls.emplace_back("Reset");
    m_changed.notify_all();
}

void RecordingWaveOutput::PlayInTime() {
    const std::lock_guard lock(m_lock);
    m_inTime = true;
}

void RecordingWaveOutput::AdvanceTime(std::uint32_t milliseconds) {
    constexpr std::uint64_t kSamplesPerSecond =
        std::uint64_t{platform::kWaveSamplesPerSecond} * platform::kWaveChannels;
    const std::lock_guard lock(m_lock);
    if (!m_inTime) {
        return;
    }
    // Rounded down to whole samples: for a rate of R samples a second across all channels, 15 ms
    // adds R × 15 / 1000.
    m_timeAllowance += kSamplesPerSecond * milliseconds / 1000;
    // Time nobody waits for is kept up to one second; a writer that waits for a longer buffer
    // still gets it once its time has passed.
    if (m_waitingWriters == 0) {
        m_timeAllowance = std::min(m_timeAllowance, kSamplesPerSecond);
    }
    m_changed.notify_all();
}

void RecordingWaveOutput::Hold() {
    const std::lock_guard lock(m_lock);
    m_held = true;
}

void RecordingWaveOutput::Release() {
    const std::lock_guard lock(m_lock);
    m_held = false;
    m_changed.notify_all();
}

bool RecordingWaveOutput::WaitUntilWriterHeld() {
    std::unique_lock lock(m_lock);
    const auto writerHeld = [&] { return m_waitingWriters > 0 && (m_paused || m_held); };
    // Ending a playback also wakes the caller, so a playback whose writer is never held cannot
    // leave it waiting forever; the held check is repeated for the result, so if both have
    // happened the answer is true.
    m_changed.wait(lock, [&] { return writerHeld() || m_endedPlaybacks > 0; });
    return writerHeld();
}

void RecordingWaveOutput::PlaybackBegan() {
    const std::lock_guard lock(m_lock);
    ++m_playbacks;
}

void RecordingWaveOutput::PlaybackEnded() {
    const std::lock_guard lock(m_lock);
    // m_endedPlaybacks only grows here and only Clear sets it back to 0; the notify lets
    // WaitUntilIdle and WaitUntilWriterHeld recheck.
    --m_playbacks;
    ++m_endedPlaybacks;
    m_changed.notify_all();
}

void RecordingWaveOutput::WaitUntilIdle() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_playbacks == 0; });
}

std::vector<std::int16_t> RecordingWaveOutput::Samples() const {
    const std::lock_guard lock(m_lock);
    // A copy taken under the lock, so the caller can read it while writers go on.
    return m_samples;
}

std::size_t RecordingWaveOutput::SampleCount() const {
    const std::lock_guard lock(m_lock);
    return m_sampleCount;
}

std::size_t RecordingWaveOutput::BufferCount() const {
    const std::lock_guard lock(m_lock);
    return m_bufferCount;
}

std::vector<std::string> RecordingWaveOutput::Calls() const {
    const std::lock_guard lock(m_lock);
    return m_calls;
}

void RecordingWaveOutput::Clear() {
    const std::lock_guard lock(m_lock);
    m_samples.clear();
    m_sampleCount = 0;
    m_bufferCount = 0;
    m_calls.clear();
    m_paused = false;
    m_held = false;
    m_endedPlaybacks = 0;
    // As with Reset, any writer blocked now returns false; m_inTime, the time allowance and the
    // running playback count stay as they were.
    ++m_resets;
    m_changed.notify_all();
}

} // namespace showsaver::headless
