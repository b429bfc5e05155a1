#pragma once

#include "platform/sound.h"
#include "platform/wave_output.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace showsaver::win32 {

// The default wave device through waveOut, opened when the first buffer is written and closed
// by Close. A few buffers are queued at a time; the device's completion event wakes a writer
// waiting for a free one.
class Win32WaveOutput final : public platform::IWaveOutput {
public:
    Win32WaveOutput();
    ~Win32WaveOutput() override;
    Win32WaveOutput(const Win32WaveOutput&) = delete;
    Win32WaveOutput& operator=(const Win32WaveOutput&) = delete;

    [[nodiscard]] bool Write(std::span<const std::int16_t> samples) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    // Drops what is queued and closes the device; the next Write opens it again.
    void Close();

private:
    struct Buffer;
    [[nodiscard]] bool OpenLocked();
    void CloseLocked();

    std::mutex m_lock;
    void* m_device = nullptr;
    void* m_doneEvent = nullptr;
    bool m_paused = false;
    // Raised by every Reset, so that writers waiting from before it give up.
    std::uint64_t m_resetCount = 0;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
};

// The show's sounds on Windows: PlaySound for memory WAVs, the hidden music window with its
// polling timer, the wave device probe, and the module-music library loaded from its file.
class Win32Sound final : public platform::ISound {
public:
    ~Win32Sound() override;

    [[nodiscard]] bool PlayMemorySound(std::span<const std::uint8_t> wav) override;
    [[nodiscard]] bool CreateMusicWindow(platform::IMusicEvents& events) override;
    [[nodiscard]] bool StartMusicTimer(std::uint32_t periodMs) override;
    void KillMusicTimer() override;
    void DestroyMusicWindow() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicEngine> CreateMusicEngine() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicLibrary>
    LoadMusicLibrary(const std::string& path) override;
    [[nodiscard]] bool ProbeWaveOutput() override;

    // The music window's messages; public for its window procedure.
    void OnTimer();

private:
    // The sound PlaySound is playing from; kept until the next sound or the end.
    std::vector<std::uint8_t> m_playing;
    void* m_musicWindow = nullptr;
    platform::IMusicEvents* m_pEvents = nullptr;
    bool m_timerStarted = false;
};

} // namespace showsaver::win32
