#include "core/media/media_wnd.h"

#include "core/media/file_kind.h"
#include "core/media/fli_wnd.h"
#include "core/package/package_header.h"
#include "core/package/string_table.h"
#include "core/saver/monitor_table.h"
#include "core/saver/saver_app.h"
#include "platform/services.h"

#include <array>
#include <cstdint>
#include <optional>

namespace showsaver {

namespace {

// The design space the clip's centre is given in.
constexpr std::int64_t kDesignWidth = 640;
constexpr std::int64_t kDesignHeight = 480;
// Where a custom-placed embedded window waits, off the screen, until Place moves it.
constexpr Rect kOffScreenRect{-20, -20, -10, -10};

enum class EngineCheck { Unknown, Present, Missing };
constexpr std::size_t kEngineCount = 4;
std::array<EngineCheck, kEngineCount> g_engineChecks{};

// The cursor the busy cursor replaced, while one is kept.
std::optional<platform::CursorToken> g_keptCursor;

[[nodiscard]] int ClampToInt(std::int64_t value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(value);
}

struct EngineKind {
    platform::MediaEngine engine;
    int message;
    // Without the engine, the system's own media framework may play the kind.
    bool systemFallback = false;
};

// The engine and the missing-engine message for the clip kinds that need an outside engine.
[[nodiscard]] std::optional<EngineKind> EngineForKind(int kind) {
    switch (kind) {
    case 3:  // ASF, ASX
    case 4:  // AVI
    case 18: // MPG, MPEG
    case 46: // WMV
        return EngineKind{platform::MediaEngine::WindowsMediaPlayer, kStringNoMediaPlayer, true};
    case 16: // MOV
    case 23: // QT
        return EngineKind{platform::MediaEngine::QuickTime, kStringNoQuickTime, true};
    case 24: // RA
    case 25: // RAM
    case 26: // RM
    case 27: // RT
    case 29: // SMI
        return EngineKind{platform::MediaEngine::RealPlayer, kStringNoRealPlayer};
    case kFileKindSwf:
        return EngineKind{platform::MediaEngine::ShockwaveFlash, kStringNoFlash};
    default:
        return std::nullopt;
    }
}

} // namespace

} // namespace showsaver

// Hosts without a media framework of their own have no such windows.
std::unique_ptr<showsaver::CMediaWnd>
showsaver::platform::IMediaEngines::CreateSystemMediaWindow(const std::string&) {
    return nullptr;
}

namespace showsaver {

bool IsEnginePresent(platform::IMediaEngines& engines, platform::MediaEngine engine) {
    EngineCheck& check = g_engineChecks[static_cast<std::size_t>(engine)];
    if (check == EngineCheck::Unknown) {
        check = engines.IsEnginePresent(engine) ? EngineCheck::Present : EngineCheck::Missing;
    }
    return check == EngineCheck::Present;
}

void ResetEngineChecks() {
    g_engineChecks.fill(EngineCheck::Unknown);
    g_keptCursor.reset();
}

void BeginBusyCursor(platform::IMediaEngines& engines) {
    if (!TheApp().previewMode || g_keptCursor.has_value()) {
        return;
    }
    g_keptCursor = engines.SetBusyCursor();
}

void EndBusyCursor(platform::IMediaEngines& engines) {
    if (!TheApp().previewMode || !g_keptCursor.has_value()) {
        return;
    }
    engines.RestoreCursor(*g_keptCursor);
    g_keptCursor.reset();
}

std::unique_ptr<CMediaWnd> CreateMediaWindow(platform::IMediaEngines& engines,
                                             const std::string& path) {
    const int kind = GetFileKind(path);
    if (kind == kFileKindFlc || kind == kFileKindFli) {
        std::unique_ptr<platform::IClipWindow> window = engines.CreateClipWindow();
        if (window == nullptr) {
            return nullptr;
        }
        return std::make_unique<CFliWnd>(std::move(window));
    }
    const std::optional<EngineKind> needed = EngineForKind(kind);
    if (!needed) {
        // Audio files play only as background music; other kinds have no clip window.
        return nullptr;
    }
    if (!IsEnginePresent(engines, needed->engine)) {
        // Today's systems may lack the old engine but render the file themselves; the message
        // is for a clip nothing can play.
        if (needed->systemFallback) {
            if (std::unique_ptr<CMediaWnd> system = engines.CreateSystemMediaWindow(path)) {
                return system;
            }
        }
        if (platform::IShell* shell = platform::Host().shell) {
            shell->MessageBox(LoadLocalizedString(needed->message), platform::MessageIcon::Error);
        }
        return nullptr;
    }
    return engines.CreateEngineWindow(needed->engine);
}

CMediaWnd::CMediaWnd(std::unique_ptr<platform::IClipWindow> window) : m_window(std::move(window)) {}

// The host window goes with the clip without calling back: each kind's destructor destroys the
// window first, while its own operations can still run.
CMediaWnd::~CMediaWnd() = default;

bool CMediaWnd::Create(platform::IShowWindow* showWnd, const std::string& path, bool embedded) {
    if (showWnd == nullptr || m_window == nullptr) {
        return false;
    }
    m_embedded = embedded ? 1 : 0;
    m_pShowWnd = showWnd;
    bool opened = false;
    if (!path.empty()) {
        m_strPath = path;
        m_noFile = 0;
        opened = OpenFile();
    } else {
        m_strPath.clear();
        m_noFile = 1;
        opened = OpenEmpty();
    }
    m_openFailed = opened ? 0 : 1;
    if (!opened) {
        return false;
    }
    Rect rect = kOffScreenRect;
    if (m_embedded == 0 || m_customPlacement == 0) {
        const Rect& monitor = TheMonitorTable().Primary();
        rect = Rect{0, 0, monitor.Width(), monitor.Height()};
    }
    if (!m_window->Create(*this, rect, TheApp().previewMode)) {
        return false;
    }
    m_windowRect = rect;
    AfterCreate();
    ShowOrHideBySplash();
    return HasWindow();
}

void CMediaWnd::ShowOrHideBySplash() {
    // Without a splash the window shows at once; otherwise the saver shows it after the splash.
    if (HasWindow()) {
        m_window->Show(ThePackageHeader().noSplash != 0);
    }
}

Rect PlaceClipRect(const CMediaWnd& clip, int naturalWidth, int naturalHeight, bool previewMode,
                   int previewWidth, int previewHeight) {
    if (clip.m_customPlacement == 0) {
        return previewMode ? Rect{0, 0, previewWidth, previewHeight}
                           : Rect{0, 0, clip.m_showWidth, clip.m_showHeight};
    }
    // Wide intermediates keep large percentages from overflowing; the divisions truncate toward
    // zero as the 32-bit arithmetic of the rule does.
    const std::int64_t w = naturalWidth;
    const std::int64_t h = naturalHeight;
    const std::int64_t showWidth = clip.m_showWidth;
    const std::int64_t showHeight = clip.m_showHeight;
    std::int64_t boxWidth = 0;
    std::int64_t boxHeight = 0;
    if (clip.m_sizeRelativeToScreen != 0) {
        boxWidth = showWidth * clip.m_percentX / 100;
        boxHeight = showHeight * clip.m_percentY / 100;
    } else {
        boxWidth = w * clip.m_percentX / 100;
        boxHeight = h * clip.m_percentY / 100;
    }
    std::int64_t fitWidth = boxWidth;
    std::int64_t fitHeight = fitWidth * h / w;
    if (fitHeight > boxHeight) {
        fitHeight = boxHeight;
        fitWidth = boxHeight * w / h;
    }
    std::int64_t left = showWidth * clip.m_centerX / kDesignWidth - fitWidth / 2;
    std::int64_t top = showHeight * clip.m_centerY / kDesignHeight - fitHeight / 2;
    if (previewMode && showWidth != 0 && showHeight != 0) {
        fitWidth = previewWidth * fitWidth / showWidth;
        left = previewWidth * left / showWidth;
        fitHeight = previewHeight * fitHeight / showHeight;
        top = previewHeight * top / showHeight;
    }
    return Rect{ClampToInt(left), ClampToInt(top), ClampToInt(left + fitWidth),
                ClampToInt(top + fitHeight)};
}

void CMediaWnd::Place(int naturalWidth, int naturalHeight) {
    // The fit divides by the natural size; a zero side leaves the window where it is.
    if (naturalWidth == 0 || naturalHeight == 0) {
        return;
    }
    m_naturalWidth = naturalWidth;
    m_naturalHeight = naturalHeight;
    const Rect& preview = TheApp().previewScreenRect;
    const Rect rect = PlaceClipRect(*this, naturalWidth, naturalHeight, TheApp().previewMode,
                                    preview.Width(), preview.Height());
    if (HasWindow()) {
        m_window->Move(rect);
        m_windowRect = rect;
    }
    ShowOrHideBySplash();
}

void CMediaWnd::DestroyWindow() {
    if (HasWindow()) {
        m_window->Destroy();
    }
}

void CMediaWnd::ShowWindow(bool visible) {
    if (HasWindow()) {
        m_window->Show(visible);
    }
}

bool CMediaWnd::HasWindow() const {
    return m_window != nullptr && m_window->Exists();
}

void CMediaWnd::OnDestroy() {
    BeforeDestroy();
    m_destroyed = 1;
    if (m_noFile == 0) {
        CloseFile();
    }
}

} // namespace showsaver
