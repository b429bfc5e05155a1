#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"
#include "platform/media_engines.h"

#include <functional>
#include <string>
#include <vector>

namespace showsaver::headless {

class HeadlessScreen;

// A clip's window without a display: a rectangle over the headless screen that shows the last
// frame drawn into it, stretched, over whatever the stage presented beneath. Its frame timer runs
// on the host's time (AdvanceTime); a posted frame message is handled right after the timer
// period that posted it, as a message loop with nothing else to do would.
class HeadlessClipWindow final : public platform::IClipWindow {
public:
    // Without a screen the window keeps its frame but draws nowhere.
    explicit HeadlessClipWindow(HeadlessScreen* screen) : m_screen(screen) {}
    ~HeadlessClipWindow() override;
    HeadlessClipWindow(const HeadlessClipWindow&) = delete;
    HeadlessClipWindow& operator=(const HeadlessClipWindow&) = delete;

    [[nodiscard]] bool Create(platform::IClipWindowEvents& events, const Rect& rect,
                              bool child) override;
    [[nodiscard]] bool Exists() const override { return m_exists; }
    void Move(const Rect& rect) override;
    void Show(bool visible) override;
    void Destroy() override;
    [[nodiscard]] bool StartFrameTimer(int periodMs) override;
    void KillFrameTimer() override;
    void PostFrameMessage() override { ++m_postedMessages; }
    void InvalidateAndUpdate() override;
    void DrawFrame(const HDIB& frame, bool firstDraw) override;

    // Runs the window's timer for this many milliseconds of the host's time.
    void AdvanceTime(int milliseconds);
    // Draws the window's frame over the screen when it is visible (after the stage presented).
    void DrawOnScreen() const;

    [[nodiscard]] const Rect& WindowRect() const { return m_rect; }
    [[nodiscard]] bool Visible() const { return m_visible; }
    [[nodiscard]] bool Child() const { return m_child; }
    [[nodiscard]] int FramesDrawn() const { return m_framesDrawn; }
    [[nodiscard]] const HDIB& Frame() const { return m_frame; }

    // Called with the window when it is deleted (the engines forget it).
    std::function<void(HeadlessClipWindow*)> onDelete;

private:
    HeadlessScreen* m_screen;
    platform::IClipWindowEvents* m_events = nullptr;
    bool m_exists = false;
    bool m_visible = false;
    bool m_child = false;
    Rect m_rect;
    int m_timerPeriodMs = 0;
    int m_timerElapsedMs = 0;
    int m_postedMessages = 0;
    int m_framesDrawn = 0;
    HDIB m_frame;
};

} // namespace showsaver::headless
