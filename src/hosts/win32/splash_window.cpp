#include "hosts/win32/splash_window.h"

#include "core/imaging/backgrounds.h"
#include "core/imaging/picture_file.h"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/ui/splash_panel.h"
#include "hosts/win32/gdi_presenter.h"
#include "hosts/win32/saver_windows.h"

namespace showsaver::win32 {

namespace {

constexpr const char* kSplashClassName = "ShowsaverSplash";
constexpr UINT_PTR kRaiseTimer = 1;
constexpr UINT kRaisePeriodMs = 100;

// The class is registered once per process; a failed registration is tried again next time.
[[nodiscard]] bool RegisterSplashClass(WNDPROC procedure) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA splashClass{};
        splashClass.style = CS_DBLCLKS;
        splashClass.lpfnWndProc = procedure;
        splashClass.hInstance = GetModuleHandleA(nullptr);
        splashClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        splashClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        splashClass.lpszClassName = kSplashClassName;
        registered = RegisterClassA(&splashClass) != 0;
    }
    return registered;
}

void FillSolid(HDC dc, int x, int y, int width, int height, COLORREF color) {
    const RECT r{x, y, x + width, y + height};
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A one-pixel frame: the top and left edges in light, then the right and bottom edges in dark,
// which take the two far corners.
void DrawBevel(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    FillSolid(dc, r.left, r.top, width - 1, 1, light);
    FillSolid(dc, r.left, r.top, 1, height - 1, light);
    FillSolid(dc, r.right - 1, r.top, 1, height, dark);
    FillSolid(dc, r.left, r.bottom - 1, width, 1, dark);
}

void DrawCentredText(HDC dc, const std::string& text, RECT r, HFONT font, COLORREF color) {
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, color);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
}

} // namespace

bool SplashWindow::Create(HWND owner) {
    Destroy();
    if (!RegisterSplashClass(WindowProc)) {
        return false;
    }
    const PackageHeader& header = ThePackageHeader();
    m_hSplashPicture.Reset();
    if (header.splashPictureSize != 0 && !header.splashPicturePath.empty()) {
        m_hSplashPicture = ReadPictureByKind(header.splashPicturePath, header.splashPictureKind);
    }
    // A picture that doesn't decode gives the generated panel.
    if (m_hSplashPicture) {
        m_width = DibWidth(m_hSplashPicture);
        m_height = std::abs(DibHeight(m_hSplashPicture));
    } else {
        m_width = kSplashPanelWidth;
        m_height = kSplashPanelHeight;
    }
    // Centred on the primary monitor, with integer halves; a picture larger than the monitor
    // starts left of and above it.
    const Rect& primary = TheMonitorTable().Primary();
    const int x = (primary.Width() - m_width) / 2;
    const int y = (primary.Height() - m_height) / 2;
    m_window =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSplashClassName, "", WS_POPUP, x, y,
                        m_width, m_height, owner, nullptr, GetModuleHandleA(nullptr), this);
    if (m_window == nullptr) {
        m_hSplashPicture.Reset();
        return false;
    }
    // Shown without activation: the saver closes when its window loses the activation.
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_window);
    // The saver window is shown and activated only after its creation, which is when the splash
    // is made, and some window systems (wine without a window manager) then stack it above its
    // own splash; the splash keeps raising itself while it lives.
    SetTimer(m_window, kRaiseTimer, kRaisePeriodMs, nullptr);
    return true;
}

void SplashWindow::Destroy() {
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_hSplashPicture.Reset();
}

LRESULT CALLBACK SplashWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<SplashWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_SETCURSOR:
        // No pointer over the splash.
        SetCursor(nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam == kRaiseTimer) {
            // Only when something else went above it, so that a splash on top stays untouched.
            if (GetWindow(window, GW_HWNDPREV) != nullptr) {
                SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        if (self != nullptr) {
            self->Paint(dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        if (self != nullptr) {
            self->m_hSplashPicture.Reset();
        }
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        break;
    case WM_DESTROY:
        if (self != nullptr) {
            self->m_hSplashPicture.Reset();
            self->m_window = nullptr;
        }
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SplashWindow::Paint(HDC dc) {
    if (!m_hSplashPicture) {
        PaintPanel(dc);
        return;
    }
    const Palette entries = DibCreatePalette(m_hSplashPicture);
    const HPALETTE palette = CreateLogicalPalette(entries);
    HPALETTE previous = nullptr;
    if (palette != nullptr) {
        previous = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    DrawPackedDib(dc, 0, 0, m_hSplashPicture);
    if (palette != nullptr) {
        SelectPalette(dc, previous, FALSE);
        DeleteObject(palette);
    }
}

void SplashWindow::PaintPanel(HDC dc) {
    // The gradient goes through a 32-bit picture, the same fill the backgrounds use.
    HDIB panel = DibCreate(kSplashPanelWidth, kSplashPanelHeight, 32);
    if (panel &&
        GradientFillRect(panel, Rect{0, 0, kSplashPanelWidth, kSplashPanelHeight},
                         MakeColorRef(235, 238, 255), MakeColorRef(136, 143, 178), false, false)) {
        DrawPackedDib(dc, 0, 0, panel);
    }
    RECT r{0, 0, kSplashPanelWidth, kSplashPanelHeight};
    for (int ring = 0; ring < kSplashBevelRings; ++ring) {
        const COLORREF light = RGB(48 + 48 * ring, 52 + 48 * ring, 63 + 48 * ring);
        const COLORREF dark = RGB(16 + 32 * ring, 20 + 32 * ring, 32 + 32 * ring);
        DrawBevel(dc, r, light, dark);
        InflateRect(&r, -1, -1);
    }
    InflateRect(&r, -5, -1);

    const PackageHeader& header = ThePackageHeader();
    const HFONT titleFont = m_desktop.UiFont(kSplashTitleFont);
    SetBkMode(dc, TRANSPARENT);
    // The title in a light shade, then once more one pixel up and to the left in a dark one.
    const auto drawTitle = [&](RECT band) {
        DrawCentredText(dc, header.saverName, band, titleFont, RGB(200, 206, 208));
        OffsetRect(&band, -1, -1);
        DrawCentredText(dc, header.saverName, band, titleFont, RGB(12, 16, 18));
    };
    if (!header.ownerNotice.empty()) {
        InflateRect(&r, -5, -7);
        RECT title{r.left, r.top, r.right, r.top + kSplashTitleBandHeight};
        drawTitle(title);
        OffsetRect(&title, 0, kSplashTitleBandHeight);
        DrawCentredText(dc, header.ownerNotice, title, m_desktop.UiFont(kSplashNoticeFont),
                        RGB(56, 62, 64));
    } else {
        InflateRect(&r, -5, -5);
        drawTitle(r);
    }
}

} // namespace showsaver::win32
