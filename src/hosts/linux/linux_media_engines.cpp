/*
 * Lets the core create its media windows. Clips the core draws itself become headless clip windows
 * on the show window's canvas, shifted by the client origin. The engines keep raw pointers to
 * these windows so AdvanceClipTime can drive their timers. Other media go to GStreamer child
 * windows of the show's X window. The file kind only chooses which message names the missing
 * player. The busy cursor is created once on demand and freed with the engines.
 */
#include "hosts/linux/linux_media_engines.h"

#include "core/media/file_kind.h"
#include "core/media/media_wnd.h"
#include "core/package/string_table.h"
#include "hosts/headless/headless_clip.h"
#include "hosts/linux/gst_clip_window.h"
#include "hosts/linux/gst_playback.h"

#include <algorithm>
#include <functional>

namespace showsaver::linux_host {

LinuxMediaEngines::~LinuxMediaEngines() {
    for (headless::HeadlessClipWindow* clip : m_clips) {
        // Clearing onDelete keeps a clip that outlives the engines from erasing from a list that
        // no longer exists.
        clip->onDelete = nullptr;
    }
    if (m_busyCursor != nullptr) {
        SDL_FreeCursor(m_busyCursor);
    }
}

bool LinuxMediaEngines::IsEnginePresent(platform::MediaEngine engine) {
    // RealMedia has no route through the system's framework, so GStreamer's RealMedia reader
    // stands in for the vendor's engine; the other vendors' engines are simply not there.
    return engine == platform::MediaEngine::RealPlayer && GstHasElement("rmdemux");
}

namespace {

// A clip window of the animations the core draws itself, over the show window's canvas. The
// clip places it in the show's client coordinates; the full-screen canvas covers the whole
// desktop, with the client area wherever the primary monitor lies on it.
class PlacedClipWindow final : public platform::IClipWindow {
public:
    // The origin function is called on every Create and Move, so a clip follows wherever the
    // client area currently lies.
    PlacedClipWindow(std::unique_ptr<headless::HeadlessClipWindow> clip,
                     std::function<Point()> origin)
        : m_clip(std::move(clip)), m_origin(std::move(origin)) {}

    [[nodiscard]] bool Create(platform::IClipWindowEvents& events, const Rect& rect,
                              bool child) override {
        return m_clip->Create(events, OnCanvas(rect), child);
    }
    [[nodiscard]] bool Exists() const override { return m_clip->Exists(); }
    void Move(const Rect& rect) override { m_clip->Move(OnCanvas(rect)); }
    void Show(bool visible) override { m_clip->Show(visible); }
    void Destroy() override { m_clip->Destroy(); }
    [[nodiscard]] bool StartFrameTimer(int periodMs) override {
        return m_clip->StartFrameTimer(periodMs);
    }
    void KillFrameTimer() override { m_clip->KillFrameTimer(); }
    void PostFrameMessage() override { m_clip->PostFrameMessage(); }
    void InvalidateAndUpdate() override { m_clip->InvalidateAndUpdate(); }
    void DrawFrame(const HDIB& frame, bool firstDraw) override {
        m_clip->DrawFrame(frame, firstDraw);
    }

private:
    // Only Create and Move shift rectangles. For example, with the origin at (1920, 0), {10, 10,
    // 110, 60} becomes {1930, 10, 2030, 60}.
    [[nodiscard]] Rect OnCanvas(const Rect& rect) const {
        const Point origin = m_origin();
        return Rect{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                    rect.bottom + origin.y};
    }

    std::unique_ptr<headless::HeadlessClipWindow> m_clip;
    std::function<Point()> m_origin;
};

} // namespace

std::unique_ptr<platform::IClipWindow> LinuxMediaEngines::CreateClipWindow() {
    auto clip = std::make_unique<headless::HeadlessClipWindow>(&m_window.Canvas());
    // Each clip removes its own pointer from m_clips when it is deleted, so the list holds only
    // live windows.
    clip->onDelete = [this](headless::HeadlessClipWindow* gone) { std::erase(m_clips, gone); };
    // The raw pointer stays valid after the unique_ptr moves into PlacedClipWindow, because only
    // ownership moves, not the object.
    m_clips.push_back(clip.get());
    return std::make_unique<PlacedClipWindow>(std::move(clip),
                                              [this] { return m_window.ClientOrigin(); });
}

std::unique_ptr<CMediaWnd> LinuxMediaEngines::CreateEngineWindow(platform::MediaEngine engine) {
    // Only RealPlayer has an engine window here; every other engine gets null.
    if (engine != platform::MediaEngine::RealPlayer) {
        return nullptr;
    }
    return MakeGstWindow(kStringNoRealPlayer);
}

std::unique_ptr<CMediaWnd> LinuxMediaEngines::CreateSystemMediaWindow(const std::string& path) {
    const int kind = GetFileKind(path);
    constexpr int kKindMov = 16;
    constexpr int kKindQt = 23;
    // Both branches play through GStreamer. The kind only picks the message: kKindMov and kKindQt
    // name QuickTime, and everything else names the media player.
    return MakeGstWindow(kind == kKindMov || kind == kKindQt ? kStringNoQuickTime
                                                             : kStringNoMediaPlayer);
}

std::unique_ptr<CMediaWnd> LinuxMediaEngines::MakeGstWindow(int missingMessage) {
    const std::uint64_t parent = m_window.XWindow();
    // A show window without an X window, shown by a parent of 0, cannot host a child window, so no
    // media window is made.
    if (!GstPlaybinAvailable() || parent == 0) {
        return nullptr;
    }
    auto clip = std::make_unique<X11ClipWindow>(parent, [this] { return m_window.ClientOrigin(); });
    // m_sound may be null, in which case the clip's sound is dropped.
    return std::make_unique<CGstClipWnd>(std::move(clip), m_sound, missingMessage);
}

platform::CursorToken LinuxMediaEngines::SetBusyCursor() {
    // The cursor is created once and cached. If creation fails, the next call tries again.
    if (m_busyCursor == nullptr) {
        m_busyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    }
    SDL_Cursor* previous = SDL_GetCursor();
    if (m_busyCursor != nullptr) {
        SDL_SetCursor(m_busyCursor);
    }
    // The previous cursor is returned even when no busy cursor could be set, so a later restore is
    // harmless.
    return reinterpret_cast<platform::CursorToken>(previous);
}

void LinuxMediaEngines::RestoreCursor(platform::CursorToken cursor) {
    // A zero token, meaning there was no previous cursor, leaves the current one in place.
    if (cursor != 0) {
        SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    }
}

void LinuxMediaEngines::AdvanceClipTime(int milliseconds) {
    // A window deleted by its own timer leaves the list; walk a copy.
    const std::vector<headless::HeadlessClipWindow*> clips = m_clips;
    for (headless::HeadlessClipWindow* clip : clips) {
        // An earlier clip's timer may have deleted this one, so clips no longer in the list are
        // skipped.
        if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) {
            continue;
        }
        clip->AdvanceTime(milliseconds);
        // The clip's own timer may have deleted it, so membership is checked again. Only visible
        // windows mark their rectangle dirty.
        if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end() && clip->Visible()) {
            m_window.MarkDirty(clip->WindowRect());
        }
    }
}

} // namespace showsaver::linux_host
