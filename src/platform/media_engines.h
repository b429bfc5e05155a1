#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace showsaver {
class CMediaWnd;
class HDIB;
} // namespace showsaver

namespace showsaver::platform {

// The outside engines a clip may need. The presence check of each is the host's (registry and
// file versions on Windows, the media framework's plug-ins elsewhere); the core asks once per
// process and keeps the answer.
enum class MediaEngine { WindowsMediaPlayer, ShockwaveFlash, QuickTime, RealPlayer };

// What a clip's real window reports to the clip that owns it (the core's CMediaWnd).
class IClipWindowEvents {
public:
    virtual ~IClipWindowEvents() = default;
    // The window is going (WM_DESTROY), whoever destroys it; called before it is gone.
    virtual void OnDestroy() = 0;
    // The window's periodic frame timer fired. Real hosts call it on a timer thread.
    virtual void OnFrameTimer() = 0;
    // The frame message posted by PostFrameMessage arrived, on the window's own thread.
    virtual void OnFrameMessage() = 0;
    // The window needs painting (WM_PAINT); DrawFrame may be called from here.
    virtual void OnPaint() = 0;
};

// The real window behind a clip, owned by the clip. Deleting it destroys a window still standing
// without calling events. Input forwarding to the show window, cursor
// hiding and palette realisation are the host window's own business.
class IClipWindow {
public:
    virtual ~IClipWindow() = default;
    // Creates the window hidden, without a title, over the show window: a child of it when child,
    // else a pop-up it owns. rect is in show-window client coordinates. events is borrowed until
    // the window is destroyed. False when the window can't be made.
    [[nodiscard]] virtual bool Create(IClipWindowEvents& events, const Rect& rect, bool child) = 0;
    // Callable from the timer thread as well.
    [[nodiscard]] virtual bool Exists() const = 0;
    // Moves and sizes the window without repainting it.
    virtual void Move(const Rect& rect) = 0;
    virtual void Show(bool visible) = 0;
    // Destroys the window; events.OnDestroy runs first. Nothing when it does not exist.
    virtual void Destroy() = 0;
    // Starts or stops the periodic frame timer (events.OnFrameTimer every periodMs).
    [[nodiscard]] virtual bool StartFrameTimer(int periodMs) = 0;
    virtual void KillFrameTimer() = 0;
    // Queues one events.OnFrameMessage on the window's thread; callable from the timer thread.
    virtual void PostFrameMessage() = 0;
    // Invalidates the whole window and paints it at once (events.OnPaint).
    virtual void InvalidateAndUpdate() = 0;
    // Stretches an 8-bit palettised bottom-up frame, with its colour table, over the client area.
    // The first drawing realises the frame's palette in the foreground, later ones in the
    // background. Only from OnPaint.
    virtual void DrawFrame(const HDIB& frame, bool firstDraw) = 0;
};

// The cursor token a host hands out and takes back; 0 is no cursor.
using CursorToken = std::uintptr_t;

// The media engines of the host: presence checks, clip windows and the busy cursor. (The
// background music is the core's, reaching the host through ISound.)
class IMediaEngines {
public:
    virtual ~IMediaEngines() = default;
    // Whether the engine is installed and recent enough. Called at most once per engine.
    [[nodiscard]] virtual bool IsEnginePresent(MediaEngine engine) = 0;
    // A new, not yet created window for a clip the core draws itself (FLI/FLC); null when the
    // host has none.
    [[nodiscard]] virtual std::unique_ptr<IClipWindow> CreateClipWindow() = 0;
    // A new, not yet created clip window of the host's for an engine found present; null when the
    // host has no glue for that engine.
    [[nodiscard]] virtual std::unique_ptr<CMediaWnd> CreateEngineWindow(MediaEngine engine) = 0;
    // A new, not yet created clip window that plays the file through the system's own media
    // framework, asked for a video kind whose vendor engine is missing; null when the framework
    // can't render the file or the host has none.
    [[nodiscard]] virtual std::unique_ptr<CMediaWnd>
    CreateSystemMediaWindow(const std::string& path);
    // Sets the hourglass cursor and returns the one it replaced; puts a cursor back.
    [[nodiscard]] virtual CursorToken SetBusyCursor() = 0;
    virtual void RestoreCursor(CursorToken cursor) = 0;
};

} // namespace showsaver::platform
