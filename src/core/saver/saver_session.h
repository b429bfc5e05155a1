#pragma once

#include "core/saver/session_news.h"

#include <cstdint>

namespace showsaver {

class ISaverDesktop;
class ISaverWindow;
class IShowView;

// What a message handler tells the host: consumed (with the result to return), or to be passed
// on to the platform's default saver procedure.
struct MessageAnswer {
    bool handled = false;
    long result = 0;

    [[nodiscard]] static MessageAnswer Handled(long value = 0) { return {true, value}; }
    [[nodiscard]] static MessageAnswer PassToDefault() { return {false, 0}; }
};

// The show timer's period, and the ticks in one second of it.
inline constexpr std::uint32_t kShowTimerPeriodMs = 50;
inline constexpr std::uint32_t kTicksPerSecond = 20;
// Without a splash the show begins on this tick; it is stepped from the first one.
inline constexpr std::uint32_t kBeginTickWithoutSplash = 4;
// The logical size of the live preview's show.
inline constexpr int kPreviewShowWidth = 640;
inline constexpr int kPreviewShowHeight = 480;

// The saver window's life, written once for every host: the host turns its window messages into
// these calls and passes a message to its default saver procedure whenever the answer says so.
// One session serves one saver window; every call runs on the user-interface thread.
class SaverSession {
public:
    // The parts are borrowed and outlive the session. Without news the session runs without
    // a download and leaves every key to the default procedure.
    SaverSession(ISaverDesktop& desktop, ISaverWindow& window, IShowView& show,
                 ISessionNews* news = nullptr);

    // The window was created, as the live or fixed preview or as the full-screen saver.
    MessageAnswer OnCreate(bool previewMode);
    // One tick of the 50 ms show timer.
    MessageAnswer OnTimer();
    MessageAnswer OnKeyDown(SaverKey key);
    // A pointer move; x is the low word of the message's position.
    MessageAnswer OnMouseMove(int x);
    MessageAnswer OnPaint();
    MessageAnswer OnQueryNewPalette();
    MessageAnswer OnDestroy();

    // Active ticks counted since the window was created.
    [[nodiscard]] std::uint32_t ShowTicks() const { return m_showTicks; }
    // The tick on which the splash ends and the show begins; 0 without a splash.
    [[nodiscard]] std::uint32_t SplashEndTick() const { return m_splashEndTick; }

private:
    void Step();
    [[nodiscard]] bool FixedPreview() const;

    ISaverDesktop& m_desktop;
    ISaverWindow& m_window;
    IShowView& m_show;
    ISessionNews& m_news;

    std::uint32_t m_showTicks = 0;
    std::uint32_t m_splashEndTick = 0;
    bool m_saverActive = true;
    bool m_saverWasActive = true;

    // What OnCreate set up, so that OnDestroy undoes exactly that.
    bool m_loaded = false;
    bool m_muteTaken = false;
    bool m_showOpened = false;
    bool m_blankWindowsCreated = false;
    bool m_downloadPrepared = false;
    bool m_timerRunning = false;
    bool m_fixedPreviewSized = false;
    int m_fixedPreviewWidth = 0;
    int m_fixedPreviewHeight = 0;
};

} // namespace showsaver
