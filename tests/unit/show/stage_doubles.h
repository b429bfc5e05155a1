/*
 * Test doubles for ShowStage. RecordingPresenter records each transfer, scaled draw, palette
 * realisation and window-context use so tests can compare them. FakeShowWindow counts the window
 * operations, and NullGraphicsDevice returns empty results, zero or false for derived test devices
 * to override. ScreenHost sets the headless host's screen depth and resets the core's depth cache
 * when it is built and when it is destroyed. Rgb32 gives the pixel value a 32-bit frame holds for
 * a colour.
 */
#pragma once

#include "core/imaging/dib.h"
#include "core/show/stage.h"
#include "hosts/headless/headless_host.h"
#include "platform/presenter.h"

#include <optional>
#include <vector>

namespace showsaver::testing {

// A presenter that records every call instead of drawing.
class RecordingPresenter final : public platform::IPresenter {
public:
    // The info bytes are copied when the call is made, so the recorded header stays as it was at
    // the time of the transfer.
    struct Transfer {
        platform::FrameTransfer transfer;
        Bytes info; // a copy of the bitmap information handed over
    };
    // Keeps a copy of the scaled picture with its size and bit count, and whether a palette was
    // passed.
    struct Scaled {
        int width = 0;
        int height = 0;
        int bitCount = 0;
        HDIB picture;
        bool withPalette = false;
    };

    // Default client area; the stage tests set their own.
    Rect client{0, 0, 640, 480};
    // When unset, ClipBox returns the client rectangle, so a transfer is cut only by the client
    // area.
    std::optional<Rect> clipBox;
    // Returned by RealizePalette as the number of entries changed; the stage tests expect a window
    // invalidation only when it is nonzero.
    int paletteChanges = 0;

    std::vector<Transfer> transfers;
    std::vector<Scaled> scaled;
    std::vector<Palette> realized;
    int contextsAcquired = 0;
    int contextsReleased = 0;
    int invalidations = 0;

    // Always hands out context 7; the acquired and released counts let tests check that every
    // context is given back.
    platform::DeviceContext AcquireWindowContext() override {
        ++contextsAcquired;
        return platform::DeviceContext{7};
    }
    void ReleaseWindowContext(platform::DeviceContext) override { ++contextsReleased; }
    Rect ClientRect() override { return client; }
    Rect ClipBox(platform::DeviceContext) override { return clipBox.value_or(client); }
    int RealizePalette(platform::DeviceContext, const Palette& palette) override {
        realized.push_back(palette);
        return paletteChanges;
    }
    void TransferFrameRect(platform::DeviceContext, const platform::FrameTransfer& t) override {
        transfers.push_back({t, Bytes(t.info.begin(), t.info.end())});
    }
    void DrawScaledFrame(platform::DeviceContext, const HDIB& picture,
                         const Palette* palette) override {
        scaled.push_back({DibWidth(picture), DibHeight(picture), DibBitCount(picture),
                          DibCopy(picture), palette != nullptr});
    }
    void InvalidateWindow() override { ++invalidations; }

    // Destination rectangles of the recorded transfers, in call order.
    [[nodiscard]] std::vector<Rect> Destinations() const {
        std::vector<Rect> out;
        for (const Transfer& t : transfers) {
            out.push_back(t.transfer.destination);
        }
        return out;
    }
};

// The saver window's other operations, counted.
class FakeShowWindow final : public platform::IShowWindow {
public:
    int cursorHides = 0;
    int captures = 0;
    int releases = 0;
    int updates = 0;
    int focuses = 0;
    int activations = 0;
    int pumps = 0;

    void HideCursor() override { ++cursorHides; }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void ShowAndUpdate() override { ++updates; }
    void FocusAndActivate() override { ++focuses; }
    void MakeActive() override { ++activations; }
    void PumpMessages() override { ++pumps; }
};

// A graphics device that does nothing: no drawing, no captures, no palettes. Tests override
// the operations they watch.
class NullGraphicsDevice : public platform::IGraphicsDevice {
public:
    // Every operation draws nothing and returns zero, an empty value or false. MakeIdentityPalette
    // leaves the palette it is given unchanged.
    int DibDraw(platform::DeviceContext, const Rect&, const HDIB&, const Rect&,
                const Palette*) override {
        return 0;
    }
    HDIB DibFromBitmap(platform::BitmapHandle, const Palette*) override { return {}; }
    platform::BitmapHandle CaptureScreenBitmap(const Rect&) override { return {}; }
    void DeleteBitmap(platform::BitmapHandle) override {}
    HDIB CaptureScreenDib(const Rect&) override { return {}; }
    Palette CreateSystemPalette() override { return {}; }
    int DrawDibBits(platform::DeviceContext, int, int, const HDIB&) override { return 0; }
    bool MakeIdentityPalette(Palette&) override { return false; }
};

// A host whose screen has the given colour depth; the core's kept depth follows it.
class ScreenHost {
public:
    // The cache is reset after the depth is set so the core reads the new depth. The destructor
    // resets it again so the next test does not keep this one.
    explicit ScreenHost(int bitsPerPixel) {
        host.screenBitsPerPixel = bitsPerPixel;
        ResetScreenColorDepthCache();
    }
    ~ScreenHost() { ResetScreenColorDepthCache(); }
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    headless::HeadlessHost host;
};

// The value of a 32-bit frame pixel of that colour (blue in the low byte, fourth byte 0).
[[nodiscard]] inline std::uint32_t Rgb32(int red, int green, int blue) {
    // For example Rgb32(10, 20, 30) = 30 | 20 << 8 | 10 << 16 = 0x000A141E.
    return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(red) << 16);
}

} // namespace showsaver::testing
