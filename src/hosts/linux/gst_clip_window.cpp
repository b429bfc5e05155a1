#include "hosts/linux/gst_clip_window.h"

#include "core/media/file_kind.h"
#include "core/package/string_table.h"
#include "core/saver/master_mute.h"
#include "core/saver/preferences.h"
#include "platform/services.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <filesystem>

namespace showsaver::linux_host {

namespace {

// The size a clip without a picture is placed at, as an engine's empty control would be.
constexpr int kSoundOnlyWidth = 320;
constexpr int kSoundOnlyHeight = 200;

[[nodiscard]] bool IsClipMuted() {
    return TheMasterMute().current || ThePreferences().muteSound;
}

} // namespace

X11ClipWindow::~X11ClipWindow() {
    m_events = nullptr;
    Destroy();
}

bool X11ClipWindow::Create(platform::IClipWindowEvents& events, const Rect& rect, bool) {
    if (m_window != 0 || m_parent == 0) {
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    m_display = display;
    const Point origin = m_origin ? m_origin() : Point{};
    XSetWindowAttributes attributes{};
    // Black until the first picture, like an engine's empty control; only exposures are
    // selected, so input goes on to the show window.
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.event_mask = ExposureMask;
    m_window = XCreateWindow(display, static_cast<Window>(m_parent), rect.left + origin.x,
                             rect.top + origin.y, static_cast<unsigned>(std::max(rect.Width(), 1)),
                             static_cast<unsigned>(std::max(rect.Height(), 1)), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // The framework's own connection draws into it: the window must exist on the server first.
    XSync(display, False);
    if (m_window == 0) {
        XCloseDisplay(display);
        m_display = nullptr;
        return false;
    }
    m_events = &events;
    return true;
}

void X11ClipWindow::Move(const Rect& rect) {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr || m_window == 0) {
        return;
    }
    const Point origin = m_origin ? m_origin() : Point{};
    XMoveResizeWindow(display, m_window, rect.left + origin.x, rect.top + origin.y,
                      static_cast<unsigned>(std::max(rect.Width(), 1)),
                      static_cast<unsigned>(std::max(rect.Height(), 1)));
    XSync(display, False);
}

void X11ClipWindow::Show(bool visible) {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr || m_window == 0) {
        return;
    }
    if (visible) {
        XMapRaised(display, m_window);
    } else {
        XUnmapWindow(display, m_window);
    }
    XSync(display, False);
    m_visible = visible;
}

void X11ClipWindow::Destroy() {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr) {
        return;
    }
    if (m_events != nullptr) {
        platform::IClipWindowEvents* events = m_events;
        m_events = nullptr;
        events->OnDestroy();
    }
    if (m_window != 0) {
        XDestroyWindow(display, m_window);
        m_window = 0;
    }
    XCloseDisplay(display);
    m_display = nullptr;
    m_visible = false;
}

void X11ClipWindow::InvalidateAndUpdate() {
    if (m_events != nullptr) {
        m_events->OnPaint();
    }
}

bool X11ClipWindow::TakeExposed() {
    auto* display = static_cast<Display*>(m_display);
    if (display == nullptr) {
        return false;
    }
    bool exposed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        exposed = exposed || event.type == Expose;
    }
    return exposed;
}

CGstClipWnd::CGstClipWnd(std::unique_ptr<X11ClipWindow> window, SdlSound* sound, int missingMessage)
    : CMediaWnd(std::move(window)), m_sound(sound), m_missingMessage(missingMessage) {
    // Every kind of video loops until the show says otherwise.
    m_loop = 1;
}

X11ClipWindow& CGstClipWnd::Clip() {
    // The window this kind was made with.
    return static_cast<X11ClipWindow&>(Window());
}

CGstClipWnd::~CGstClipWnd() {
    DestroyWindow();
    CloseFile();
}

bool CGstClipWnd::OpenFile() {
    if (!IsNetworkAddress(m_strPath)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(m_strPath, error)) {
            m_finished = 1;
            return false;
        }
    }
    m_playback = std::make_unique<GstPlayback>(m_sound);
    if (!m_playback->Open(m_strPath, true)) {
        m_playback.reset();
        m_finished = 1;
        return false;
    }
    return true;
}

void CGstClipWnd::AfterCreate() {
    if (m_playback == nullptr) {
        return;
    }
    // The picture goes into the clip window from its first frame on; loading starts now and
    // is watched at each tick.
    m_playback->SetVideoWindow(Clip().XWindow());
    m_playback->SetMuted(IsClipMuted());
    m_playback->Preroll();
}

void CGstClipWnd::Relayout() {
    if (m_playback != nullptr) {
        m_playback->ExposeVideo();
    }
}

void CGstClipWnd::Tick() {
    if (m_playback == nullptr) {
        return;
    }
    if (Clip().TakeExposed()) {
        m_playback->ExposeVideo();
    }
    const GstPlayback::Events events = m_playback->TakeEvents();
    if (events.failed) {
        Fail();
        return;
    }
    if (events.prerolled && !m_placed) {
        m_placed = true;
        int width = 0;
        int height = 0;
        if (!m_playback->VideoSize(width, height)) {
            width = kSoundOnlyWidth;
            height = kSoundOnlyHeight;
        }
        // The size is known only now, after the show has shown the window: placing it must
        // not hide it again.
        const bool visible = Clip().Visible();
        Place(width, height);
        ShowWindow(visible);
        Relayout();
    }
    if (m_wantPlaying != m_isPlaying) {
        if (m_wantPlaying != 0) {
            m_playback->Play();
        } else {
            m_playback->Pause();
        }
        m_isPlaying = m_wantPlaying;
    }
    if (!events.ended) {
        return;
    }
    if (m_loop != 0) {
        m_playback->Rewind();
        m_playback->Play();
        m_wantPlaying = m_isPlaying = 1;
    } else {
        // The last picture stays until the show takes the window away.
        m_playback->Pause();
        m_wantPlaying = m_isPlaying = 0;
        m_finished = 1;
    }
}

void CGstClipWnd::Fail() {
    // A clip that never started has no plugin that renders it (or is no clip at all): the
    // engine for its kind is missing, as far as the user can tell. One that broke while playing
    // just ends.
    if (!m_placed) {
        if (platform::IShell* shell = platform::Host().shell) {
            shell->MessageBox(LoadLocalizedString(m_missingMessage), platform::MessageIcon::Error);
        }
    }
    m_playback->Stop();
    m_playback.reset();
    ShowWindow(false);
    m_finished = 1;
}

void CGstClipWnd::CloseFile() {
    if (m_playback != nullptr) {
        m_playback->Stop();
        m_playback.reset();
    }
}

} // namespace showsaver::linux_host
