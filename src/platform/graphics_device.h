#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

#include <cstdint>

namespace showsaver::platform {

// A device context of the host's drawing system; opaque to the core.
enum class DeviceContext : std::uintptr_t { None = 0 };
// A device-dependent bitmap of the host; opaque to the core, owned by whoever received it.
enum class BitmapHandle : std::uintptr_t { None = 0 };

// A rectangle in device pixels; right and bottom are exclusive.
using DeviceRect = Rect;

// The picture operations that need a real device. Pictures are packed DIBs (core/imaging);
// every call runs on the show's window thread.
class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;
    // Draws the source rectangle (top-down) of the picture into the destination rectangle,
    // unscaled when both have the same size, else stretched colour-on-colour. The palette,
    // when given, is realised as a background palette first. Returns the device's result; 0
    // for a null picture.
    [[nodiscard]] virtual int DibDraw(DeviceContext dc, const DeviceRect& destination,
                                      const HDIB& dib, const DeviceRect& source,
                                      const Palette* palette) = 0;
    // A packed DIB of the bitmap, 1, 4, 8 or 24 bits by the bitmap's depth; the default
    // palette when none is given. Null on failure. The bitmap stays the caller's.
    [[nodiscard]] virtual HDIB DibFromBitmap(BitmapHandle bitmap, const Palette* palette) = 0;
    // A copy of that part of the screen (not clipped to it); None for an empty rectangle. The
    // caller releases it with DeleteBitmap.
    [[nodiscard]] virtual BitmapHandle CaptureScreenBitmap(const DeviceRect& rect) = 0;
    // Releases a bitmap returned by CaptureScreenBitmap.
    virtual void DeleteBitmap(BitmapHandle bitmap) = 0;
    // CaptureScreenBitmap and DibFromBitmap with the system palette; the temporaries are freed.
    [[nodiscard]] virtual HDIB CaptureScreenDib(const DeviceRect& rect) = 0;
    // The current system palette entries; empty when the device reports no palette size.
    [[nodiscard]] virtual Palette CreateSystemPalette() = 0;
};

} // namespace showsaver::platform
