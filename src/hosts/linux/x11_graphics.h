#pragma once

#include "platform/graphics_device.h"

namespace showsaver::linux_host {

// The desktop capture of the Linux player: XGetImage of the X screen's root window. The show's
// drawing goes through the presenter, so the device's other operations are those of a device
// without palettes or bitmaps (nothing drawn, no palette to match).
class X11Graphics final : public platform::IGraphicsDevice {
public:
    [[nodiscard]] int DibDraw(platform::DeviceContext, const platform::DeviceRect&, const HDIB&,
                              const platform::DeviceRect&, const Palette*) override {
        return 0;
    }
    [[nodiscard]] HDIB DibFromBitmap(platform::BitmapHandle, const Palette*) override { return {}; }
    [[nodiscard]] platform::BitmapHandle CaptureScreenBitmap(const platform::DeviceRect&) override {
        return platform::BitmapHandle::None;
    }
    void DeleteBitmap(platform::BitmapHandle) override {}
    // A 24-bit picture of that part of the screen; parts outside the screen are black. Null
    // where there is no X screen to read (a Wayland session without X).
    [[nodiscard]] HDIB CaptureScreenDib(const platform::DeviceRect& rect) override;
    [[nodiscard]] Palette CreateSystemPalette() override { return {}; }
    [[nodiscard]] int DrawDibBits(platform::DeviceContext, int, int, const HDIB&) override {
        return 0;
    }
    [[nodiscard]] bool MakeIdentityPalette(Palette&) override { return false; }
};

} // namespace showsaver::linux_host
