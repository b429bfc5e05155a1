#pragma once

#include "core/media/media_wnd.h"
#include "hosts/win32/windows_api.h"

#include <memory>

namespace showsaver::win32 {

class Win32ClipWindow;

// What the Windows engine windows share: the clip window the engine stands in, which forwards
// the user's input to the show window, hides the pointer and realises the show's palette. Every
// engine kind loops and wants to play until the show says otherwise.
class CEngineWnd : public CMediaWnd {
public:
    // The engine opens the clip once the window exists (AfterCreate); a failed opening destroys
    // the window again, so that its creation fails.
    [[nodiscard]] bool OpenFile() override { return true; }
    [[nodiscard]] bool OpenEmpty() override { return true; }
    void BeforeDestroy() override {}

protected:
    explicit CEngineWnd(std::unique_ptr<Win32ClipWindow> window);

    [[nodiscard]] Win32ClipWindow& Clip();
    // The clip window's client area; false when the window is gone.
    [[nodiscard]] bool ClientArea(RECT& client);
};

} // namespace showsaver::win32
