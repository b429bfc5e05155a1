#pragma once

#include "hosts/linux/sdl_show_window.h"
#include "platform/media_engines.h"

#include <vector>

namespace showsaver::headless {
class HeadlessClipWindow;
}

namespace showsaver::linux_host {

// The Linux player's media engines: clips the core draws itself (FLI/FLC) get windows over the
// show window's canvas, driven by the show's clock; the pointer's busy shape is SDL's.
class LinuxMediaEngines final : public platform::IMediaEngines {
public:
    explicit LinuxMediaEngines(SdlShowWindow& window) : m_window(window) {}
    ~LinuxMediaEngines() override;
    LinuxMediaEngines(const LinuxMediaEngines&) = delete;
    LinuxMediaEngines& operator=(const LinuxMediaEngines&) = delete;

    [[nodiscard]] bool IsEnginePresent(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<platform::IClipWindow> CreateClipWindow() override;
    [[nodiscard]] std::unique_ptr<CMediaWnd> CreateEngineWindow(platform::MediaEngine) override;
    [[nodiscard]] platform::CursorToken SetBusyCursor() override;
    void RestoreCursor(platform::CursorToken cursor) override;

    // Runs the clip windows' frame timers for this much time and marks what they cover as
    // changed.
    void AdvanceClipTime(int milliseconds);

private:
    SdlShowWindow& m_window;
    std::vector<headless::HeadlessClipWindow*> m_clips;
    SDL_Cursor* m_busyCursor = nullptr;
};

} // namespace showsaver::linux_host
