#pragma once

#include "hosts/win32/windows_api.h"
#include "platform/graphics_device.h"

#include <cstdint>

namespace showsaver::win32 {

// A device context handle as the core carries it.
[[nodiscard]] inline HDC ToHdc(platform::DeviceContext dc) {
    return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(dc));
}
[[nodiscard]] inline platform::DeviceContext FromHdc(HDC dc) {
    return static_cast<platform::DeviceContext>(reinterpret_cast<std::uintptr_t>(dc));
}
// A bitmap handle as the core carries it.
[[nodiscard]] inline HBITMAP ToHbitmap(platform::BitmapHandle bitmap) {
    return reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(bitmap));
}
[[nodiscard]] inline platform::BitmapHandle FromHbitmap(HBITMAP bitmap) {
    return static_cast<platform::BitmapHandle>(reinterpret_cast<std::uintptr_t>(bitmap));
}

// A GDI logical palette with the entries; null for an empty palette. The caller deletes it.
[[nodiscard]] HPALETTE CreateLogicalPalette(const Palette& entries);

// Draws a packed DIB's whole picture at (x, y) at its own size; returns the rows drawn.
int DrawPackedDib(HDC dc, int x, int y, const HDIB& dib);

// Draws the source rectangle (top-down, right and bottom exclusive) of the picture into the
// destination rectangle: 1:1 when both have the same size, else stretched colour-on-colour. The
// palette, when given, is selected as a background palette and realised first, and the
// context's previous palette is put back afterwards. Returns GDI's result; 0 for a null picture.
int DrawDibRect(HDC dc, const Rect& destination, const HDIB& dib, const Rect& source,
                HPALETTE palette);

// A packed DIB of the bitmap (1, 4, 8 or 24 bits by its depth), its colours read through the
// palette, or through the default palette when it is null. Null on failure.
[[nodiscard]] HDIB DibFromBitmapHandle(HBITMAP bitmap, HPALETTE palette);

// The picture operations of the show through GDI on the screen.
class Win32GraphicsDevice final : public platform::IGraphicsDevice {
public:
    [[nodiscard]] int DibDraw(platform::DeviceContext dc, const platform::DeviceRect& destination,
                              const HDIB& dib, const platform::DeviceRect& source,
                              const Palette* palette) override;
    [[nodiscard]] HDIB DibFromBitmap(platform::BitmapHandle bitmap,
                                     const Palette* palette) override;
    [[nodiscard]] platform::BitmapHandle
    CaptureScreenBitmap(const platform::DeviceRect& rect) override;
    void DeleteBitmap(platform::BitmapHandle bitmap) override;
    [[nodiscard]] HDIB CaptureScreenDib(const platform::DeviceRect& rect) override;
    [[nodiscard]] Palette CreateSystemPalette() override;
    [[nodiscard]] int DrawDibBits(platform::DeviceContext dc, int x, int y,
                                  const HDIB& dib) override;
    [[nodiscard]] bool MakeIdentityPalette(Palette& palette) override;
};

} // namespace showsaver::win32
