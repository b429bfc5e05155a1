#include "hosts/win32/win32_clip_window.h"

#include "core/imaging/dib.h"
#include "hosts/win32/gdi_presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mmsystem.h>

namespace showsaver::win32 {

namespace {

constexpr const char* kClipClassName = "ShowsaverClipWindow";
// The message a frame timer posts to the window's own thread.
constexpr UINT kFrameMessage = WM_USER + 3;

LRESULT CALLBACK ClipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* clip = reinterpret_cast<Win32ClipWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (clip == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return clip->Handle(window, message, wParam, lParam);
}

// The clip windows' class, registered once per process: double clicks, and no cursor, brush or
// icon of its own (the pointer is hidden over the show and nothing is erased).
[[nodiscard]] bool RegisterClipClass() {
    static const bool registered = [] {
        WNDCLASSA clipClass{};
        clipClass.style = CS_DBLCLKS;
        clipClass.lpfnWndProc = ClipWindowProc;
        clipClass.hInstance = GetModuleHandleA(nullptr);
        clipClass.lpszClassName = kClipClassName;
        return RegisterClassA(&clipClass) != 0;
    }();
    return registered;
}

} // namespace

Win32ClipWindow::Win32ClipWindow(HWND showWindow, const GdiPresenter& presenter)
    : m_showWindow(showWindow), m_presenter(presenter), m_drawDib(DrawDibOpen()) {}

Win32ClipWindow::~Win32ClipWindow() {
    KillFrameTimer();
    // A window still standing goes without telling the clip, which is being deleted.
    m_events = nullptr;
    if (const HWND window = m_window.load(); window != nullptr) {
        ::DestroyWindow(window);
    }
    if (m_drawDib != nullptr) {
        DrawDibClose(m_drawDib);
    }
}

bool Win32ClipWindow::Create(platform::IClipWindowEvents& events, const Rect& rect, bool child) {
    if (Exists() || !RegisterClipClass()) {
        return false;
    }
    m_events = &events;
    m_child = child;
    const RECT placed = PlacementRect(rect);
    const DWORD style = child ? WS_CHILD : WS_POPUP;
    const HWND window = CreateWindowExA(0, kClipClassName, "", style, placed.left, placed.top,
                                        placed.right - placed.left, placed.bottom - placed.top,
                                        m_showWindow, nullptr, GetModuleHandleA(nullptr), this);
    if (window == nullptr) {
        m_events = nullptr;
        return false;
    }
    m_window.store(window);
    return true;
}

RECT Win32ClipWindow::PlacementRect(const Rect& rect) const {
    POINT origin{0, 0};
    if (!m_child) {
        ClientToScreen(m_showWindow, &origin);
    }
    return RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                rect.bottom + origin.y};
}

void Win32ClipWindow::Move(const Rect& rect) {
    if (const HWND window = m_window.load(); window != nullptr) {
        const RECT placed = PlacementRect(rect);
        MoveWindow(window, placed.left, placed.top, placed.right - placed.left,
                   placed.bottom - placed.top, FALSE);
    }
}

void Win32ClipWindow::Show(bool visible) {
    if (const HWND window = m_window.load(); window != nullptr) {
        // The saver window keeps the activation and the keyboard: the clip only shows.
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
    }
}

void Win32ClipWindow::Destroy() {
    if (const HWND window = m_window.load(); window != nullptr) {
        ::DestroyWindow(window);
    }
}

bool Win32ClipWindow::StartFrameTimer(int periodMs) {
    if (periodMs <= 0 || !Exists()) {
        return false;
    }
    KillFrameTimer();
    const UINT period = static_cast<UINT>(periodMs);
    {
        const std::lock_guard<std::mutex> lock(m_timerLock);
        m_timerRunning = true;
    }
    if (timeBeginPeriod(period) == TIMERR_NOERROR) {
        m_timerResolution = period;
    }
    m_timerId = timeSetEvent(period, period, TimerCallback, reinterpret_cast<DWORD_PTR>(this),
                             TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    if (m_timerId == 0) {
        KillFrameTimer();
        return false;
    }
    return true;
}

void Win32ClipWindow::KillFrameTimer() {
    if (m_timerId != 0) {
        timeKillEvent(m_timerId);
        m_timerId = 0;
    }
    {
        // A callback already running finishes before the timer counts as stopped.
        const std::lock_guard<std::mutex> lock(m_timerLock);
        m_timerRunning = false;
    }
    if (m_timerResolution != 0) {
        timeEndPeriod(m_timerResolution);
        m_timerResolution = 0;
    }
}

void CALLBACK Win32ClipWindow::TimerCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* clip = reinterpret_cast<Win32ClipWindow*>(user);
    const std::lock_guard<std::mutex> lock(clip->m_timerLock);
    if (clip->m_timerRunning && clip->m_events != nullptr) {
        clip->m_events->OnFrameTimer();
    }
}

void Win32ClipWindow::PostFrameMessage() {
    if (const HWND window = m_window.load(); window != nullptr) {
        PostMessageA(window, kFrameMessage, 0, 0);
    }
}

void Win32ClipWindow::InvalidateAndUpdate() {
    if (const HWND window = m_window.load(); window != nullptr) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
}

void Win32ClipWindow::DrawFrame(const HDIB& frame, bool firstDraw) {
    const HWND window = m_window.load();
    if (window == nullptr || m_paintDc == nullptr || m_drawDib == nullptr || !frame ||
        !DibCheckFormat(frame.View())) {
        return;
    }
    // DrawDib reads the colour count from the header: an 8-bit frame that leaves it 0 gets the
    // full table's count, on a copy of the header so the frame itself stays as it is.
    BITMAPINFOHEADER header{};
    std::memcpy(&header, frame.Data(), sizeof header);
    if (header.biClrUsed == 0 && header.biBitCount <= 8) {
        header.biClrUsed = 1u << header.biBitCount;
    }
    const std::size_t tableBytes = std::min<std::size_t>(header.biClrUsed, 256) * sizeof(RGBQUAD);
    // The header and its colour table as DrawDib expects them, one after the other.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header = header;
    std::memcpy(info.colors, frame.Data() + header.biSize,
                std::min<std::size_t>(tableBytes, frame.Size() - header.biSize));
    RECT client{};
    GetClientRect(window, &client);
    const int width = DibWidth(frame);
    const int height = std::abs(DibHeight(frame));
    if (firstDraw) {
        // The first frame brings its palette to the front; later ones keep it in the background
        // so the show's own palette is not pushed aside on every frame.
        if (DrawDibBegin(m_drawDib, m_paintDc, client.right, client.bottom, &info.header, width,
                         height, 0)) {
            (void)DrawDibRealize(m_drawDib, m_paintDc, FALSE);
        }
    }
    DrawDibDraw(m_drawDib, m_paintDc, 0, 0, client.right, client.bottom, &info.header,
                const_cast<std::uint8_t*>(DibBits(frame)), 0, 0, width, height,
                firstDraw ? 0 : DDF_BACKGROUNDPAL);
}

void Win32ClipWindow::PaintBlack() {
    const HWND window = m_window.load();
    if (window == nullptr || m_paintDc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    FillRect(m_paintDc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void Win32ClipWindow::RealizeShowPalette() {
    const HPALETTE palette = m_presenter.LogicalPalette();
    const HWND window = m_window.load();
    if (palette == nullptr || window == nullptr || !IsWindow(m_showWindow)) {
        return;
    }
    const HDC dc = GetDC(m_showWindow);
    const HPALETTE previous = SelectPalette(dc, palette, TRUE);
    if (RealizePalette(dc) > 0) {
        InvalidateRect(window, nullptr, TRUE);
    }
    SelectPalette(dc, previous, TRUE);
    ReleaseDC(m_showWindow, dc);
}

LRESULT Win32ClipWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_feed) {
        const DWORD position = GetMessagePos();
        MSG fed{};
        fed.hwnd = window;
        fed.message = message;
        fed.wParam = wParam;
        fed.lParam = lParam;
        fed.time = static_cast<DWORD>(GetMessageTime());
        fed.pt = POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        m_feed(fed);
    }
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        if (!m_child) {
            SetCursor(nullptr);
        }
        return result;
    }
    case WM_SETCURSOR:
        if (m_child) {
            break;
        }
        SetCursor(nullptr);
        return TRUE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        m_paintDc = BeginPaint(window, &paint);
        if (m_events != nullptr) {
            m_events->OnPaint();
        }
        EndPaint(window, &paint);
        m_paintDc = nullptr;
        return 0;
    }
    case kFrameMessage:
        if (m_events != nullptr) {
            m_events->OnFrameMessage();
        }
        return 0;
    case WM_ACTIVATE: {
        const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        if (LOWORD(wParam) != WA_INACTIVE) {
            RealizeShowPalette();
        }
        return result;
    }
    case WM_USER:
        RealizeShowPalette();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The show window takes the input as its own, coordinates and all, so a move or a
        // click over the clip ends the saver as it would over the stage.
        PostMessageA(m_showWindow, message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        PostMessageA(m_showWindow, WM_KEYDOWN, wParam, 0);
        return 0;
    case WM_DESTROY:
        // The clip hears of the destruction first; then no timer callback can reach it.
        if (m_events != nullptr) {
            m_events->OnDestroy();
        }
        KillFrameTimer();
        m_events = nullptr;
        m_feed = nullptr;
        m_window.store(nullptr);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace showsaver::win32
