/*
 * A fixed picture is shown in a child X window. Create opens a private display connection and
 * requires a default visual matching the blue, green, red, unused byte layout. It then makes the
 * window, wraps the pixel buffer in an XImage, maps the window and paints it. Pump drains that
 * connection's events and repaints once if any exposure arrived. Destroy detaches the buffer from
 * the image, destroys the window and closes the display; Create calls it first, so a second Create
 * replaces the first window.
 */
#include "hosts/linux/x11_picture_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace showsaver::linux_host {

// SDL_VERSION must fill info.version before SDL_GetWindowWMInfo is asked. A null window, a failed
// query or a non-X11 subsystem all give 0.
std::uint64_t X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.info.x11.window);
}

X11PictureWindow::~X11PictureWindow() {
    Destroy();
}

bool X11PictureWindow::Create(std::uint64_t parent, const Rect& rect, Bytes pixels) {
    Destroy();
    // For example, a 320 × 200 rectangle needs exactly 256000 bytes.
    if (rect.IsEmpty() ||
        pixels.size() != static_cast<std::size_t>(rect.Width()) * rect.Height() * 4) {
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) < 24 || visual->red_mask != 0xFF0000 ||
        visual->blue_mask != 0xFF) {
        // The picture is kept in the screen's own 32-bit layout only.
        XCloseDisplay(display);
        return false;
    }
    // These are stored before the window is made, so every later Destroy closes this connection.
    m_display = display;
    m_pixels = std::move(pixels);
    m_rect = rect;
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask;
    // With no background pixmap, the server paints nothing into the window itself; Paint supplies
    // every pixel.
    attributes.background_pixmap = None;
    m_window = XCreateWindow(display, static_cast<Window>(parent), rect.left, rect.top,
                             static_cast<unsigned>(rect.Width()),
                             static_cast<unsigned>(rect.Height()), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    // The image points straight at m_pixels' buffer, with 4 bytes per pixel and rows of width × 4
    // bytes. That buffer must stay unchanged for as long as the image lives.
    XImage* image = XCreateImage(
        display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
        reinterpret_cast<char*>(m_pixels.data()), static_cast<unsigned>(rect.Width()),
        static_cast<unsigned>(rect.Height()), 32, rect.Width() * 4);
    if (image == nullptr) {
        Destroy();
        return false;
    }
    // With the least significant byte first, each 32-bit pixel reads its bytes as blue, green,
    // red, unused, which matches the masks checked above.
    image->byte_order = LSBFirst;
    m_image = image;
    XMapRaised(display, m_window);
    Paint();
    return true;
}

void X11PictureWindow::Paint() {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr || m_window == 0 || m_image == nullptr) {
        return;
    }
    const GC gc = DefaultGC(display, DefaultScreen(display));
    XPutImage(display, m_window, gc, static_cast<XImage*>(m_image), 0, 0, 0, 0,
              static_cast<unsigned>(m_rect.Width()), static_cast<unsigned>(m_rect.Height()));
    XFlush(display);
}

void X11PictureWindow::Pump() {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr) {
        return;
    }
    bool exposed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Several exposures in one drain lead to a single Paint.
        exposed = exposed || event.type == Expose;
    }
    if (exposed) {
        Paint();
    }
}

void X11PictureWindow::Destroy() {
    auto* display = static_cast<Display*>(m_display);
    if (m_image != nullptr) {
        auto* image = static_cast<XImage*>(m_image);
        // The pixels are ours, not Xlib's.
        image->data = nullptr;
        XDestroyImage(image);
        m_image = nullptr;
    }
    if (display != nullptr) {
        if (m_window != 0) {
            XDestroyWindow(display, m_window);
        }
        XCloseDisplay(display);
    }
    // After this reset, Exists is false and Paint and Pump return at once.
    m_window = 0;
    m_display = nullptr;
    m_pixels.clear();
}

} // namespace showsaver::linux_host
