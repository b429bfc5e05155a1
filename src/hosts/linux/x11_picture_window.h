#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"

#include <SDL.h>
#include <cstdint>

namespace showsaver::linux_host {

// The X window behind an SDL window; 0 when it has none (another video driver).
[[nodiscard]] std::uint64_t X11WindowOf(SDL_Window* window);

// A child X window that shows a fixed picture (the splash) over its parent: the parent's drawing
// is clipped around it, and it repaints itself when uncovered. It has a display connection of
// its own, whose events Pump handles.
class X11PictureWindow {
public:
    X11PictureWindow() = default;
    ~X11PictureWindow();
    X11PictureWindow(const X11PictureWindow&) = delete;
    X11PictureWindow& operator=(const X11PictureWindow&) = delete;

    // Shows width × height pixels (blue, green, red, unused; top row first) at rect's top-left
    // corner of the parent window. False when the window can't be made.
    [[nodiscard]] bool Create(std::uint64_t parent, const Rect& rect, Bytes pixels);
    void Destroy();
    // Repaints after an exposure; call once per turn of the event loop.
    void Pump();
    [[nodiscard]] bool Exists() const { return m_window != 0; }

private:
    void Paint();

    void* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_image = nullptr;
    Bytes m_pixels;
    Rect m_rect;
};

} // namespace showsaver::linux_host
