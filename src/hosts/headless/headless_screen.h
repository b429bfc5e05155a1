#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"
#include "core/media/media_wnd.h"
#include "core/saver/saver_window.h"
#include "platform/media_engines.h"
#include "platform/presenter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace showsaver::headless {

class HeadlessClipWindow;

// The saver window's client area without a display: a "screen" of 32-bit BGRX pixels (top-down,
// blue first, fourth byte 0) that keeps whatever was presented into it. Nothing is ever drawn
// except through a presented rectangle, so a repaint the show forgot leaves stale pixels, as a
// real screen would. Everything else the show asks of its window is recorded.
class HeadlessScreen final : public platform::IPresenter, public platform::IShowWindow {
public:
    // A black screen of width × height at 8, 16 or 32 bits per pixel.
    HeadlessScreen(int width, int height, int bitsPerPixel);

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int BitsPerPixel() const { return m_bitsPerPixel; }
    // The screen's pixels, width × height × 4 bytes, top row first.
    [[nodiscard]] const Bytes& Pixels() const { return m_pixels; }
    // The 64-bit FNV-1a hash of Pixels().
    [[nodiscard]] std::uint64_t Hash() const;
    // Writes the screen as an 8-bit RGB PNG file; false when it can't be written.
    [[nodiscard]] bool WritePng(const std::string& path) const;

    // Every rectangle presented, in order, in client coordinates.
    std::vector<Rect> presented;
    // The window operations other than drawing, one entry per call ("HideCursor", ...).
    std::vector<std::string> calls;
    // Paints the window at once (the host's WM_PAINT); set by whoever runs the session.
    std::function<void()> paint;
    // The window was invalidated and waits for its next paint.
    bool paintPending = false;

    // IPresenter
    [[nodiscard]] platform::DeviceContext AcquireWindowContext() override;
    void ReleaseWindowContext(platform::DeviceContext) override {}
    [[nodiscard]] Rect ClientRect() override { return Rect{0, 0, m_width, m_height}; }
    [[nodiscard]] Rect ClipBox(platform::DeviceContext) override { return ClientRect(); }
    int RealizePalette(platform::DeviceContext dc, const Palette& palette) override;
    void TransferFrameRect(platform::DeviceContext dc,
                           const platform::FrameTransfer& transfer) override;
    void DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                         const Palette* palette) override;
    void InvalidateWindow() override;

    // IShowWindow
    void HideCursor() override { calls.emplace_back("HideCursor"); }
    void CaptureMouse() override { calls.emplace_back("CaptureMouse"); }
    void ReleaseMouse() override { calls.emplace_back("ReleaseMouse"); }
    void ShowAndUpdate() override;
    void FocusAndActivate() override { calls.emplace_back("FocusAndActivate"); }
    void MakeActive() override { calls.emplace_back("MakeActive"); }
    void PumpMessages() override;

    // Paints now when the window waits for a paint (the message loop's next turn).
    void PaintIfPending();

    // Clip windows over the stage: each is drawn again over every frame the stage presents, as a
    // window in front of the saver window would stay in front. The windows are borrowed.
    void AddOverlay(const HeadlessClipWindow* clip);
    void RemoveOverlay(const HeadlessClipWindow* clip);
    // Where the window's client area lies on the screen, which shows the whole desktop: the
    // show window may cover only the primary monitor, wherever that sits on the desktop. Moving
    // it leaves the desktop black behind it.
    void SetClientOrigin(int x, int y);
    // Black windows over monitors the show leaves out, in client coordinates: they stay in
    // front of everything the stage presents until they are taken away.
    void AddBlankArea(const Rect& area);
    void ClearBlankAreas() { m_blankAreas.clear(); }
    // Stretches an 8-bit picture over a rectangle of the screen (nearest pixel, clipped), in the
    // picture's own colours.
    void PutStretched(const HDIB& picture, const Rect& rect);

    // The colours of the 256 indexes of an 8-bit frame as screen pixels (blue, green, red, 0 in
    // memory); kNoColor for an index the transfer's colour table has no entry for.
    using ColorTable = std::array<std::uint32_t, 256>;
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

private:
    [[nodiscard]] static std::uint32_t ScreenPixel(std::uint8_t red, std::uint8_t green,
                                                   std::uint8_t blue) {
        return std::uint32_t{blue} | (std::uint32_t{green} << 8) | (std::uint32_t{red} << 16);
    }
    [[nodiscard]] ColorTable IndexedColors(const platform::FrameTransfer& transfer) const;
    void Put(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The colour of palette index on this screen: the realised palette's entry, or the display
    // palette's before any was realised.
    [[nodiscard]] PaletteEntry IndexColor(std::uint16_t index) const;

    void DrawOverlays();

    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_originX = 0;
    int m_originY = 0;
    Bytes m_pixels;
    Palette m_realized;
    std::vector<const HeadlessClipWindow*> m_overlays;
    std::vector<Rect> m_blankAreas;
};

// The saver window and the desktop around it, without a display: fixed screen rectangle and
// pointer, every call recorded, paints forwarded to the screen.
class HeadlessSaverWindow final : public ISaverWindow, public ISaverDesktop {
public:
    // The window starts over screenRect, the whole desktop the screen shows.
    explicit HeadlessSaverWindow(HeadlessScreen& screen, Rect screenRect)
        : m_screen(screen), m_screenRect(screenRect), m_desktopRect(screenRect) {}

    // Every call, in order ("StartTimer 50", "CreateSplash", ...).
    std::vector<std::string> calls;
    Point cursor{0, 0};
    bool active = true;
    bool timerRunning = false;
    int exitCode = -1;

    // ISaverWindow
    [[nodiscard]] long DefaultCreate() override;
    [[nodiscard]] bool IsActive() override { return active; }
    void MakeActive() override { calls.emplace_back("MakeActive"); }
    [[nodiscard]] Rect ScreenRect() override { return m_screenRect; }
    void Place(const Rect& screenRect) override;
    void InvalidateAndUpdate() override;
    [[nodiscard]] bool StartTimer(std::uint32_t periodMs) override;
    void KillTimer() override;
    void HideCursor() override { calls.emplace_back("HideCursor"); }
    void CreateBlankWindow(const Rect& monitor) override {
        calls.emplace_back("CreateBlankWindow");
        m_screen.AddBlankArea(Rect{monitor.left - m_screenRect.left, monitor.top - m_screenRect.top,
                                   monitor.right - m_screenRect.left,
                                   monitor.bottom - m_screenRect.top});
    }
    void DestroyBlankWindows() override {
        calls.emplace_back("DestroyBlankWindows");
        m_screen.ClearBlankAreas();
    }
    void CreateSplash() override { calls.emplace_back("CreateSplash"); }
    void DestroySplash() override { calls.emplace_back("DestroySplash"); }
    void PaintStretched(const HDIB& picture, const Rect& source) override;
    void PostQuit(int code) override;

    // ISaverDesktop
    [[nodiscard]] Point CursorPos() override { return cursor; }
    void SetCursorPos(Point position) override { cursor = position; }
    [[nodiscard]] bool SupportsVisualStyles() override { return false; }
    [[nodiscard]] DesktopMetrics Metrics() override { return {}; }
    [[nodiscard]] bool CreateUiFont(int, std::string_view, int, int, bool) override { return true; }
    void DeleteUiFonts() override {}

private:
    HeadlessScreen& m_screen;
    Rect m_screenRect;
    Rect m_desktopRect;
};

// Media engines for the headless host: FLI/FLC clips get headless clip windows over the screen,
// the outside engines are present as the caller sets but have no windows here, and every request
// is recorded: "CreateMediaWindow PATH", "IsEnginePresent N", "CreateSystemMediaWindow PATH",
// "SetBusyCursor", "RestoreCursor N". The system's own framework renders nothing here unless the
// caller gives it a way to make windows.
class SilentMediaEngines final : public platform::IMediaEngines {
public:
    // Clip windows are drawn over the screen when there is one.
    explicit SilentMediaEngines(HeadlessScreen* screen = nullptr) : m_screen(screen) {}

    std::vector<std::string> requests;
    // The engines the pretended machine has installed.
    std::set<platform::MediaEngine> presentEngines;
    // Makes the windows of the system's own media framework; none when empty.
    std::function<std::unique_ptr<CMediaWnd>(const std::string&)> systemWindows;

    [[nodiscard]] bool IsEnginePresent(platform::MediaEngine engine) override;
    [[nodiscard]] std::unique_ptr<platform::IClipWindow> CreateClipWindow() override;
    [[nodiscard]] std::unique_ptr<CMediaWnd> CreateEngineWindow(platform::MediaEngine) override {
        return nullptr;
    }
    [[nodiscard]] std::unique_ptr<CMediaWnd>
    CreateSystemMediaWindow(const std::string& path) override;
    [[nodiscard]] platform::CursorToken SetBusyCursor() override;
    void RestoreCursor(platform::CursorToken cursor) override;

    // Runs the frame timers of the clip windows that still exist for this much host time.
    void AdvanceClipTime(int milliseconds);
    // The clip windows made so far that have not been deleted, oldest first.
    [[nodiscard]] const std::vector<HeadlessClipWindow*>& ClipWindows() const { return m_clips; }

private:
    HeadlessScreen* m_screen;
    std::vector<HeadlessClipWindow*> m_clips;
    platform::CursorToken m_cursor = 1;
};

} // namespace showsaver::headless
