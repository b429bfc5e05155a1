#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

#include <cstdint>
#include <string_view>

namespace showsaver {

// The desktop's measures the dialogs and the news box lay themselves out by.
struct DesktopMetrics {
    int screenDpiX = 96;
    int screenDpiY = 96;
    // Horizontal and vertical dialog base units.
    std::uint16_t dialogBaseUnitX = 8;
    std::uint16_t dialogBaseUnitY = 16;
};

// What the saver asks of the host's desktop outside its window, at start-up and shutdown. Every
// call runs on the user-interface thread.
class ISaverDesktop {
public:
    virtual ~ISaverDesktop() = default;
    // The pointer's position in screen coordinates.
    [[nodiscard]] virtual Point CursorPos() = 0;
    // Moves the pointer to a point in screen coordinates.
    virtual void SetCursorPos(Point position) = 0;
    // True when the system can show visual styles at all (Windows NT 5.1 or later).
    [[nodiscard]] virtual bool SupportsVisualStyles() = 0;
    // The desktop's pixels per inch and dialog base units.
    [[nodiscard]] virtual DesktopMetrics Metrics() = 0;
    // Makes shared font index (0 to 5) with that face, height in device units (negative: the
    // character height), weight (400 normal, 700 bold) and antialiasing; false when the face
    // can't be made. The host owns the font until DeleteUiFonts.
    [[nodiscard]] virtual bool CreateUiFont(int index, std::string_view face, int height,
                                            int weight, bool antialiased) = 0;
    // Deletes every shared font made so far.
    virtual void DeleteUiFonts() = 0;
};

// The saver window and its companion windows, as the session drives them. Every call runs on
// the user-interface thread while the window exists (between OnCreate and OnDestroy).
class ISaverWindow {
public:
    virtual ~ISaverWindow() = default;
    // Passes the creation to the platform's default saver procedure; returns its result.
    [[nodiscard]] virtual long DefaultCreate() = 0;
    // True when the saver window is the desktop's active window.
    [[nodiscard]] virtual bool IsActive() = 0;
    // Makes the saver window the active window.
    virtual void MakeActive() = 0;
    // The saver window's rectangle in screen coordinates.
    [[nodiscard]] virtual Rect ScreenRect() = 0;
    // Moves and sizes the saver window to a rectangle in screen coordinates.
    virtual void Place(const Rect& screenRect) = 0;
    // Invalidates the whole saver window and paints it at once.
    virtual void InvalidateAndUpdate() = 0;
    // Starts the show timer (id 1) with a period in milliseconds; false when it can't be set.
    [[nodiscard]] virtual bool StartTimer(std::uint32_t periodMs) = 0;
    // Stops the show timer.
    virtual void KillTimer() = 0;
    // Hides the pointer over the saver window.
    virtual void HideCursor() = 0;
    // Opens a black topmost window owned by the saver window over a monitor (screen
    // coordinates), shown at once.
    virtual void CreateBlankWindow(const Rect& monitor) = 0;
    // Destroys every black monitor window.
    virtual void DestroyBlankWindows() = 0;
    // Creates the splash window as a child of the saver window, shows and updates it.
    virtual void CreateSplash() = 0;
    // Destroys the splash window; nothing when there is none.
    virtual void DestroySplash() = 0;
    // Paints the saver window: the source rectangle of the picture stretched over the whole
    // client area. The picture stays the caller's.
    virtual void PaintStretched(const HDIB& picture, const Rect& source) = 0;
    // Posts the quit message with the exit code.
    virtual void PostQuit(int exitCode) = 0;
};

} // namespace showsaver
