#pragma once

#include "core/saver/saver_window.h"
#include "hosts/win32/gdi_presenter.h"
#include "hosts/win32/splash_window.h"
#include "hosts/win32/windows_api.h"

#include <array>
#include <vector>

namespace showsaver::win32 {

// The desktop around the saver: the pointer, the system's version, its measures and the six
// shared fonts.
class Win32Desktop final : public ISaverDesktop {
public:
    Win32Desktop() = default;
    ~Win32Desktop() override { DeleteUiFonts(); }
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    [[nodiscard]] Point CursorPos() override;
    void SetCursorPos(Point position) override;
    [[nodiscard]] bool SupportsVisualStyles() override;
    [[nodiscard]] DesktopMetrics Metrics() override;
    [[nodiscard]] bool CreateUiFont(int index, std::string_view face, int height, int weight,
                                    bool antialiased) override;
    void DeleteUiFonts() override;

    // A shared font; null when it was not made.
    [[nodiscard]] HFONT UiFont(int index) const;

private:
    std::array<HFONT, 6> m_fonts{};
};

// The process's one desktop, shared by the saver window and the settings dialog.
Win32Desktop& TheDesktop();

// The saver window as the session drives it, and the black windows over the other monitors.
class Win32SaverWindow final : public ISaverWindow {
public:
    Win32SaverWindow(HWND window, GdiPresenter& presenter, const Win32Desktop& desktop)
        : m_window(window), m_presenter(presenter), m_splash(desktop) {}
    ~Win32SaverWindow() override { DestroyBlankWindows(); }
    Win32SaverWindow(const Win32SaverWindow&) = delete;
    Win32SaverWindow& operator=(const Win32SaverWindow&) = delete;

    // The creation message's parameters, handed on by DefaultCreate.
    void SetCreateParameters(WPARAM wParam, LPARAM lParam) {
        m_createWParam = wParam;
        m_createLParam = lParam;
    }

    [[nodiscard]] long DefaultCreate() override;
    [[nodiscard]] bool IsActive() override;
    void MakeActive() override;
    [[nodiscard]] Rect ScreenRect() override;
    void Place(const Rect& screenRect) override;
    void InvalidateAndUpdate() override;
    [[nodiscard]] bool StartTimer(std::uint32_t periodMs) override;
    void KillTimer() override;
    void HideCursor() override { SetCursor(nullptr); }
    void CreateBlankWindow(const Rect& monitor) override;
    void DestroyBlankWindows() override;
    void CreateSplash() override { (void)m_splash.Create(m_window); }
    void DestroySplash() override { m_splash.Destroy(); }
    void PaintStretched(const HDIB& picture, const Rect& source) override;
    void PostQuit(int exitCode) override { PostQuitMessage(exitCode); }

private:
    HWND m_window;
    GdiPresenter& m_presenter;
    WPARAM m_createWParam = 0;
    LPARAM m_createLParam = 0;
    std::vector<HWND> m_blankWindows;
    SplashWindow m_splash;
};

} // namespace showsaver::win32
