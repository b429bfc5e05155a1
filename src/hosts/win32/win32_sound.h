#pragma once

#include "platform/sound.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace showsaver::win32 {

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
    void SetThreadPriority(std::thread::native_handle_type thread,
                           platform::ThreadPriority priority) override;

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
