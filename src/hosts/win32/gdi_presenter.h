#pragma once

#include "hosts/win32/win32_graphics.h"
#include "hosts/win32/windows_api.h"
#include "platform/presenter.h"

namespace showsaver::win32 {

// The saver window as the stage draws into it, through GDI: 1:1 transfers of the frame's
// rectangles with SetDIBitsToDevice, the scaled preview picture, the palette on 8-bit screens.
// While the window paints, the paint's context is handed out, so the update area clips.
class GdiPresenter final : public platform::IPresenter, public platform::IShowWindow {
public:
    GdiPresenter() = default;
    ~GdiPresenter() override;
    GdiPresenter(const GdiPresenter&) = delete;
    GdiPresenter& operator=(const GdiPresenter&) = delete;

    void Attach(HWND window) { m_window = window; }
    // The context of the paint in progress (BeginPaint's), or null after it.
    void SetPaintContext(HDC dc) { m_paintDc = dc; }
    // The show's logical palette as last realised; null before the first or without one.
    [[nodiscard]] HPALETTE LogicalPalette() const { return m_palette; }

    // IPresenter
    [[nodiscard]] platform::DeviceContext AcquireWindowContext() override;
    void ReleaseWindowContext(platform::DeviceContext dc) override;
    [[nodiscard]] Rect ClientRect() override;
    [[nodiscard]] Rect ClipBox(platform::DeviceContext dc) override;
    int RealizePalette(platform::DeviceContext dc, const Palette& palette) override;
    void TransferFrameRect(platform::DeviceContext dc,
                           const platform::FrameTransfer& transfer) override;
    void DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                         const Palette* palette) override;
    void InvalidateWindow() override;

    // IShowWindow
    void HideCursor() override { SetCursor(nullptr); }
    void CaptureMouse() override { SetCapture(m_window); }
    void ReleaseMouse() override { ReleaseCapture(); }
    void ShowAndUpdate() override;
    void FocusAndActivate() override;
    void MakeActive() override;
    void PumpMessages() override;

private:
    // The logical palette of the entries, made again only when they change; null for none.
    [[nodiscard]] HPALETTE LogicalPaletteOf(const Palette& palette);

    HWND m_window = nullptr;
    HDC m_paintDc = nullptr;
    // The logical palette last realised, and what it was made from.
    HPALETTE m_palette = nullptr;
    Palette m_paletteEntries;
};

} // namespace showsaver::win32
