/*
 * Part of the X screen is copied into a bottom-up 24-bit picture. Each call opens its own display
 * connection, clips the asked rectangle to the screen and reads only the visible part with
 * XGetImage. Each pixel is then unpacked through the image's channel masks, and the image and
 * connection are released before returning.
 */
#include "hosts/linux/x11_graphics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace showsaver::linux_host {

HDIB X11Graphics::CaptureScreenDib(const platform::DeviceRect& rect) {
    if (rect.IsEmpty()) {
        return {};
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {};
    }
    const int screen = DefaultScreen(display);
    const Rect visible =
        Intersect(rect, Rect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    // The picture has the full asked size. Rows and columns outside the visible part keep what
    // DibCreate gave them.
    HDIB picture = DibCreate(rect.Width(), rect.Height(), 24);
    XImage* image = nullptr;
    if (picture && !visible.IsEmpty()) {
        image = XGetImage(display, RootWindow(display, screen), visible.left, visible.top,
                          static_cast<unsigned>(visible.Width()),
                          static_cast<unsigned>(visible.Height()), AllPlanes, ZPixmap);
    }
    // This is reached when DibCreate fails, when the rectangle lies wholly off the screen, or when
    // XGetImage fails. The display is closed and null is returned.
    if (image == nullptr) {
        XCloseDisplay(display);
        return {};
    }
    // The mask's lowest set bit and width give each channel's place (8 bits each on a true-colour
    // screen; fewer are widened).
    const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1U) == 0) {
            ++shift;
        }
        const unsigned long bits = mask >> shift;
        const unsigned long value = (pixel & mask) >> shift;
        // For example, mask 0xF800 gives shift 11 and bits 31, so a value of 31 becomes 255 and 16
        // becomes 131.
        return static_cast<std::uint8_t>(value * 255 / bits);
    };
    std::uint8_t* bits = DibBits(picture);
    const std::uint64_t stride = DibStride(rect.Width(), 24);
    for (int y = 0; y < visible.Height(); ++y) {
        const int row = visible.top - rect.top + y;
        // The picture is bottom-up.
        std::uint8_t* line = bits + static_cast<std::uint64_t>(rect.Height() - 1 - row) * stride;
        for (int x = 0; x < visible.Width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Three bytes per pixel, in blue, green, red order, offset by how far the visible part
            // starts right of the rectangle.
            std::uint8_t* at = line + static_cast<std::size_t>(visible.left - rect.left + x) * 3;
            at[0] = channel(pixel, image->blue_mask);
            at[1] = channel(pixel, image->green_mask);
            at[2] = channel(pixel, image->red_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return picture;
}

} // namespace showsaver::linux_host
