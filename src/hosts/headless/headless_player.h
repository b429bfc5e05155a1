#pragma once

#include "core/news/news_reader.h"
#include "core/saver/saver_session.h"
#include "core/show/session_show_view.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_screen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace showsaver::headless {

// How a package is played without a display.
struct PlayerOptions {
    // The file holding the package, and where in it the package starts.
    std::string modulePath;
    std::uint64_t packageOffset = 0;
    // The one monitor of the pretended desktop, and its colour depth (8, 16 or 32). In preview the
    // size is also the preview window's client area, into which the show is scaled.
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;
    // More than one monitor: their rectangles on the desktop, the primary first, with the
    // desktop's top left at (0, 0); the screen then covers them all and width and height are
    // ignored outside the preview. Empty: the one monitor of width × height.
    std::vector<Rect> monitors;
    // The generator's seed (the clock's reading when the window is created).
    std::uint32_t seed = 1;
    // The live preview (a 640 × 480 show scaled into the window, no splash, muted) instead of the
    // full-screen saver.
    bool preview = false;
    // The scratch folder the player expands its files into; it must exist.
    std::string scratchFolder;
    // Runs the feed download on a thread of its own that nobody waits for, as the Windows and
    // Linux players do, instead of inside window creation.
    bool downloadOnThread = false;
};

// The saver's whole life on the headless host: start-up, window creation, timer ticks and
// destruction, with the window's paints run as the platform's message loop would run them. The
// process-wide state of the saver is reset when the player is made, so one player runs at a time.
//
// Unless asked otherwise, the feed download runs to its end inside window creation instead of on
// a thread of its own: the news are then ready for the first step, and the frames never depend
// on how fast a thread ran. (A feed on a server that never answers would hold the player; rendering
// is for local feeds and servers that answer.)
class HeadlessPlayer {
public:
    // The host is borrowed: the player sets its module, monitors, depth, clock and resources.
    HeadlessPlayer(HeadlessHost& host, const PlayerOptions& options);
    ~HeadlessPlayer();
    HeadlessPlayer(const HeadlessPlayer&) = delete;
    HeadlessPlayer& operator=(const HeadlessPlayer&) = delete;

    // Start-up and window creation. False when the player told the user about a failure (an
    // unreadable package or a document that does not load); the messages are in the host's.
    [[nodiscard]] bool Create();
    // One tick of the show timer, then the paint it left pending.
    void Tick();
    // Destroys the window (once; also done by the destructor).
    void Destroy();

    [[nodiscard]] HeadlessScreen& Screen() { return m_screen; }
    [[nodiscard]] HeadlessSaverWindow& Window() { return m_window; }
    [[nodiscard]] SilentMediaEngines& Media() { return m_media; }
    [[nodiscard]] SaverSession& Session() { return m_session; }
    [[nodiscard]] NewsReader& News() { return m_news; }
    [[nodiscard]] SessionShowView& Show() { return m_show; }

private:
    HeadlessHost& m_host;
    PlayerOptions m_options;
    HeadlessScreen m_screen;
    HeadlessSaverWindow m_window;
    SilentMediaEngines m_media;
    SessionShowView m_show;
    NewsReader m_news;
    SaverSession m_session;
    bool m_created = false;
};

// Resets the saver's process-wide state (application, package header, preferences, monitors,
// mute, document, scratch folder, news box, music) to what a new process starts with.
void ResetSaverState();

} // namespace showsaver::headless
