// Checks the player's GDI picture device under wine, for the end-to-end tests: drawing packed
// DIBs 1:1 and stretched, reading bitmaps back as packed DIBs, capturing the screen, and the
// system palette operations on a true-colour display.
//
//   graphics_probe.exe
//   graphics_probe.exe desktop
//
// Prints one line per check, "ok NAME" or "FAIL NAME: details"; the exit code is the number of
// failures. With "desktop" it instead covers the whole screen with a window titled "Graphics
// Probe Desktop" showing a pattern whose channels are all even (so that halving them is exact),
// a desktop for the saver to capture; the window closes after a minute at the latest.
#include "core/imaging/dib.h"
#include "hosts/win32/win32_graphics.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using showsaver::HDIB;
using showsaver::Palette;
using showsaver::Rect;
using showsaver::RgbColor;
using showsaver::win32::FromHbitmap;
using showsaver::win32::FromHdc;

int g_failures = 0;

void Report(const std::string& name, bool good, const std::string& details = "") {
    if (good) {
        std::printf("ok %s\n", name.c_str());
    } else {
        std::printf("FAIL %s: %s\n", name.c_str(), details.c_str());
        ++g_failures;
    }
}

// Every pixel of a test picture differs from every other in red or green, so a picture drawn
// from the wrong row or column shows; blue varies too, to catch swapped channels.
RgbColor PatternColor(int x, int y) {
    return {static_cast<std::uint8_t>(10 + 30 * x), static_cast<std::uint8_t>(15 + 40 * y),
            static_cast<std::uint8_t>(50 + 11 * (x + y))};
}

// A 24-bit picture of the pattern, stored bottom-up or top-down (height negated).
HDIB PatternPicture(int width, int height, bool topDown) {
    HDIB picture = showsaver::DibCreate(width, height, 24);
    if (topDown) {
        const std::int32_t negated = -height;
        std::memcpy(picture.Data() + 8, &negated, sizeof negated);
    }
    const std::size_t stride = static_cast<std::size_t>(showsaver::DibStride(width, 24));
    for (int y = 0; y < height; ++y) {
        const int memoryRow = topDown ? y : height - 1 - y;
        std::uint8_t* row = picture.Data() + showsaver::kInfoHeaderSize + memoryRow * stride;
        for (int x = 0; x < width; ++x) {
            const RgbColor c = PatternColor(x, y);
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }
    return picture;
}

// A memory context drawing into a top-down 32-bit DIB section filled with one grey, so that
// every drawn pixel can be read back exactly.
class Canvas {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    static constexpr std::uint8_t kGrey = 0x77;

    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_previous = SelectObject(m_dc, m_bitmap);
        std::memset(m_bits, kGrey, kWidth * kHeight * 4);
    }
    ~Canvas() {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] showsaver::platform::DeviceContext Context() const { return FromHdc(m_dc); }
    [[nodiscard]] RgbColor At(int x, int y) const {
        GdiFlush();
        const auto* p = static_cast<const std::uint8_t*>(m_bits) + 4 * (y * kWidth + x);
        return {p[2], p[1], p[0]};
    }
    // Checks every pixel: inside the destination the expected colour, outside the grey. Returns
    // an empty text when all match, else the first mismatch.
    template <typename Expected>
    [[nodiscard]] std::string Mismatch(const Rect& destination, Expected expected) const {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= destination.left && x < destination.right &&
                                    y >= destination.top && y < destination.bottom;
                const RgbColor want = inside ? expected(x - destination.left, y - destination.top)
                                             : RgbColor{kGrey, kGrey, kGrey};
                const RgbColor got = At(x, y);
                if (!(got == want)) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "pixel (%d, %d) is %d,%d,%d instead of %d,%d,%d", x, y, got.red,
                                  got.green, got.blue, want.red, want.green, want.blue);
                    return text;
                }
            }
        }
        return {};
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

void CheckDibDraw(showsaver::win32::Win32GraphicsDevice& device) {
    struct Case {
        const char* name;
        bool topDown;
        Rect source;
        Rect destination;
    };
    const Case cases[] = {
        // The whole picture at its own size.
        {"dibdraw-whole-1to1-bottom-up", false, {0, 0, 8, 6}, {10, 5, 18, 11}},
        {"dibdraw-whole-1to1-top-down", true, {0, 0, 8, 6}, {10, 5, 18, 11}},
        // A rectangle from the middle: its rows are counted from the picture's first row in
        // memory, which is the bottom row only for a bottom-up picture.
        {"dibdraw-middle-1to1-bottom-up", false, {2, 1, 6, 4}, {20, 20, 24, 23}},
        {"dibdraw-middle-1to1-top-down", true, {2, 1, 6, 4}, {20, 20, 24, 23}},
        // The middle rectangle at twice its size: colour-on-colour repeats each pixel.
        {"dibdraw-middle-stretched-bottom-up", false, {2, 1, 6, 4}, {3, 7, 11, 13}},
        {"dibdraw-middle-stretched-top-down", true, {2, 1, 6, 4}, {3, 7, 11, 13}},
    };
    for (const Case& c : cases) {
        const HDIB picture = PatternPicture(8, 6, c.topDown);
        Canvas canvas;
        const int result =
            device.DibDraw(canvas.Context(), c.destination, picture, c.source, nullptr);
        const int scaleX = c.destination.Width() / c.source.Width();
        const int scaleY = c.destination.Height() / c.source.Height();
        const std::string mismatch = canvas.Mismatch(c.destination, [&](int dx, int dy) {
            return PatternColor(c.source.left + dx / scaleX, c.source.top + dy / scaleY);
        });
        Report(c.name, result != 0 && mismatch.empty(),
               "result " + std::to_string(result) + ", " + mismatch);
    }

    // One column more in the destination already stretches: three columns from two, the first
    // from the source's first column and the last from its second, in both rows.
    {
        const HDIB picture = PatternPicture(8, 6, false);
        Canvas canvas;
        const Rect destination{40, 30, 43, 32};
        const int result =
            device.DibDraw(canvas.Context(), destination, picture, {0, 0, 2, 2}, nullptr);
        bool stretched = result != 0;
        for (int y = 0; y < 2; ++y) {
            const RgbColor middle = canvas.At(41, 30 + y);
            stretched = stretched && canvas.At(40, 30 + y) == PatternColor(0, y) &&
                        canvas.At(42, 30 + y) == PatternColor(1, y) &&
                        (middle == PatternColor(0, y) || middle == PatternColor(1, y));
        }
        Report("dibdraw-one-column-wider-stretches",
               stretched && canvas.At(43, 30).red == Canvas::kGrey);
    }

    Canvas canvas;
    const HDIB none;
    Report("dibdraw-null-picture",
           device.DibDraw(canvas.Context(), {0, 0, 4, 4}, none, {0, 0, 4, 4}, nullptr) == 0 &&
               canvas.Mismatch({0, 0, 0, 0}, PatternColor).empty());

    // Screen-format images draw themselves whole at a position.
    const HDIB picture = PatternPicture(8, 6, false);
    Canvas bits;
    const int rows = device.DrawDibBits(bits.Context(), 30, 2, picture);
    const std::string mismatch = bits.Mismatch({30, 2, 38, 8}, PatternColor);
    Report("drawdibbits-whole-picture", rows == 6 && mismatch.empty(),
           "rows " + std::to_string(rows) + ", " + mismatch);
}

// A DIB section holding the picture; GDI owns the copy of the rows.
HBITMAP SectionOf(const HDIB& picture) {
    void* bits = nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(picture.Data());
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr) {
        const std::size_t rows =
            picture.Size() - showsaver::kInfoHeaderSize - showsaver::DibColorTableSize(picture);
        std::memcpy(bits, showsaver::DibBits(picture), rows);
    }
    return section;
}

void CheckDibFromBitmap(showsaver::win32::Win32GraphicsDevice& device) {
    // 24 bits: the rows come back byte for byte.
    const HDIB truecolour = PatternPicture(7, 5, false);
    HBITMAP section = SectionOf(truecolour);
    HDIB back = device.DibFromBitmap(FromHbitmap(section), nullptr);
    DeleteObject(section);
    const bool sameRows = back && back.Size() == truecolour.Size() &&
                          std::memcmp(showsaver::DibBits(back), showsaver::DibBits(truecolour),
                                      truecolour.Size() - showsaver::kInfoHeaderSize) == 0;
    Report("dibfrombitmap-24-bit-round-trip",
           showsaver::DibBitCount(back) == 24 && showsaver::DibWidth(back) == 7 &&
               showsaver::DibHeight(back) == 5 && sameRows,
           "depth " + std::to_string(showsaver::DibBitCount(back)) + ", size " +
               std::to_string(back.Size()) + " for " + std::to_string(truecolour.Size()));

    // 8 bits: a colour table unlike the default palette, and indexes that use all of it.
    constexpr int kWidth = 16;
    constexpr int kHeight = 16;
    HDIB indexed = showsaver::DibCreate(kWidth, kHeight, 8);
    std::uint8_t* table = indexed.Data() + showsaver::kInfoHeaderSize;
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = static_cast<std::uint8_t>(i * 7);
        table[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        table[4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t* pixels = showsaver::DibBits(indexed);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 37 + 5);
    }
    section = SectionOf(indexed);
    back = device.DibFromBitmap(FromHbitmap(section), nullptr);
    DeleteObject(section);
    int wrongColours = 0;
    for (int y = 0; y < kHeight && back; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            wrongColours += showsaver::DibGetPixelColor(back, x, y) ==
                                    showsaver::DibGetPixelColor(indexed, x, y)
                                ? 0
                                : 1;
        }
    }
    Report("dibfrombitmap-8-bit-round-trip",
           showsaver::DibBitCount(back) == 8 && showsaver::DibNumColors(back) == 256 &&
               back.Size() == indexed.Size() && wrongColours == 0,
           "depth " + std::to_string(showsaver::DibBitCount(back)) + ", " +
               std::to_string(wrongColours) + " pixels of another colour");

    Report("dibfrombitmap-no-bitmap",
           !device.DibFromBitmap(showsaver::platform::BitmapHandle::None, nullptr));
}

// A visible top-level window of the pattern's size that paints the pattern.
constexpr int kPatternWidth = 8;
constexpr int kPatternHeight = 6;

LRESULT CALLBACK PatternWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        const HDIB picture = PatternPicture(kPatternWidth, kPatternHeight, false);
        (void)showsaver::win32::DrawPackedDib(dc, 0, 0, picture);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PumpFor(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        Sleep(20);
    }
}

void CheckCapture(showsaver::win32::Win32GraphicsDevice& device) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PatternWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GraphicsProbePattern";
    RegisterClassA(&windowClass);
    constexpr int kLeft = 200;
    constexpr int kTop = 150;
    const HWND window = CreateWindowExA(
        WS_EX_TOPMOST, "GraphicsProbePattern", "Graphics Probe", WS_POPUP | WS_VISIBLE, kLeft, kTop,
        kPatternWidth, kPatternHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    // The X server shows the window's pixels only after it has been mapped and painted.
    PumpFor(500);

    const Rect whole{kLeft, kTop, kLeft + kPatternWidth, kTop + kPatternHeight};
    const showsaver::platform::BitmapHandle bitmap = device.CaptureScreenBitmap(whole);
    BITMAP description{};
    const bool sized =
        bitmap != showsaver::platform::BitmapHandle::None &&
        GetObjectA(showsaver::win32::ToHbitmap(bitmap), sizeof description, &description) != 0 &&
        description.bmWidth == kPatternWidth && description.bmHeight == kPatternHeight;
    device.DeleteBitmap(bitmap);
    Report("capturescreenbitmap-size", sized);

    struct Case {
        const char* name;
        Rect rect;
    };
    const Case cases[] = {
        // The whole window.
        {"capturescreendib-window", whole},
        // A part of it away from every edge.
        {"capturescreendib-part", {kLeft + 2, kTop + 1, kLeft + 6, kTop + 4}},
    };
    for (const Case& c : cases) {
        const HDIB capture = device.CaptureScreenDib(c.rect);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < c.rect.Height() && capture; ++y) {
            for (int x = 0; x < c.rect.Width(); ++x) {
                const RgbColor got = showsaver::DibGetPixelColor(capture, x, y);
                const RgbColor want = PatternColor(c.rect.left - kLeft + x, c.rect.top - kTop + y);
                if (!(got == want) && wrong++ == 0) {
                    char text[120];
                    std::snprintf(text, sizeof text, "(%d, %d) is %d,%d,%d instead of %d,%d,%d", x,
                                  y, got.red, got.green, got.blue, want.red, want.green, want.blue);
                    first = text;
                }
            }
        }
        Report(c.name,
               showsaver::DibBitCount(capture) == 24 &&
                   showsaver::DibWidth(capture) == c.rect.Width() &&
                   showsaver::DibHeight(capture) == c.rect.Height() && wrong == 0,
               "depth " + std::to_string(showsaver::DibBitCount(capture)) + ", " +
                   std::to_string(wrong) + " wrong pixels, first " + first);
    }

    Report("capture-empty-rectangle", device.CaptureScreenBitmap({kLeft, kTop, kLeft, kTop + 5}) ==
                                              showsaver::platform::BitmapHandle::None &&
                                          !device.CaptureScreenDib({kLeft, kTop, kLeft + 5, kTop}));
    DestroyWindow(window);
}

void CheckPalettes(showsaver::win32::Win32GraphicsDevice& device) {
    // A true-colour display has no system palette: no palette size and no colour count.
    const HDC screen = GetDC(nullptr);
    const int rasterCaps = GetDeviceCaps(screen, RASTERCAPS);
    const int sizePalette = GetDeviceCaps(screen, SIZEPALETTE);
    const int numColors = GetDeviceCaps(screen, NUMCOLORS);
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    char caps[120];
    std::snprintf(caps, sizeof caps, "%d bits, palette caps %d, size %d, colours %d", bits,
                  (rasterCaps & RC_PALETTE) != 0 ? 1 : 0, sizePalette, numColors);
    if (bits <= 8) {
        Report("true-colour-display", false, caps);
        return;
    }
    const Palette system = device.CreateSystemPalette();
    Report("createsystempalette-none-on-true-colour", system.empty(),
           std::string(caps) + ", " + std::to_string(system.size()) + " entries");

    // The identity step runs only on a 256-colour palette device: here it reports failure and
    // leaves the palette as it was.
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i / 2), 0});
    }
    const Palette before = palette;
    Report("makeidentitypalette-untouched-on-true-colour",
           !device.MakeIdentityPalette(palette) && palette == before, caps);
}

// The desktop pattern: every channel even and every pixel of a 128-pixel tile different.
RgbColor DesktopColor(int x, int y) {
    return {static_cast<std::uint8_t>((x * 2) & 0xFE), static_cast<std::uint8_t>((y * 2) & 0xFE),
            static_cast<std::uint8_t>(((x ^ y) * 4 + 64) & 0xFE)};
}

HDIB g_desktopPicture;

LRESULT CALLBACK DesktopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        (void)showsaver::win32::DrawPackedDib(dc, 0, 0, g_desktopPicture);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER:
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int ShowDesktopPattern() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    g_desktopPicture = showsaver::DibCreate(width, height, 32);
    std::uint8_t* bits = showsaver::DibBits(g_desktopPicture);
    for (int y = 0; y < height && bits != nullptr; ++y) {
        // Rows are stored bottom-up.
        std::uint8_t* row = bits + static_cast<std::size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const RgbColor c = DesktopColor(x, y);
            row[4 * x] = c.blue;
            row[4 * x + 1] = c.green;
            row[4 * x + 2] = c.red;
        }
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DesktopWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GraphicsProbeDesktop";
    RegisterClassA(&windowClass);
    // The window never takes the activation: the saver closes when it loses it.
    const HWND window = CreateWindowExA(
        WS_EX_NOACTIVATE, "GraphicsProbeDesktop", "Graphics Probe Desktop", WS_POPUP | WS_DISABLED,
        0, 0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    if (window == nullptr) {
        return 1;
    }
    SetTimer(window, 1, 60000, nullptr);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    DestroyWindow(window);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "desktop") == 0) {
        return ShowDesktopPattern();
    }
    showsaver::win32::Win32GraphicsDevice device;
    CheckDibDraw(device);
    CheckDibFromBitmap(device);
    CheckCapture(device);
    CheckPalettes(device);
    return g_failures;
}
