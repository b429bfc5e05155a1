#include "hosts/linux/sdl_show_window.h"

#include "core/saver/monitor_table.h"

#include <algorithm>

namespace showsaver::linux_host {

namespace {

// The one context the window hands out; its value means nothing.
constexpr platform::DeviceContext kWindowContext{1};

[[nodiscard]] Rect Offset(const Rect& rect, Point by) {
    return Rect{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

} // namespace

SdlShowWindow::~SdlShowWindow() {
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
}

bool SdlShowWindow::Open(const WindowPlan& plan, std::string& error) {
    m_plan = plan;
    // Without this SDL may swap the X window for a GL one under a new id, which would take the
    // clip windows made inside it along; a plain surface is all the show needs.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    switch (plan.kind) {
    case WindowPlan::Kind::Own:
        m_window = SDL_CreateWindow("showsaver", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    plan.rect.Width(), plan.rect.Height(), SDL_WINDOW_HIDDEN);
        break;
    case WindowPlan::Kind::FullScreen:
        // A borderless window over the whole desktop: it covers every monitor with or without a
        // window manager (a desktop full-screen mode would cover one monitor only).
        m_window = SDL_CreateWindow("showsaver", plan.rect.left, plan.rect.top, plan.rect.Width(),
                                    plan.rect.Height(),
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                        SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
        break;
    case WindowPlan::Kind::Foreign:
        m_window = SDL_CreateWindowFrom(
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(plan.foreignWindow)));
        break;
    }
    if (m_window == nullptr) {
        error = SDL_GetError();
        return false;
    }
    m_windowId = SDL_GetWindowID(m_window);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    if (width <= 0 || height <= 0) {
        error = "the window has no area";
        return false;
    }
    if (plan.kind == WindowPlan::Kind::FullScreen) {
        m_screenRect = plan.rect;
    } else {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        m_screenRect = Rect{x, y, x + width, y + height};
    }
    m_placed = m_screenRect;
    m_canvas = std::make_unique<headless::HeadlessScreen>(width, height, 32);
    m_canvasWindow = std::make_unique<headless::HeadlessSaverWindow>(*m_canvas, m_screenRect);
    m_canvas->paint = [this] {
        if (paint) {
            paint();
        }
    };
    return true;
}

Point SdlShowWindow::ClientOrigin() const {
    return Point{m_placed.left - m_screenRect.left, m_placed.top - m_screenRect.top};
}

std::uint64_t SdlShowWindow::XWindow() const {
    return m_plan.kind == WindowPlan::Kind::Foreign ? m_plan.foreignWindow : X11WindowOf(m_window);
}

void SdlShowWindow::MarkDirty(const Rect& rect) {
    const Rect clipped = Intersect(rect, Rect{0, 0, m_canvas->Width(), m_canvas->Height()});
    if (!clipped.IsEmpty()) {
        m_dirty.push_back(clipped);
    }
}

void SdlShowWindow::Flush() {
    m_splash.Pump();
    m_canvas->PaintIfPending();
    if (m_dirty.empty() || m_window == nullptr) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface == nullptr) {
        m_dirty.clear();
        return;
    }
    const Rect bounds{0, 0, surface->w, surface->h};
    std::vector<SDL_Rect> rects;
    rects.reserve(m_dirty.size());
    const std::uint8_t* pixels = m_canvas->Pixels().data();
    const int canvasPitch = m_canvas->Width() * 4;
    for (const Rect& dirty : m_dirty) {
        const Rect rect = Intersect(dirty, bounds);
        if (rect.IsEmpty()) {
            continue;
        }
        // The canvas is blue, green, red, unused: the 32-bit RGB888 format of a little-endian
        // machine; SDL converts to whatever the window's surface uses.
        const std::uint8_t* source = pixels + static_cast<std::size_t>(rect.top) * canvasPitch +
                                     static_cast<std::size_t>(rect.left) * 4;
        std::uint8_t* destination =
            static_cast<std::uint8_t*>(surface->pixels) +
            static_cast<std::size_t>(rect.top) * surface->pitch +
            static_cast<std::size_t>(rect.left) * surface->format->BytesPerPixel;
        if (SDL_ConvertPixels(rect.Width(), rect.Height(), SDL_PIXELFORMAT_RGB888, source,
                              canvasPitch, surface->format->format, destination,
                              surface->pitch) == 0) {
            rects.push_back(SDL_Rect{rect.left, rect.top, rect.Width(), rect.Height()});
        }
    }
    m_dirty.clear();
    if (!rects.empty()) {
        (void)SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()));
    }
}

void SdlShowWindow::Expose() {
    MarkDirty(Rect{0, 0, m_canvas->Width(), m_canvas->Height()});
    Flush();
}

platform::DeviceContext SdlShowWindow::AcquireWindowContext() {
    return kWindowContext;
}

Rect SdlShowWindow::ClientRect() {
    return Rect{0, 0, m_placed.Width(), m_placed.Height()};
}

int SdlShowWindow::RealizePalette(platform::DeviceContext dc, const Palette& palette) {
    return m_canvas->RealizePalette(dc, palette);
}

void SdlShowWindow::TransferFrameRect(platform::DeviceContext dc,
                                      const platform::FrameTransfer& transfer) {
    platform::FrameTransfer moved = transfer;
    moved.destination = Offset(transfer.destination, ClientOrigin());
    m_canvas->TransferFrameRect(dc, moved);
    MarkDirty(moved.destination);
}

void SdlShowWindow::DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                                    const Palette* palette) {
    m_canvas->DrawScaledFrame(dc, picture, palette);
    MarkDirty(Rect{0, 0, m_canvas->Width(), m_canvas->Height()});
}

void SdlShowWindow::InvalidateWindow() {
    m_canvas->InvalidateWindow();
}

void SdlShowWindow::HideCursor() {
    // A foreign window belongs to its owner (XScreenSaver keeps its own pointer).
    if (m_plan.kind != WindowPlan::Kind::Foreign) {
        (void)SDL_ShowCursor(SDL_DISABLE);
    }
}

void SdlShowWindow::CaptureMouse() {
    if (m_plan.kind == WindowPlan::Kind::FullScreen) {
        (void)SDL_CaptureMouse(SDL_TRUE);
    }
}

void SdlShowWindow::ReleaseMouse() {
    if (m_plan.kind == WindowPlan::Kind::FullScreen) {
        (void)SDL_CaptureMouse(SDL_FALSE);
    }
}

void SdlShowWindow::ShowAndUpdate() {
    if (m_plan.kind != WindowPlan::Kind::Foreign) {
        SDL_ShowWindow(m_window);
    }
    Expose();
}

void SdlShowWindow::FocusAndActivate() {
    if (m_plan.kind != WindowPlan::Kind::Foreign) {
        SDL_RaiseWindow(m_window);
        (void)SDL_SetWindowInputFocus(m_window);
    }
}

void SdlShowWindow::MakeActive() {
    if (m_plan.kind != WindowPlan::Kind::Foreign) {
        SDL_RaiseWindow(m_window);
    }
}

void SdlShowWindow::PumpMessages() {
    SDL_PumpEvents();
    Flush();
}

bool SdlShowWindow::IsActive() {
    // Only the full-screen saver stands still while another window is active; a window of its
    // own and a foreign window play on whatever has the focus.
    return m_plan.kind != WindowPlan::Kind::FullScreen || focused;
}

Rect SdlShowWindow::ScreenRect() {
    return m_placed;
}

void SdlShowWindow::Place(const Rect& screenRect) {
    // The window keeps covering the whole desktop; the show's client area is moved within it
    // and what lies outside stays black, as the blank windows over other monitors would be.
    if (m_plan.kind == WindowPlan::Kind::FullScreen) {
        m_placed = screenRect;
    }
}

void SdlShowWindow::InvalidateAndUpdate() {
    m_canvas->paintPending = true;
    Flush();
}

bool SdlShowWindow::StartTimer(std::uint32_t) {
    m_timerRunning = true;
    return true;
}

void SdlShowWindow::CreateBlankWindow(const Rect& monitor) {
    const Rect area = Offset(monitor, Point{-m_screenRect.left, -m_screenRect.top});
    m_canvas->AddBlankArea(area);
    MarkDirty(area);
}

void SdlShowWindow::DestroyBlankWindows() {
    m_canvas->ClearBlankAreas();
}

bool SdlShowWindow::CreateUiFont(int index, std::string_view face, int height, int weight,
                                 bool antialiased) {
    if (index < 0 || index >= static_cast<int>(m_fonts.size())) {
        return false;
    }
    m_fonts[static_cast<std::size_t>(index)] =
        platform::TextFont{std::string(face), height, weight, antialiased};
    return true;
}

void SdlShowWindow::CreateSplash() {
    const SplashPicture picture = MakeSplashPicture(m_fonts);
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // Centred on the primary monitor with integer halves (a picture larger than the monitor
    // starts left of and above it), as a child window over the show window.
    // In full screen the monitors are the screen's; in a window they are its client area.
    const Rect& primary = TheMonitorTable().Primary();
    const Point origin = m_plan.kind == WindowPlan::Kind::FullScreen
                             ? Point{m_screenRect.left, m_screenRect.top}
                             : Point{0, 0};
    const int x = (primary.Width() - picture.width) / 2 - origin.x;
    const int y = (primary.Height() - picture.height) / 2 - origin.y;
    const std::uint64_t parent = XWindow();
    if (parent != 0) {
        (void)m_splash.Create(parent, Rect{x, y, x + picture.width, y + picture.height},
                              picture.pixels);
    }
}

void SdlShowWindow::PaintStretched(const HDIB& picture, const Rect& source) {
    m_canvasWindow->PaintStretched(picture, source);
    MarkDirty(Rect{0, 0, m_canvas->Width(), m_canvas->Height()});
}

void SdlShowWindow::NotePointer(int clientX, int clientY) {
    m_knownCursor = Point{m_screenRect.left + clientX, m_screenRect.top + clientY};
}

Point SdlShowWindow::CursorPos() {
    if (m_knownCursor) {
        return *m_knownCursor;
    }
    int x = 0;
    int y = 0;
    (void)SDL_GetGlobalMouseState(&x, &y);
    return Point{x, y};
}

void SdlShowWindow::SetCursorPos(Point position) {
    // Only the full-screen saver moves the user's pointer.
    if (m_plan.kind == WindowPlan::Kind::FullScreen) {
        (void)SDL_WarpMouseGlobal(position.x, position.y);
        // The server keeps the pointer on the screen.
        m_knownCursor = Point{std::clamp(position.x, m_screenRect.left, m_screenRect.right - 1),
                              std::clamp(position.y, m_screenRect.top, m_screenRect.bottom - 1)};
    }
}

} // namespace showsaver::linux_host
