#pragma once

#include "core/imaging/dib.h"
#include "hosts/win32/windows_api.h"

#include <string>

namespace showsaver::win32 {

class Win32Desktop;

// The small window in the middle of the primary monitor that accompanies the start of a show:
// the author's splash picture, or a generated panel with the saver's name and owner notice.
class SplashWindow {
public:
    explicit SplashWindow(const Win32Desktop& desktop) : m_desktop(desktop) {}
    ~SplashWindow() { Destroy(); }
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Makes the window, owned by owner, and shows it without taking the activation from the
    // saver window (which would end the saver). False when the class or window can't be made.
    bool Create(HWND owner);
    // Destroys the window; nothing when there is none.
    void Destroy();

    [[nodiscard]] HWND Handle() const { return m_window; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);
    void PaintPanel(HDC dc);

    const Win32Desktop& m_desktop;
    HWND m_window = nullptr;
    HDIB m_hSplashPicture;
    int m_width = 0;
    int m_height = 0;
};

} // namespace showsaver::win32
