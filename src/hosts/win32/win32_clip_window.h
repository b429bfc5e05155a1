#pragma once

#include "hosts/win32/windows_api.h"
#include "platform/media_engines.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vfw.h>

namespace showsaver::win32 {

class GdiPresenter;

// The real window of a clip the core draws itself: a hidden pop-up owned by the saver window in
// full screen, a child of it in the preview. It sends the user's mouse and key input on to the
// saver window, hides the pointer in full screen, realises the show's palette when it becomes
// active, and draws the frames it is given with DrawDib.
class Win32ClipWindow final : public platform::IClipWindow {
public:
    // showWindow is the saver window; presenter holds the show's palette. Both outlive the clip.
    Win32ClipWindow(HWND showWindow, const GdiPresenter& presenter);
    ~Win32ClipWindow() override;
    Win32ClipWindow(const Win32ClipWindow&) = delete;
    Win32ClipWindow& operator=(const Win32ClipWindow&) = delete;

    [[nodiscard]] bool Create(platform::IClipWindowEvents& events, const Rect& rect,
                              bool child) override;
    [[nodiscard]] bool Exists() const override { return m_window.load() != nullptr; }
    void Move(const Rect& rect) override;
    void Show(bool visible) override;
    void Destroy() override;
    [[nodiscard]] bool StartFrameTimer(int periodMs) override;
    void KillFrameTimer() override;
    void PostFrameMessage() override;
    void InvalidateAndUpdate() override;
    void DrawFrame(const HDIB& frame, bool firstDraw) override;

    // The window itself; null before creation and after destruction.
    [[nodiscard]] HWND Handle() const { return m_window.load(); }
    // The saver window the clip stands over.
    [[nodiscard]] HWND ShowWindowHandle() const { return m_showWindow; }
    // Fills the client area black; only from OnPaint.
    void PaintBlack();
    // An engine that must see the window's messages: every message is offered to the feed before
    // the window handles it. An empty feed ends the offering.
    void SetMessageFeed(std::function<void(const MSG&)> feed) { m_feed = std::move(feed); }

    // The window procedure's work for one message of this window.
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static void CALLBACK TimerCallback(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void RealizeShowPalette();
    // The show-window rectangle in the coordinates the window is placed in: the parent's client
    // area for a child, the screen for a pop-up.
    [[nodiscard]] RECT PlacementRect(const Rect& rect) const;

    HWND m_showWindow;
    const GdiPresenter& m_presenter;
    std::function<void(const MSG&)> m_feed;
    platform::IClipWindowEvents* m_events = nullptr;
    // Read by the timer thread through Exists.
    std::atomic<HWND> m_window{nullptr};
    bool m_child = false;
    HDRAWDIB m_drawDib = nullptr;
    // The paint in progress, for DrawFrame.
    HDC m_paintDc = nullptr;

    // The multimedia timer. The callback runs under the lock and only while the timer is
    // running, so once KillFrameTimer has returned no callback is inside the events.
    std::mutex m_timerLock;
    bool m_timerRunning = false;
    UINT m_timerId = 0;
    UINT m_timerResolution = 0;
};

} // namespace showsaver::win32
