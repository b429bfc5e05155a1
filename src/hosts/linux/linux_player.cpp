#include "hosts/linux/linux_player.h"

#include "core/imaging/picture_file.h"
#include "core/news/news_reader.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/saver/saver_session.h"
#include "core/show/session_show_view.h"
#include "hosts/linux/gst_playback.h"
#include "hosts/linux/gtk_message_box.h"
#include "hosts/linux/linux_host.h"
#include "hosts/linux/linux_media_engines.h"
#include "hosts/linux/sdl_show_window.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace showsaver::linux_host {

namespace {

// How far the pointer may move (in pixels, across and down together) before the show ends.
constexpr int kMouseMoveThreshold = 4;

[[nodiscard]] SaverKey KeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
        return SaverKey::Space;
    case SDLK_END:
        return SaverKey::End;
    case SDLK_HOME:
        return SaverKey::Home;
    case SDLK_LEFT:
        return SaverKey::Left;
    case SDLK_UP:
        return SaverKey::Up;
    case SDLK_RIGHT:
        return SaverKey::Right;
    case SDLK_DOWN:
        return SaverKey::Down;
    case SDLK_F2:
        return SaverKey::F2;
    default:
        return SaverKey::Other;
    }
}

// Everything one show window needs, made before its creation and freed after its destruction.
struct ShowRuntime {
    ShowRuntime(SdlShowWindow& window, SdlSound& sound)
        : media(window, &sound), show(window, window, media), news(show),
          session(window, window, show, &news) {}

    LinuxMediaEngines media;
    SessionShowView show;
    // The news feed downloads on a detached thread of its own.
    NewsReader news;
    SaverSession session;
};

[[nodiscard]] WindowPlan PlanFor(const CommandLine& line, LinuxHost& host) {
    WindowPlan plan;
    switch (line.mode) {
    case PlayMode::FullScreen:
        plan.kind = WindowPlan::Kind::FullScreen;
        plan.rect = host.DesktopRect();
        break;
    case PlayMode::Preview:
    case PlayMode::ForeignWindow:
        plan.kind = WindowPlan::Kind::Foreign;
        plan.foreignWindow = line.windowId;
        break;
    default:
        plan.kind = WindowPlan::Kind::Own;
        plan.rect = Rect{0, 0, line.width, line.height};
        break;
    }
    return plan;
}

} // namespace

int PlayShow(const CommandLine& line, std::uint64_t packageOffset, const TestSwitches& switches) {
    LinuxHost host(std::filesystem::absolute(line.package).string(), packageOffset);
    host.fixedSeconds = switches.seed;
    // No sound device is no error: the show plays silently.
    (void)host.sound.Open();
    if (line.mode != PlayMode::Preview && line.mode != PlayMode::ForeignWindow) {
        // The player's messages in a box, as the system's player shows them; the preview and a
        // foreign window belong to another program, where only stderr has them. The toolkit opens
        // only when a message comes.
        host.showMessage = [caption = std::filesystem::path(line.package).stem().string()](
                               std::string_view text, platform::MessageIcon icon) {
            if (GtkReady()) {
                // SIGTERM (which SDL turns into its quit event) closes the box; the quit event
                // stays queued for the show's loop.
                ShowGtkMessageBox(caption, AnsiToUtf8(text, CodePageForLanguage(LanguageIndex())),
                                  icon, [] {
                                      SDL_PumpEvents();
                                      return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
                                  });
            }
        };
    }
    if (line.mute) {
        host.preferences.Force(platform::Hive::LocalMachine, SharedPreferencesKey(), "bMuteSound",
                               "1");
    }
    SdlShowWindow window;
    std::string error;
    if (!window.Open(PlanFor(line, host), error)) {
        std::cerr << "showsaver: can't open the show window: " << error << "\n";
        return 1;
    }
    const bool preview = line.mode == PlayMode::Preview;
    if (window.Plan().kind != WindowPlan::Kind::FullScreen) {
        // A show in a window is made for the window: its one monitor is the client area.
        host.windowAsMonitor = Rect{0, 0, window.Canvas().Width(), window.Canvas().Height()};
    }
    // Input ends the show in its own window and full screen; a foreign window's owner (the
    // settings or XScreenSaver) decides for itself.
    const bool inputEnds = window.Plan().kind != WindowPlan::Kind::Foreign;
    if (host.showMessage && inputEnds) {
        // A box shown while the show plays (a clip no engine plays) took the keyboard focus;
        // the show window gets it back when the box is gone, as the owner of a closed box does,
        // or the full-screen show would stand still as if the user had left it.
        host.showMessage = [box = std::move(host.showMessage),
                            &window](std::string_view text, platform::MessageIcon icon) {
            box(text, icon);
            if ((SDL_GetWindowFlags(window.Window()) & SDL_WINDOW_SHOWN) != 0) {
                window.FocusAndActivate();
            }
        };
    }

    // The package's side pictures (the fixed preview's, the splash's) decode by their kind.
    SetPictureFileDecoder(ReadPictureByKind);
    // Music that is not module music plays through GStreamer into the same sound stream.
    host.sound.engineFactory = [&host](platform::IMusicEvents& events) {
        return std::make_unique<GstMusicEngine>(events, host.sound);
    };
    ShowRuntime runtime(window, host.sound);
    SaverSession& session = runtime.session;
    window.paint = [&session] { (void)session.OnPaint(); };

    StartUpSaver(window);
    const Point initialCursor = window.CursorPos();
    const int messagesBefore = host.messagesShown;
    (void)session.OnCreate(preview);
    if (host.messagesShown != messagesBefore) {
        // The package or its document could not be read; the user was told.
        (void)session.OnDestroy();
        return 1;
    }
    // The system paints a window once when it is first shown.
    window.InvalidateWindow();
    window.ShowAndUpdate();
    if (inputEnds) {
        window.FocusAndActivate();
    }

    bool closing = false;
    bool everFocused = false;
    const auto close = [&closing] { closing = true; };
    std::uint64_t nextTick = SDL_GetTicks64() + kShowTimerPeriodMs;
    while (!closing && !window.quitCode) {
        const std::uint64_t now = SDL_GetTicks64();
        SDL_Event event;
        const int waitMs = nextTick > now ? static_cast<int>(nextTick - now) : 0;
        if (SDL_WaitEventTimeout(&event, waitMs) != 0) {
            do {
                switch (event.type) {
                case SDL_QUIT:
                    // SIGTERM and SIGINT arrive here as well.
                    close();
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.windowID != window.WindowId()) {
                        break;
                    }
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        window.Expose();
                    } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        window.focused = true;
                        everFocused = true;
                    } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && everFocused) {
                        window.focused = false;
                    } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        close();
                    }
                    break;
                case SDL_KEYDOWN:
                    if (inputEnds && !session.OnKeyDown(KeyOf(event.key.keysym.sym)).handled) {
                        close();
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (inputEnds) {
                        close();
                    }
                    break;
                case SDL_MOUSEMOTION:
                    window.NotePointer(event.motion.x, event.motion.y);
                    if (inputEnds && !session.OnMouseMove(event.motion.x).handled) {
                        const Point pointer = window.CursorPos();
                        if (std::abs(pointer.x - initialCursor.x) +
                                std::abs(pointer.y - initialCursor.y) >
                            kMouseMoveThreshold) {
                            close();
                        }
                    }
                    break;
                default:
                    break;
                }
            } while (!closing && SDL_PollEvent(&event) != 0);
        }
        if (closing) {
            break;
        }
        if (SDL_GetTicks64() >= nextTick) {
            // A late tick is not made up for: the show keeps its pace from now.
            nextTick = std::max(nextTick + kShowTimerPeriodMs, SDL_GetTicks64());
            if (window.TimerRunning() &&
                (!switches.tickLimit || session.ShowTicks() < *switches.tickLimit)) {
                (void)session.OnTimer();
                window.Flush();
                runtime.media.AdvanceClipTime(static_cast<int>(kShowTimerPeriodMs));
                host.sound.AdvanceMusicTime(kShowTimerPeriodMs);
                window.Flush();
                if (switches.tickLimit && session.ShowTicks() == *switches.tickLimit) {
                    // Tells a test that waits for the frame that it is on the screen.
                    std::cerr << "showsaver: tick " << *switches.tickLimit
                              << " reached, the show stands still\n";
                }
            }
        }
        window.Flush();
    }
    (void)session.OnDestroy();
    return window.quitCode.value_or(0);
}

} // namespace showsaver::linux_host
