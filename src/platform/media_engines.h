#pragma once

#include "core/base/bytes.h"

#include <memory>
#include <string>
#include <string_view>

namespace showsaver::platform {

// How an intro clip window places itself, taken from the document and the screen.
struct MediaWindowSettings {
    // The window is a child of the saver window rather than a window of its own.
    bool embedded = true;
    bool customPlacement = true;
    bool sizeRelativeToScreen = false;
    // The clip's centre on a reference screen and its scale, in percent.
    int centerX = 320;
    int centerY = 240;
    int percentX = 100;
    int percentY = 100;
    // The clip repeats until the show ends.
    bool loop = false;
    // The reference screen: 640 × 480 in preview, else the primary monitor's size.
    int showWidth = 640;
    int showHeight = 480;
};

// A media clip in a window of its own over the stage. Owned by the show view.
class IMediaWindow {
public:
    virtual ~IMediaWindow() = default;
    // Takes the placement; called once before Create.
    virtual void Configure(const MediaWindowSettings& settings) = 0;
    // Opens the clip and creates the window as a child of the saver window; false on failure.
    [[nodiscard]] virtual bool Create(const std::string& path) = 0;
    // The per-tick operation (every 50 ms of the show).
    virtual void Tick() = 0;
    // The clip has played to its end (never set while it loops).
    [[nodiscard]] virtual bool IsFinished() const = 0;
    // The window still exists.
    [[nodiscard]] virtual bool HasWindow() const = 0;
    // Destroys the window and closes the clip.
    virtual void DestroyWindow() = 0;
};

// The clip engines. (The background music is the core's, reaching the host through ISound.)
class IMediaEngines {
public:
    virtual ~IMediaEngines() = default;
    // A new, not yet created window for the clip, by the file's kind; null (after telling the
    // user about a missing engine) when no engine plays it.
    [[nodiscard]] virtual std::unique_ptr<IMediaWindow>
    CreateMediaWindow(const std::string& path) = 0;
};

} // namespace showsaver::platform
