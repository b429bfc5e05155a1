/*
 * Draws the saver window through GDI for the stage: it hands out device contexts, keeps and
 * realises the show's logical palette, copies frame rectangles 1:1 and scales the preview picture
 * over the client area. While a paint is under way, the context set by SetPaintContext is handed
 * out; otherwise a fresh one comes from the window. LogicalPaletteOf is the only place the cached
 * palette is made again or deleted, and both realising and scaled drawing go through it.
 */
#include "hosts/win32/gdi_presenter.h"

#include <cstdlib>
#include <vector>

namespace showsaver::win32 {

GdiPresenter::~GdiPresenter() {
    if (m_palette != nullptr) {
        DeleteObject(m_palette);
    }
}

platform::DeviceContext GdiPresenter::AcquireWindowContext() {
    // The paint's own context clips drawing to the update area; otherwise GetDC gives one that
    // ReleaseWindowContext must give back.
    return FromHdc(m_paintDc != nullptr ? m_paintDc : GetDC(m_window));
}

void GdiPresenter::ReleaseWindowContext(platform::DeviceContext dc) {
    // A context equal to the paint's belongs to the paint, so only contexts from GetDC are
    // released.
    if (ToHdc(dc) != m_paintDc) {
        ReleaseDC(m_window, ToHdc(dc));
    }
}

Rect GdiPresenter::ClientRect() {
    RECT r{};
    GetClientRect(m_window, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

Rect GdiPresenter::ClipBox(platform::DeviceContext dc) {
    RECT r{};
    // If the clip box cannot be read, the whole client area is treated as the area to draw.
    if (GetClipBox(ToHdc(dc), &r) == ERROR) {
        return ClientRect();
    }
    return Rect{r.left, r.top, r.right, r.bottom};
}

HPALETTE GdiPresenter::LogicalPaletteOf(const Palette& palette) {
    // Empty entries mean no palette: null is returned and the cached palette is kept as it is.
    if (palette.empty()) {
        return nullptr;
    }
    // Equal entries reuse the last handle. A failed creation leaves the handle null, so the next
    // call tries again.
    if (m_palette == nullptr || palette != m_paletteEntries) {
        if (m_palette != nullptr) {
            // The saver window keeps its own context, where the old palette is still selected,
            // and GDI deletes no object that is selected: the stock palette takes its place.
            if (m_window != nullptr) {
                const HDC own = GetDC(m_window);
                SelectPalette(own, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
                ReleaseDC(m_window, own);
            }
            DeleteObject(m_palette);
        }
        m_palette = CreateLogicalPalette(palette);
        m_paletteEntries = palette;
    }
    return m_palette;
}

int GdiPresenter::RealizePalette(platform::DeviceContext dc, const Palette& palette) {
    const HPALETTE logical = LogicalPaletteOf(palette);
    if (logical == nullptr) {
        return 0;
    }
    SelectPalette(ToHdc(dc), logical, FALSE);
    const UINT changed = ::RealizePalette(ToHdc(dc));
    // A failed realisation and a missing palette both come back as 0 changed entries.
    return changed == GDI_ERROR ? 0 : static_cast<int>(changed);
}

void GdiPresenter::TransferFrameRect(platform::DeviceContext dc,
                                     const platform::FrameTransfer& transfer) {
    // Without a whole info header or without any bits there is nothing to describe to GDI.
    if (transfer.info.size() < kInfoHeaderSize || transfer.bits.empty()) {
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(transfer.info.data());
    const LONG frameHeight = info->bmiHeader.biHeight;
    // Only positive heights are drawn, since the full frame height is passed as the scan count and
    // sourceRow picks the first row copied.
    if (frameHeight <= 0) {
        return;
    }
    const Rect& d = transfer.destination;
    SetDIBitsToDevice(ToHdc(dc), d.left, d.top, static_cast<DWORD>(d.Width()),
                      static_cast<DWORD>(d.Height()), transfer.sourceX, transfer.sourceRow, 0,
                      static_cast<UINT>(frameHeight), transfer.bits.data(), info,
                      transfer.colors == platform::DibColors::PaletteIndexes ? DIB_PAL_COLORS
                                                                             : DIB_RGB_COLORS);
}

void GdiPresenter::DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                                   const Palette* palette) {
    // The preview goes through the same drawing as every other picture: the whole picture over
    // the whole client area, with the stage palette realised in the background.
    const Rect whole{0, 0, DibWidth(picture), std::abs(DibHeight(picture))};
    (void)DrawDibRect(ToHdc(dc), ClientRect(), picture, whole,
                      palette != nullptr ? LogicalPaletteOf(*palette) : nullptr);
}

void GdiPresenter::InvalidateWindow() {
    InvalidateRect(m_window, nullptr, TRUE);
}

void GdiPresenter::ShowAndUpdate() {
    ShowWindow(m_window, SW_SHOW);
    UpdateWindow(m_window);
}

void GdiPresenter::FocusAndActivate() {
    SetFocus(m_window);
    MakeActive();
}

void GdiPresenter::MakeActive() {
    SetActiveWindow(m_window);
}

void GdiPresenter::PumpMessages() {
    MSG message{};
    // PM_REMOVE takes each waiting message without blocking until the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit belongs to the main loop: put it back and stop here.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace showsaver::win32
