// Which engine plays what on Windows. The core's kinds table names the vendor engine a clip
// needs; here the player's glue for each engine, and the system's own framework where the
// engine is gone.
#include "hosts/win32/engines/engine_choice.h"

#include "core/saver/master_mute.h"
#include "core/saver/preferences.h"
#include "hosts/win32/engines/directshow.h"
#include "hosts/win32/engines/flash.h"
#include "hosts/win32/engines/media_player.h"
#include "hosts/win32/engines/quicktime.h"
#include "hosts/win32/engines/realmedia.h"
#include "hosts/win32/win32_clip_window.h"
#include "hosts/win32/win32_media_engines.h"

namespace showsaver::win32 {

// True when either the master mute is currently on or the preferences mute sound; it reads the
// state at the moment of the call.
bool IsClipMuted() {
    return TheMasterMute().current || ThePreferences().muteSound;
}

std::unique_ptr<CMediaWnd> CreateVendorClipWindow(platform::MediaEngine engine, HWND showWindow,
                                                  const GdiPresenter& presenter,
                                                  platform::IMediaEngines& engines) {
    // Each vendor engine gets its own window type, built on a new clip window inside the show
    // window; an engine value not listed here yields null.
    switch (engine) {
    case platform::MediaEngine::WindowsMediaPlayer:
        return std::make_unique<CMediaPlayerWnd>(
            std::make_unique<Win32ClipWindow>(showWindow, presenter), engines);
    case platform::MediaEngine::ShockwaveFlash:
        return std::make_unique<CFlashWnd>(std::make_unique<Win32ClipWindow>(showWindow, presenter),
                                           engines);
    case platform::MediaEngine::QuickTime:
        return std::make_unique<CQuickTimeWnd>(
            std::make_unique<Win32ClipWindow>(showWindow, presenter), engines);
    case platform::MediaEngine::RealPlayer:
        return std::make_unique<CRealMediaWnd>(
            std::make_unique<Win32ClipWindow>(showWindow, presenter), engines);
    }
    return nullptr;
}

std::unique_ptr<CMediaWnd> CreateDirectShowClipWindow(const std::string& path, HWND showWindow,
                                                      const GdiPresenter& presenter) {
    // The file is rendered before any window is built, so a file DirectShow can't play returns
    // null without creating a window; the graph then moves into the clip window.
    auto graph = std::make_unique<DirectShowGraph>();
    if (!graph->Render(path)) {
        return nullptr;
    }
    return std::make_unique<CDirectShowWnd>(
        std::make_unique<Win32ClipWindow>(showWindow, presenter), std::move(graph));
}

std::unique_ptr<platform::IMusicEngine> CreateMusicEngine(HWND musicWindow,
                                                          platform::IMusicEvents* events) {
    // The Media Player engine is used whenever it is installed, otherwise DirectShow; musicWindow
    // is passed only to the Media Player engine, since the DirectShow engine makes its own message
    // window.
    if (IsEngineInstalled(platform::MediaEngine::WindowsMediaPlayer)) {
        return std::make_unique<MediaPlayerMusicEngine>(musicWindow, events);
    }
    return std::make_unique<DirectShowMusicEngine>(events);
}

} // namespace showsaver::win32
