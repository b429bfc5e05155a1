/*
 * Win32 versions of the desktop and saver-window interfaces that the session drives. One
 * process-wide Win32Desktop answers pointer, version and metric questions and owns six shared font
 * slots. Win32SaverWindow wraps the saver's HWND: activation, placement, the show timer, black
 * cover windows over other monitors, the splash and stretched painting through the presenter's
 * window context. SetCreateParameters must run before DefaultCreate, which replays the stored
 * WM_CREATE parameters.
 */
#include "hosts/win32/saver_windows.h"

#include "hosts/win32/saver_framework.h"
#include "hosts/win32/win32_text.h"

#include <cstdlib>
#include <string>

namespace showsaver::win32 {

namespace {

constexpr const char* kBlankClassName = "ShowsaverBlankMonitor";

// Registration is tried at most once per success; if it fails, registered stays false and the next
// blank window tries again.
[[nodiscard]] bool RegisterBlankClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA blankClass{};
        // The class has no procedure of its own: its black background brush makes default erasing
        // paint the whole monitor black.
        blankClass.lpfnWndProc = DefWindowProcA;
        blankClass.hInstance = GetModuleHandleA(nullptr);
        blankClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        blankClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        blankClass.lpszClassName = kBlankClassName;
        registered = RegisterClassA(&blankClass) != 0;
    }
    return registered;
}

} // namespace

Win32Desktop& TheDesktop() {
    // A function-local static, so its destructor deletes any fonts still held when the process
    // exits.
    static Win32Desktop desktop;
    return desktop;
}

Point Win32Desktop::CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return Point{p.x, p.y};
}

void Win32Desktop::SetCursorPos(Point position) {
    ::SetCursorPos(position.x, position.y);
}

bool Win32Desktop::SupportsVisualStyles() {
    // Visual styles came with Windows NT 5.1. GetVersion reports the version the program was
    // made for, which for these questions is what matters.
    const DWORD version = GetVersion();
    // GetVersion's low word holds the major version in its low byte and the minor in its high
    // byte; a clear top bit means NT. For example, 5.1 on NT passes, while 5.0 fails.
    const DWORD major = LOBYTE(LOWORD(version));
    const DWORD minor = HIBYTE(LOWORD(version));
    const bool nt = (version & 0x80000000u) == 0;
    return nt && (major > 5 || (major == 5 && minor >= 1));
}

DesktopMetrics Win32Desktop::Metrics() {
    DesktopMetrics metrics;
    const HDC screen = GetDC(nullptr);
    metrics.screenDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    metrics.screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The horizontal base unit is packed in the low word and the vertical one in the high word.
    const LONG units = GetDialogBaseUnits();
    metrics.dialogBaseUnitX = LOWORD(units);
    metrics.dialogBaseUnitY = HIWORD(units);
    return metrics;
}

bool Win32Desktop::CreateUiFont(int index, std::string_view face, int height, int weight,
                                bool antialiased) {
    // Only slots 0 to 5 exist; any other index fails without side effects.
    if (index < 0 || index >= static_cast<int>(m_fonts.size())) {
        return false;
    }
    const HFONT font = CreateFontOfFace(face, height, weight, antialiased);
    if (font == nullptr) {
        return false;
    }
    // The old font is deleted only after the new one exists, so a failed creation leaves the slot
    // unchanged.
    if (m_fonts[index] != nullptr) {
        DeleteObject(m_fonts[index]);
    }
    m_fonts[index] = font;
    return true;
}

void Win32Desktop::DeleteUiFonts() {
    for (HFONT& font : m_fonts) {
        if (font != nullptr) {
            DeleteObject(font);
            // Nulling the slot lets UiFont report it as unmade and makes a second call do nothing.
            font = nullptr;
        }
    }
}

HFONT Win32Desktop::UiFont(int index) const {
    return index >= 0 && index < static_cast<int>(m_fonts.size()) ? m_fonts[index] : nullptr;
}

long Win32SaverWindow::DefaultCreate() {
    return static_cast<long>(
        DefScreenSaverProc(m_window, WM_CREATE, m_createWParam, m_createLParam));
}

bool Win32SaverWindow::IsActive() {
    return GetActiveWindow() == m_window;
}

void Win32SaverWindow::MakeActive() {
    SetActiveWindow(m_window);
}

Rect Win32SaverWindow::ScreenRect() {
    RECT r{};
    GetWindowRect(m_window, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

void Win32SaverWindow::Place(const Rect& screenRect) {
    SetWindowPos(m_window, nullptr, screenRect.left, screenRect.top, screenRect.Width(),
                 screenRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SaverWindow::InvalidateAndUpdate() {
    InvalidateRect(m_window, nullptr, TRUE);
    UpdateWindow(m_window);
}

bool Win32SaverWindow::StartTimer(std::uint32_t periodMs) {
    // Id 1 is the only timer id that ScreenSaverProc passes to the session; other ids go to the
    // default procedure.
    return SetTimer(m_window, 1, periodMs, nullptr) != 0;
}

void Win32SaverWindow::KillTimer() {
    ::KillTimer(m_window, 1);
}

void Win32SaverWindow::CreateBlankWindow(const Rect& monitor) {
    if (!RegisterBlankClass()) {
        return;
    }
    // The blank window is topmost and owned by the saver window. Only successfully created windows
    // are recorded, so DestroyBlankWindows destroys just those.
    const HWND blank = CreateWindowExA(WS_EX_TOPMOST, kBlankClassName, "", WS_POPUP | WS_VISIBLE,
                                       monitor.left, monitor.top, monitor.Width(), monitor.Height(),
                                       m_window, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (blank != nullptr) {
        UpdateWindow(blank);
        m_blankWindows.push_back(blank);
    }
}

void Win32SaverWindow::DestroyBlankWindows() {
    for (const HWND blank : m_blankWindows) {
        DestroyWindow(blank);
    }
    m_blankWindows.clear();
}

// The whole picture area is stretched over the client area. For example, a source of {0,0,639,479}
// is drawn as {0,0,640,480}.
void Win32SaverWindow::PaintStretched(const HDIB& picture, const Rect& source) {
    const platform::DeviceContext dc = m_presenter.AcquireWindowContext();
    RECT client{};
    GetClientRect(m_window, &client);
    // The source rectangle's corners are inclusive here; the drawing takes them exclusive.
    (void)DrawDibRect(ToHdc(dc), Rect{0, 0, client.right, client.bottom}, picture,
                      Rect{source.left, source.top, source.right + 1, source.bottom + 1}, nullptr);
    m_presenter.ReleaseWindowContext(dc);
}

} // namespace showsaver::win32
