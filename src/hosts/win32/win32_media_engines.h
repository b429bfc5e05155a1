#pragma once

#include "core/media/media_wnd.h"
#include "hosts/win32/windows_api.h"
#include "platform/media_engines.h"

namespace showsaver::win32 {

class GdiPresenter;

// The media engines of the Windows player: the installed engines are found through the registry
// and their files' versions; FLI/FLC clips get a real window drawn with DrawDib. The engines'
// own windows are not made yet, so a clip whose engine is present is left out of the show
// without a message, and one whose engine is missing gets the core's message.
class Win32MediaEngines final : public platform::IMediaEngines {
public:
    // showWindow is the saver window the clips stand over; presenter holds the show's palette.
    Win32MediaEngines(HWND showWindow, const GdiPresenter& presenter)
        : m_showWindow(showWindow), m_presenter(presenter) {}

    [[nodiscard]] bool IsEnginePresent(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<platform::IClipWindow> CreateClipWindow() override;
    [[nodiscard]] std::unique_ptr<CMediaWnd> CreateEngineWindow(platform::MediaEngine) override {
        return nullptr;
    }
    [[nodiscard]] platform::CursorToken SetBusyCursor() override;
    void RestoreCursor(platform::CursorToken cursor) override;

private:
    HWND m_showWindow;
    const GdiPresenter& m_presenter;
};

} // namespace showsaver::win32
