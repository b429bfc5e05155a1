#include "hosts/win32/win32_graphics.h"

#include "core/imaging/display_palette.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace showsaver::win32 {

namespace {

// A logical palette holds at most this many entries (its count is a 16-bit field).
constexpr std::size_t kMaxPaletteEntries = 0xFFFF;

// Offsets in the 40-byte information header.
constexpr std::size_t kHeaderSizeOffset = 0;
constexpr std::size_t kCompressionOffset = 16;

// The pixel rows of a picture that GDI may read whole: a 40-byte header, rows uncompressed (or
// with colour masks), and every one of them inside the block. GDI trusts the header, so a
// picture whose block ends early must never reach it. Null otherwise.
const std::uint8_t* DrawableBits(const HDIB& dib) {
    if (dib.Size() < kInfoHeaderSize ||
        LoadLE32(dib.Data() + kHeaderSizeOffset) != kInfoHeaderSize) {
        return nullptr;
    }
    const std::int32_t width = DibWidth(dib);
    const std::int32_t height = DibHeight(dib);
    const std::uint32_t compression = LoadLE32(dib.Data() + kCompressionOffset);
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        (compression != kBiRgb && compression != kBiBitfields)) {
        return nullptr;
    }
    const std::uint64_t offset =
        kInfoHeaderSize + (compression == kBiBitfields ? std::uint64_t{kBitfieldMasksSize}
                                                       : std::uint64_t{DibColorTableSize(dib)});
    const std::uint64_t rowBytes =
        DibStride(width, DibBitCount(dib)) * static_cast<std::uint64_t>(std::abs(height));
    if (offset > dib.Size() || rowBytes > dib.Size() - offset) {
        return nullptr;
    }
    return dib.Data() + offset;
}

// The palette's entries as GDI keeps them.
Palette ToPalette(const std::vector<PALETTEENTRY>& entries) {
    Palette palette;
    palette.reserve(entries.size());
    for (const PALETTEENTRY& entry : entries) {
        palette.push_back({entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags});
    }
    return palette;
}

// The first count entries of the system palette; empty when there are none to read.
Palette ReadSystemPalette(HDC dc, int count) {
    if (count <= 0) {
        return {};
    }
    std::vector<PALETTEENTRY> entries(
        std::min<std::size_t>(static_cast<std::size_t>(count), kMaxPaletteEntries));
    const UINT read =
        GetSystemPaletteEntries(dc, 0, static_cast<UINT>(entries.size()), entries.data());
    // A device without a system palette reads nothing; its palette is then empty rather than a
    // table of zeros.
    entries.resize(std::min<std::size_t>(read, entries.size()));
    return ToPalette(entries);
}

} // namespace

HPALETTE CreateLogicalPalette(const Palette& entries) {
    if (entries.empty() || entries.size() > kMaxPaletteEntries) {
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
    const std::uint8_t* bits = DrawableBits(dib);
    if (bits == nullptr) {
        return 0;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.Data());
    const int width = DibWidth(dib);
    const int height = std::abs(DibHeight(dib));
    return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                             0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
}

int DrawDibRect(HDC dc, const Rect& destination, const HDIB& dib, const Rect& source,
                HPALETTE palette) {
    const std::uint8_t* bits = DrawableBits(dib);
    if (bits == nullptr) {
        return 0;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.Data());
    const int height = DibHeight(dib);
    // GDI takes the source rectangle's lower-left corner, counted from the picture's bottom row,
    // for top-down pictures (stored with their height negated) as well as bottom-up ones.
    const int sourceY = std::abs(height) - source.bottom;
    HPALETTE previous = nullptr;
    if (palette != nullptr) {
        previous = SelectPalette(dc, palette, TRUE);
        (void)RealizePalette(dc);
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    int result = 0;
    if (destination.Width() == source.Width() && destination.Height() == source.Height()) {
        result = SetDIBitsToDevice(
            dc, destination.left, destination.top, static_cast<DWORD>(destination.Width()),
            static_cast<DWORD>(destination.Height()), source.left, sourceY, 0,
            static_cast<UINT>(std::abs(height)), bits, info, DIB_RGB_COLORS);
    } else {
        result = StretchDIBits(dc, destination.left, destination.top, destination.Width(),
                               destination.Height(), source.left, sourceY, source.Width(),
                               source.Height(), bits, info, DIB_RGB_COLORS, SRCCOPY);
    }
    if (palette != nullptr) {
        SelectPalette(dc, previous, FALSE);
    }
    return result;
}

HDIB DibFromBitmapHandle(HBITMAP bitmap, HPALETTE palette) {
    BITMAP description{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof description, &description) == 0) {
        return {};
    }
    const int width = description.bmWidth;
    const int height = description.bmHeight;
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) {
        return {};
    }
    const int planesBits = description.bmPlanes * description.bmBitsPixel;
    const WORD depth = planesBits <= 1 ? 1 : planesBits <= 4 ? 4 : planesBits <= 8 ? 8 : 24;
    const DWORD tableEntries = depth <= 8 ? (1u << depth) : 0;
    const std::size_t infoSize = kInfoHeaderSize + tableEntries * sizeof(RGBQUAD);
    Bytes block(infoSize);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = kInfoHeaderSize;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = depth;
    header->biCompression = BI_RGB;

    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return {};
    }
    const HPALETTE used =
        palette != nullptr ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    const HPALETTE previous = SelectPalette(screen, used, FALSE);
    (void)RealizePalette(screen);

    bool read = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), nullptr,
                          reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS) != 0;
    if (read) {
        header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        // GetDIBits writes stride × height bytes whatever the header says, so the rows get at
        // least that much room even when GDI reports a smaller image size.
        const std::uint64_t rowBytes = DibStride(width, depth) * static_cast<std::uint64_t>(height);
        const std::uint64_t imageSize = std::max<std::uint64_t>(header->biSizeImage, rowBytes);
        header->biSizeImage = static_cast<DWORD>(imageSize);
        block.resize(infoSize + static_cast<std::size_t>(imageSize));
        header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        read = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), block.data() + infoSize,
                         reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS) != 0;
        header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        // The rows start after the whole table this block holds; a shorter colour count from
        // GDI would make readers look for them too early.
        header->biClrUsed = tableEntries;
    }

    SelectPalette(screen, previous, TRUE);
    (void)RealizePalette(screen);
    ReleaseDC(nullptr, screen);
    return read ? HDIB(std::move(block)) : HDIB();
}

int Win32GraphicsDevice::DibDraw(platform::DeviceContext dc,
                                 const platform::DeviceRect& destination, const HDIB& dib,
                                 const platform::DeviceRect& source, const Palette* palette) {
    const HPALETTE logical = palette != nullptr ? CreateLogicalPalette(*palette) : nullptr;
    const int result = DrawDibRect(ToHdc(dc), destination, dib, source, logical);
    if (logical != nullptr) {
        DeleteObject(logical);
    }
    return result;
}

HDIB Win32GraphicsDevice::DibFromBitmap(platform::BitmapHandle bitmap, const Palette* palette) {
    const HPALETTE logical = palette != nullptr ? CreateLogicalPalette(*palette) : nullptr;
    HDIB dib = DibFromBitmapHandle(ToHbitmap(bitmap), logical);
    if (logical != nullptr) {
        DeleteObject(logical);
    }
    return dib;
}

platform::BitmapHandle Win32GraphicsDevice::CaptureScreenBitmap(const platform::DeviceRect& rect) {
    if (rect.IsEmpty()) {
        return platform::BitmapHandle::None;
    }
    const HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (screen == nullptr) {
        return platform::BitmapHandle::None;
    }
    const HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap =
        memory != nullptr ? CreateCompatibleBitmap(screen, rect.Width(), rect.Height()) : nullptr;
    if (bitmap != nullptr) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        // The rectangle is not clipped to the screen: what lies outside it comes as GDI gives it.
        if (!BitBlt(memory, 0, 0, rect.Width(), rect.Height(), screen, rect.left, rect.top,
                    SRCCOPY)) {
            SelectObject(memory, previous);
            DeleteObject(bitmap);
            bitmap = nullptr;
        } else {
            SelectObject(memory, previous);
        }
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    DeleteDC(screen);
    return FromHbitmap(bitmap);
}

void Win32GraphicsDevice::DeleteBitmap(platform::BitmapHandle bitmap) {
    if (bitmap != platform::BitmapHandle::None) {
        DeleteObject(ToHbitmap(bitmap));
    }
}

HDIB Win32GraphicsDevice::CaptureScreenDib(const platform::DeviceRect& rect) {
    const platform::BitmapHandle bitmap = CaptureScreenBitmap(rect);
    if (bitmap == platform::BitmapHandle::None) {
        return {};
    }
    const Palette system = CreateSystemPalette();
    HDIB dib = DibFromBitmap(bitmap, system.empty() ? nullptr : &system);
    DeleteBitmap(bitmap);
    return dib;
}

Palette Win32GraphicsDevice::CreateSystemPalette() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return {};
    }
    int count = GetDeviceCaps(screen, SIZEPALETTE);
    if (count == 0) {
        count = GetDeviceCaps(screen, NUMCOLORS);
    }
    Palette palette = ReadSystemPalette(screen, count);
    ReleaseDC(nullptr, screen);
    return palette;
}

int Win32GraphicsDevice::DrawDibBits(platform::DeviceContext dc, int x, int y, const HDIB& dib) {
    return DrawPackedDib(ToHdc(dc), x, y, dib);
}

bool Win32GraphicsDevice::MakeIdentityPalette(Palette& palette) {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    bool made = false;
    // Only a palette device of 256 colours has a system palette to match; on any other the
    // logical palette's colours are translated by GDI as they are.
    if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0 &&
        GetDeviceCaps(screen, NUMCOLORS) == 256) {
        // Switching the static colours off and on again empties the system palette, so the
        // realisation below lays the palette's colours out in order.
        SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
        SetSystemPaletteUse(screen, SYSPAL_STATIC);
        const HPALETTE logical = CreateLogicalPalette(palette);
        if (logical != nullptr) {
            const HPALETTE previous = SelectPalette(screen, logical, FALSE);
            (void)RealizePalette(screen);
            SelectPalette(screen, previous, FALSE);
            DeleteObject(logical);
        }
        Palette system = ReadSystemPalette(screen, GetDeviceCaps(screen, SIZEPALETTE));
        if (!system.empty()) {
            palette = IdentityPaletteEntries(std::move(system));
            made = true;
        }
    }
    ReleaseDC(nullptr, screen);
    return made;
}

} // namespace showsaver::win32
