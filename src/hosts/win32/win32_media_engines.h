#pragma once

#include "core/media/media_wnd.h"
#include "hosts/win32/windows_api.h"
#include "platform/media_engines.h"

#include <string>
#include <vector>

namespace showsaver::win32 {

class GdiPresenter;

// Whether the engine is installed and recent enough, by the registry and its files' versions.
[[nodiscard]] bool IsEngineInstalled(platform::MediaEngine engine);
// Where QuickTime's library may be, first choice first: beside the control panel file the
// presence check finds, then in the system folder. Full paths only, so no other folder is searched.
[[nodiscard]] std::vector<std::string> QuickTimeLibraryPaths();
// RealPlayer's engine library: the folder RealPlayer's key names (empty when absent) and the
// library's name.
[[nodiscard]] std::string RealPlayerLibraryPath();

// The media engines of the Windows player: the installed engines are found through the registry
// and their files' versions; FLI/FLC clips get a real window drawn with DrawDib; the engines'
// windows come from the engine choice, and DirectShow plays the video kinds whose engine is gone.
class Win32MediaEngines final : public platform::IMediaEngines {
public:
    // showWindow is the saver window the clips stand over; presenter holds the show's palette.
    Win32MediaEngines(HWND showWindow, const GdiPresenter& presenter)
        : m_showWindow(showWindow), m_presenter(presenter) {}

    [[nodiscard]] bool IsEnginePresent(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<platform::IClipWindow> CreateClipWindow() override;
    [[nodiscard]] std::unique_ptr<CMediaWnd>
    CreateEngineWindow(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<CMediaWnd>
    CreateSystemMediaWindow(const std::string& path) override;
    [[nodiscard]] platform::CursorToken SetBusyCursor() override;
    void RestoreCursor(platform::CursorToken cursor) override;

private:
    HWND m_showWindow;
    const GdiPresenter& m_presenter;
};

} // namespace showsaver::win32
