/*
 * Implements a clip window for the host without a display. Create registers it as an overlay on
 * the headless screen, Show and DrawFrame put its last frame stretched over the screen, and
 * Destroy or deletion take it off again. Time passes only through AdvanceTime, which fires the
 * frame timer once per elapsed period. After each tick it handles the frame messages posted so
 * far. Every event goes to the IClipWindowEvents given to Create.
 */
#include "hosts/headless/headless_clip.h"

#include "hosts/headless/headless_screen.h"

namespace showsaver::headless {

HeadlessClipWindow::~HeadlessClipWindow() {
    // Deleting a window still standing takes it off the screen without calling back.
    if (m_screen != nullptr) {
        m_screen->RemoveOverlay(this);
    }
    if (onDelete) {
        onDelete(this);
    }
}

bool HeadlessClipWindow::Create(platform::IClipWindowEvents& events, const Rect& rect, bool child) {
    // A second Create on a living window fails and keeps the first events and rectangle. A new
    // window starts hidden.
    if (m_exists) {
        return false;
    }
    m_events = &events;
    m_rect = rect;
    m_child = child;
    m_visible = false;
    m_exists = true;
    if (m_screen != nullptr) {
        m_screen->AddOverlay(this);
    }
    return true;
}

void HeadlessClipWindow::Move(const Rect& rect) {
    m_rect = rect;
}

void HeadlessClipWindow::Show(bool visible) {
    // OnPaint fires only on the change from hidden to visible. On a window that does not exist,
    // Show leaves it hidden.
    const bool appears = visible && m_exists && !m_visible;
    m_visible = visible && m_exists;
    // A window that appears is painted at once, as its first paint message would do.
    if (appears) {
        m_events->OnPaint();
    }
    DrawOnScreen();
}

void HeadlessClipWindow::Destroy() {
    if (!m_exists) {
        return;
    }
    // OnDestroy runs while the window still counts as existing. Afterwards the timer and pending
    // messages are dropped, so AdvanceTime does nothing.
    m_events->OnDestroy();
    m_exists = false;
    m_visible = false;
    m_timerPeriodMs = 0;
    m_postedMessages = 0;
    if (m_screen != nullptr) {
        m_screen->RemoveOverlay(this);
        // The stage under the window is uncovered and waits for its repaint.
        m_screen->InvalidateWindow();
    }
}

bool HeadlessClipWindow::StartFrameTimer(int periodMs) {
    if (periodMs <= 0) {
        return false;
    }
    m_timerPeriodMs = periodMs;
    m_timerElapsedMs = 0;
    return true;
}

void HeadlessClipWindow::KillFrameTimer() {
    m_timerPeriodMs = 0;
}

void HeadlessClipWindow::InvalidateAndUpdate() {
    if (m_exists) {
        m_events->OnPaint();
    }
}

void HeadlessClipWindow::DrawFrame(const HDIB& frame, bool) {
    m_frame = DibCopy(frame);
    // Counted even while hidden; the frame reaches the screen only once the window is visible.
    ++m_framesDrawn;
    DrawOnScreen();
}

void HeadlessClipWindow::AdvanceTime(int milliseconds) {
    if (!m_exists || m_timerPeriodMs <= 0) {
        return;
    }
    m_timerElapsedMs += milliseconds;
    // Example: with a period of 100, passing 250 ms fires the timer twice and keeps 50 ms for the
    // next call. Each pass re-checks existence and period because a handler may destroy the window
    // or kill the timer.
    while (m_exists && m_timerPeriodMs > 0 && m_timerElapsedMs >= m_timerPeriodMs) {
        m_timerElapsedMs -= m_timerPeriodMs;
        m_events->OnFrameTimer();
        while (m_exists && m_postedMessages > 0) {
            --m_postedMessages;
            m_events->OnFrameMessage();
        }
    }
}

void HeadlessClipWindow::DrawOnScreen() const {
    if (m_screen != nullptr && m_exists && m_visible && m_frame) {
        m_screen->PutStretched(m_frame, m_rect);
    }
}

} // namespace showsaver::headless
