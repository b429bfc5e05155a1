#pragma once

#include "core/media/media_wnd.h"
#include "hosts/win32/windows_api.h"
#include "platform/media_engines.h"
#include "platform/sound.h"

#include <memory>
#include <string>

namespace showsaver::win32 {

class GdiPresenter;

// Whether a clip plays without sound: the master output is muted, or the user asked for silence
// on a machine whose master output can't be muted.
[[nodiscard]] bool IsClipMuted();

// The window of a vendor engine the player found installed; null for an engine it has no glue
// for.
[[nodiscard]] std::unique_ptr<CMediaWnd> CreateVendorClipWindow(platform::MediaEngine engine,
                                                                HWND showWindow,
                                                                const GdiPresenter& presenter,
                                                                platform::IMediaEngines& engines);
// A clip window that plays the file through DirectShow; null when DirectShow can't render it.
[[nodiscard]] std::unique_ptr<CMediaWnd>
CreateDirectShowClipWindow(const std::string& path, HWND showWindow, const GdiPresenter& presenter);

// The engine for music that is not module music: the media-player control where it is
// installed, DirectShow otherwise.
[[nodiscard]] std::unique_ptr<platform::IMusicEngine>
CreateMusicEngine(HWND musicWindow, platform::IMusicEvents* events);

} // namespace showsaver::win32
