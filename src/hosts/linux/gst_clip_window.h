#pragma once

#include "core/media/media_wnd.h"
#include "hosts/linux/gst_playback.h"
#include "platform/media_engines.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace showsaver::linux_host {

class SdlSound;

// A clip's window as a child X window of the show window, for a media framework to draw into.
// Rectangles are in the show's client coordinates; origin says where the client area lies in
// the X window (the full-screen window covers the whole desktop). It has a display connection
// of its own and selects no input, so the user's keys and pointer reach the show window under
// it. The frame timer and 8-bit frames are for the clips the core draws itself, not for these.
class X11ClipWindow final : public platform::IClipWindow {
public:
    X11ClipWindow(std::uint64_t parent, std::function<Point()> origin)
        : m_parent(parent), m_origin(std::move(origin)) {}
    ~X11ClipWindow() override;
    X11ClipWindow(const X11ClipWindow&) = delete;
    X11ClipWindow& operator=(const X11ClipWindow&) = delete;

    [[nodiscard]] bool Create(platform::IClipWindowEvents& events, const Rect& rect,
                              bool child) override;
    [[nodiscard]] bool Exists() const override { return m_window != 0; }
    void Move(const Rect& rect) override;
    void Show(bool visible) override;
    void Destroy() override;
    [[nodiscard]] bool StartFrameTimer(int) override { return false; }
    void KillFrameTimer() override {}
    void PostFrameMessage() override {}
    void InvalidateAndUpdate() override;
    void DrawFrame(const HDIB&, bool) override {}

    [[nodiscard]] std::uint64_t XWindow() const { return m_window; }
    [[nodiscard]] bool Visible() const { return m_visible; }
    // Reads the window's events; true when part of it was uncovered since the last call.
    [[nodiscard]] bool TakeExposed();

private:
    std::uint64_t m_parent;
    std::function<Point()> m_origin;
    platform::IClipWindowEvents* m_events = nullptr;
    void* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_visible = false;
};

// A clip played by GStreamer (every kind of video but the animations the core draws itself):
// the picture in the clip window at the placed rectangle, the natural size from the stream once
// it is loaded, the end of the stream ending a clip that plays once and restarting a looping
// one, the mute through the playbin's volume. Everything the pipeline reports is read on the
// show's thread at each tick. A file no plugin can play tells the user the engine for its kind
// is missing, and the clip counts as finished.
class CGstClipWnd final : public CMediaWnd {
public:
    // missingMessage: the string-table number said when the file can't be played.
    CGstClipWnd(std::unique_ptr<X11ClipWindow> window, SdlSound* sound, int missingMessage);
    ~CGstClipWnd() override;
    CGstClipWnd(const CGstClipWnd&) = delete;
    CGstClipWnd& operator=(const CGstClipWnd&) = delete;

    // A local file must exist; an address is left to the framework.
    [[nodiscard]] bool OpenFile() override;
    // The window exists only for a file.
    [[nodiscard]] bool OpenEmpty() override { return false; }
    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void BeforeDestroy() override {}
    void Relayout() override;

private:
    void Fail();
    [[nodiscard]] X11ClipWindow& Clip();

    SdlSound* m_sound;
    int m_missingMessage;
    std::unique_ptr<GstPlayback> m_playback;
    bool m_placed = false;
    int m_isPlaying = 0;
};

} // namespace showsaver::linux_host
