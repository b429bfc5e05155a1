/*
 * Gives each Windows engine window its shared defaults, looping and wanting to play, and reaches
 * the clip window it was built on to measure its client area.
 */
#include "hosts/win32/engines/engine_wnd.h"

#include "hosts/win32/win32_clip_window.h"

namespace showsaver::win32 {

CEngineWnd::CEngineWnd(std::unique_ptr<Win32ClipWindow> window) : CMediaWnd(std::move(window)) {
    m_loop = 1;
    m_wantPlaying = 1;
}

Win32ClipWindow& CEngineWnd::Clip() {
    return static_cast<Win32ClipWindow&>(Window());
}

bool CEngineWnd::ClientArea(RECT& client) {
    const HWND window = Clip().Handle();
    return window != nullptr && GetClientRect(window, &client) != FALSE;
}

} // namespace showsaver::win32
