#pragma once

#include "core/base/geometry.h"
#include "platform/media_engines.h"
#include "platform/presenter.h"

#include <memory>
#include <string>

namespace showsaver {

// The media clip of a show in a window of its own over the stage. The object holds what every
// kind shares (placement, the finished and want-playing flags, creation and destruction); each
// kind adds its engine. The real window is the host's, behind platform::IClipWindow.
class CMediaWnd : public platform::IClipWindowEvents {
public:
    explicit CMediaWnd(std::unique_ptr<platform::IClipWindow> window);
    ~CMediaWnd() override;
    CMediaWnd(const CMediaWnd&) = delete;
    CMediaWnd& operator=(const CMediaWnd&) = delete;

    // Opens the clip (or the empty window) and creates the window over the show window. The
    // show controller sets the placement fields, m_loop and m_embedded first.
    [[nodiscard]] bool Create(platform::IShowWindow* showWnd, const std::string& path,
                              bool embedded);
    // Places the window for a clip of the natural size (both non-zero).
    void Place(int naturalWidth, int naturalHeight);
    // Destroys the real window (OnDestroy runs on the way).
    void DestroyWindow();
    [[nodiscard]] bool HasWindow() const;
    // Shows or hides the real window (the saver does after Create and on activation changes).
    void ShowWindow(bool visible);

    // The kinds' operations. OpenFile opens m_strPath; OpenEmpty is used without a path; CloseFile
    // runs on destruction when a file was opened; Tick runs once per show tick; AfterCreate once
    // the window exists; BeforeDestroy first thing on destruction; Relayout sizes the engine's own
    // window to the client area.
    [[nodiscard]] virtual bool OpenFile() = 0;
    [[nodiscard]] virtual bool OpenEmpty() = 0;
    virtual void CloseFile() = 0;
    virtual void Tick() = 0;
    virtual void AfterCreate() = 0;
    virtual void BeforeDestroy() = 0;
    virtual void Relayout() {}

    // platform::IClipWindowEvents
    void OnDestroy() override;
    void OnFrameTimer() override {}
    void OnFrameMessage() override {}
    void OnPaint() override {}

    platform::IShowWindow* m_pShowWnd = nullptr;
    std::string m_strPath;
    int m_openFailed = 0;
    int m_naturalWidth = 0;
    int m_naturalHeight = 0;
    int m_noFile = 0;
    int m_destroyed = 0;
    int m_embedded = 0;
    // 0: the window covers the whole show area; 1: placed by centre and percentages.
    int m_customPlacement = 1;
    // 1: the percentages are of the show area; 0: of the clip's natural size.
    int m_sizeRelativeToScreen = 0;
    // The clip's centre in a 640 × 480 design space, and its size in percent.
    int m_centerX = 0;
    int m_centerY = 0;
    int m_percentX = 0;
    int m_percentY = 0;
    // The show area in pixels (640 × 480 in preview, else the first monitor's size).
    int m_showWidth = 640;
    int m_showHeight = 480;
    // Never cleared once set; the show controller reads it every tick.
    int m_finished = 0;
    // The playing state asked for; each kind compares it with its own on every tick.
    int m_wantPlaying = 1;
    int m_loop = 0;

    // The window's rectangle as last created or moved, in show-window coordinates.
    [[nodiscard]] const Rect& WindowRect() const { return m_windowRect; }

protected:
    [[nodiscard]] platform::IClipWindow& Window() { return *m_window; }

private:
    void ShowOrHideBySplash();

    std::unique_ptr<platform::IClipWindow> m_window;
    Rect m_windowRect;
};

// The window's rectangle for a clip of the natural size, with the rule of the placement fields:
// integer arithmetic throughout, divisions truncating toward zero, then scaled to the preview
// window (previewWidth × previewHeight) when previewMode is set.
[[nodiscard]] Rect PlaceClipRect(const CMediaWnd& clip, int naturalWidth, int naturalHeight,
                                 bool previewMode, int previewWidth, int previewHeight);

// A new, not yet created clip window of the kind the file needs, or null. A kind whose engine is
// missing tells the user (error icon, the localized message) and yields null; audio files and
// unknown kinds yield null silently.
[[nodiscard]] std::unique_ptr<CMediaWnd> CreateMediaWindow(platform::IMediaEngines& engines,
                                                           const std::string& path);

// The engine's presence, asked of the host once per process.
[[nodiscard]] bool IsEnginePresent(platform::IMediaEngines& engines, platform::MediaEngine engine);
// Forgets the cached answers (tests and a new process).
void ResetEngineChecks();

// The hourglass while an engine loads, in the preview only (the full-screen show hides the
// pointer). Begin keeps the cursor it replaced unless one is kept already; End puts it back.
void BeginBusyCursor(platform::IMediaEngines& engines);
void EndBusyCursor(platform::IMediaEngines& engines);

// The string-table numbers of the missing-engine messages (English; +100 per language).
inline constexpr int kMessageNoMediaPlayer = 8006;
inline constexpr int kMessageNoQuickTime = 8007;
inline constexpr int kMessageNoRealPlayer = 8008;
inline constexpr int kMessageNoFlash = 8009;

} // namespace showsaver
