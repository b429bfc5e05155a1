#pragma once

#include "core/saver/saver_window.h"
#include "hosts/headless/headless_screen.h"
#include "hosts/linux/splash_picture.h"
#include "hosts/linux/x11_picture_window.h"
#include "platform/presenter.h"

#include <SDL.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace showsaver::linux_host {

// Where the show window goes.
struct WindowPlan {
    enum class Kind { Own, FullScreen, Foreign };
    Kind kind = Kind::Own;
    // Own: the client size. FullScreen: the desktop rectangle (every monitor together).
    Rect rect{0, 0, 640, 480};
    // Foreign: the X window to draw into.
    std::uint64_t foreignWindow = 0;
};

// The saver window on SDL2. The show is drawn into a software screen of the window's size (the
// same 32-bit screen the headless renderer draws into, so both show the same pixels) and every
// rectangle that changed is copied to the window's surface and presented with the surface's
// partial updates at the end of each turn of the event loop.
class SdlShowWindow final : public platform::IPresenter,
                            public platform::IShowWindow,
                            public ISaverWindow,
                            public ISaverDesktop {
public:
    SdlShowWindow() = default;
    ~SdlShowWindow() override;
    SdlShowWindow(const SdlShowWindow&) = delete;
    SdlShowWindow& operator=(const SdlShowWindow&) = delete;

    // Makes (or adopts) the X window; false with SDL's reason in error.
    [[nodiscard]] bool Open(const WindowPlan& plan, std::string& error);
    [[nodiscard]] SDL_Window* Window() const { return m_window; }
    [[nodiscard]] std::uint32_t WindowId() const { return m_windowId; }
    [[nodiscard]] headless::HeadlessScreen& Canvas() { return *m_canvas; }
    [[nodiscard]] const WindowPlan& Plan() const { return m_plan; }

    // Paints the window when a paint is pending, then copies what changed to the screen.
    void Flush();
    // The window was uncovered: the whole canvas goes to the screen again.
    void Expose();
    // A rectangle of the canvas that changed outside the presenter (clip windows).
    void MarkDirty(const Rect& rect);
    // The paint handler (the session's OnPaint).
    std::function<void()> paint;
    // Whether the window has the keyboard focus (kept by the event loop).
    bool focused = true;
    // The pointer moved to a point of the window's client area (a motion event's position).
    void NotePointer(int clientX, int clientY);
    // The exit code posted by the show, once it posted one.
    std::optional<int> quitCode;

    // IPresenter
    [[nodiscard]] platform::DeviceContext AcquireWindowContext() override;
    void ReleaseWindowContext(platform::DeviceContext) override {}
    [[nodiscard]] Rect ClientRect() override;
    [[nodiscard]] Rect ClipBox(platform::DeviceContext) override { return ClientRect(); }
    int RealizePalette(platform::DeviceContext dc, const Palette& palette) override;
    void TransferFrameRect(platform::DeviceContext dc,
                           const platform::FrameTransfer& transfer) override;
    void DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                         const Palette* palette) override;
    void InvalidateWindow() override;

    // IShowWindow
    void HideCursor() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void ShowAndUpdate() override;
    void FocusAndActivate() override;
    void MakeActive() override;
    void PumpMessages() override;

    // ISaverWindow
    [[nodiscard]] long DefaultCreate() override { return 0; }
    [[nodiscard]] bool IsActive() override;
    [[nodiscard]] Rect ScreenRect() override;
    void Place(const Rect& screenRect) override;
    void InvalidateAndUpdate() override;
    [[nodiscard]] bool StartTimer(std::uint32_t periodMs) override;
    void KillTimer() override { m_timerRunning = false; }
    void CreateBlankWindow(const Rect& monitor) override;
    void DestroyBlankWindows() override;
    void CreateSplash() override;
    void DestroySplash() override { m_splash.Destroy(); }
    void PaintStretched(const HDIB& picture, const Rect& source) override;
    void PostQuit(int exitCode) override { quitCode = exitCode; }
    [[nodiscard]] bool TimerRunning() const { return m_timerRunning; }

    // ISaverDesktop
    [[nodiscard]] Point CursorPos() override;
    void SetCursorPos(Point position) override;
    [[nodiscard]] bool SupportsVisualStyles() override { return true; }
    [[nodiscard]] DesktopMetrics Metrics() override { return {}; }
    [[nodiscard]] bool CreateUiFont(int index, std::string_view face, int height, int weight,
                                    bool antialiased) override;
    void DeleteUiFonts() override { m_fonts = {}; }

    // The placed client area's top-left corner in canvas (and X window) coordinates.
    [[nodiscard]] Point ClientOrigin() const;
    // The X window the show draws into (its own or the foreign one); 0 without X.
    [[nodiscard]] std::uint64_t XWindow() const;

private:
    WindowPlan m_plan;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_windowId = 0;
    std::unique_ptr<headless::HeadlessScreen> m_canvas;
    // Paints and the fixed preview go through the headless window's drawing.
    std::unique_ptr<headless::HeadlessSaverWindow> m_canvasWindow;
    // The window's rectangle in screen coordinates, and where the show placed its client area.
    Rect m_screenRect;
    Rect m_placed;
    std::vector<Rect> m_dirty;
    std::size_t m_presentedSeen = 0;
    bool m_timerRunning = false;
    // Where the pointer is known to be since the show moved it or saw it move; SDL's global
    // pointer query answers from a cache that a warp does not update.
    std::optional<Point> m_knownCursor;
    UiFonts m_fonts;
    X11PictureWindow m_splash;
};

} // namespace showsaver::linux_host
