#pragma once

#include "hosts/linux/sdl_show_window.h"
#include "platform/media_engines.h"

#include <vector>

namespace showsaver::headless {
class HeadlessClipWindow;
}

namespace showsaver::linux_host {

class SdlSound;

// The Linux player's media engines: clips the core draws itself (FLI/FLC) get windows over the
// show window's canvas, driven by the show's clock; every other video plays through GStreamer
// in a child window of the show window, its sound in the player's sound stream. No vendor's
// engine exists here: GStreamer is the system's own framework, and RealMedia, which the show
// only lets a vendor's engine play, counts as present when GStreamer reads it. The pointer's
// busy shape is SDL's.
class LinuxMediaEngines final : public platform::IMediaEngines {
public:
    // sound takes the clips' sound; null drops it.
    LinuxMediaEngines(SdlShowWindow& window, SdlSound* sound) : m_window(window), m_sound(sound) {}
    ~LinuxMediaEngines() override;
    LinuxMediaEngines(const LinuxMediaEngines&) = delete;
    LinuxMediaEngines& operator=(const LinuxMediaEngines&) = delete;

    [[nodiscard]] bool IsEnginePresent(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<platform::IClipWindow> CreateClipWindow() override;
    [[nodiscard]] std::unique_ptr<CMediaWnd>
    CreateEngineWindow(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<CMediaWnd>
    CreateSystemMediaWindow(const std::string& path) override;
    [[nodiscard]] platform::CursorToken SetBusyCursor() override;
    void RestoreCursor(platform::CursorToken cursor) override;

    // Runs the clip windows' frame timers for this much time and marks what they cover as
    // changed.
    void AdvanceClipTime(int milliseconds);

private:
    [[nodiscard]] std::unique_ptr<CMediaWnd> MakeGstWindow(int missingMessage);

    SdlShowWindow& m_window;
    SdlSound* m_sound;
    std::vector<headless::HeadlessClipWindow*> m_clips;
    SDL_Cursor* m_busyCursor = nullptr;
};

} // namespace showsaver::linux_host
