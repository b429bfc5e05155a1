#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"
#include "core/imaging/dib.h"
#include "platform/graphics_device.h"

#include <cstdint>

namespace showsaver::platform {

// How the colour table handed with a frame transfer is read.
enum class DibColors {
    // Entries are (blue, green, red, 0) colours.
    Rgb,
    // Entries are 16-bit indexes into the palette realised in the context.
    PaletteIndexes,
};

// One 1:1 copy of a rectangle of the show's frame to the saver window.
struct FrameTransfer {
    // Where the pixels land in the window's client area (top-down); the source has its size.
    Rect destination;
    // The frame's column and row, counted from the bottom (the frame is stored bottom-up), of
    // the source rectangle's bottom-left pixel.
    int sourceX = 0;
    int sourceRow = 0;
    // The bitmap information the transfer uses: the 40-byte header and its colour table, or for
    // an 8-bit frame on an 8-bit screen the header followed by 256 palette indexes.
    ByteView info;
    // The frame's pixel rows, bottom row first.
    ByteView bits;
    DibColors colors = DibColors::Rgb;
};

// The saver window as the stage presents into it. Every call runs on the show's window thread.
class IPresenter {
public:
    virtual ~IPresenter() = default;
    // A drawing context of the whole window, released with ReleaseWindowContext.
    [[nodiscard]] virtual DeviceContext AcquireWindowContext() = 0;
    virtual void ReleaseWindowContext(DeviceContext dc) = 0;
    // The window's client rectangle, (0, 0) at its top-left corner.
    [[nodiscard]] virtual Rect ClientRect() = 0;
    // The part of the client area the context may draw on (a paint context's update area).
    [[nodiscard]] virtual Rect ClipBox(DeviceContext dc) = 0;
    // Selects the palette into the context as a foreground palette and realises it; returns how
    // many entries of the system palette changed.
    virtual int RealizePalette(DeviceContext dc, const Palette& palette) = 0;
    // Copies a rectangle of the frame to the same position of the window.
    virtual void TransferFrameRect(DeviceContext dc, const FrameTransfer& transfer) = 0;
    // Draws a picture of the client area's size over the whole client area (the preview),
    // realising the palette first when one is given.
    virtual void DrawScaledFrame(DeviceContext dc, const HDIB& picture, const Palette* palette) = 0;
    // Invalidates the whole window, erasing its background at the next paint.
    virtual void InvalidateWindow() = 0;
};

// What the show asks of the saver window besides drawing.
class IShowWindow {
public:
    virtual ~IShowWindow() = default;
    // Hides the pointer over the saver window.
    virtual void HideCursor() = 0;
    // Sends all mouse input to the saver window, and gives it back.
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Shows the saver window and paints what is invalid at once.
    virtual void ShowAndUpdate() = 0;
    // Gives the saver window the keyboard focus and makes it the active window.
    virtual void FocusAndActivate() = 0;
    // Makes the saver window the active window.
    virtual void MakeActive() = 0;
    // Handles every message waiting for the thread, so that other windows repaint first.
    virtual void PumpMessages() = 0;
};

} // namespace showsaver::platform
