#include "hosts/win32/gdi_presenter.h"

#include <cstdlib>
#include <vector>

namespace showsaver::win32 {

HPALETTE CreateLogicalPalette(const Palette& entries) {
    if (entries.empty() || entries.size() > 256) {
        return nullptr;
    }
    // LOGPALETTE ends in a one-entry array; the block holds all the entries.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        logical->palPalEntry[i] = {entries[i].red, entries[i].green, entries[i].blue,
                                   entries[i].flags};
    }
    return CreatePalette(logical);
}

int DrawPackedDib(HDC dc, int x, int y, const HDIB& dib) {
    if (!dib || dib.Size() < kInfoHeaderSize) {
        return 0;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.Data());
    const int width = DibWidth(dib);
    const int height = std::abs(DibHeight(dib));
    return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                             0, static_cast<UINT>(height), DibBits(dib), info, DIB_RGB_COLORS);
}

GdiPresenter::~GdiPresenter() {
    if (m_palette != nullptr) {
        DeleteObject(m_palette);
    }
}

platform::DeviceContext GdiPresenter::AcquireWindowContext() {
    return FromHdc(m_paintDc != nullptr ? m_paintDc : GetDC(m_window));
}

void GdiPresenter::ReleaseWindowContext(platform::DeviceContext dc) {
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
    if (GetClipBox(ToHdc(dc), &r) == ERROR) {
        return ClientRect();
    }
    return Rect{r.left, r.top, r.right, r.bottom};
}

int GdiPresenter::RealizePalette(platform::DeviceContext dc, const Palette& palette) {
    if (palette.empty()) {
        return 0;
    }
    if (m_palette == nullptr || palette != m_paletteEntries) {
        if (m_palette != nullptr) {
            DeleteObject(m_palette);
        }
        m_palette = CreateLogicalPalette(palette);
        m_paletteEntries = palette;
    }
    if (m_palette == nullptr) {
        return 0;
    }
    SelectPalette(ToHdc(dc), m_palette, FALSE);
    const UINT changed = ::RealizePalette(ToHdc(dc));
    return changed == GDI_ERROR ? 0 : static_cast<int>(changed);
}

void GdiPresenter::TransferFrameRect(platform::DeviceContext dc,
                                     const platform::FrameTransfer& transfer) {
    if (transfer.info.size() < kInfoHeaderSize || transfer.bits.empty()) {
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(transfer.info.data());
    const LONG frameHeight = info->bmiHeader.biHeight;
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
    if (palette != nullptr) {
        (void)RealizePalette(dc, *palette);
    }
    (void)DrawPackedDib(ToHdc(dc), 0, 0, picture);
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
