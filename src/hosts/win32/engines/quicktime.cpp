// QuickTime: the client glue over its library's dispatcher, and the clip window over the Movie
// Toolbox.
#include "hosts/win32/engines/quicktime.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_clip_window.h"
#include "hosts/win32/win32_media_engines.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace showsaver::win32 {

namespace quicktime {

namespace {

// The library's name, and its dispatcher's entry points.
constexpr const char* kLibraryName = "QuickTime.qts";
constexpr const char* kDispatcherName = "theQuickTimeDispatcher";
constexpr const char* kComponentCallName = "_CallComponent";
constexpr const char* kComponentCallWithStorageName = "_CallComponentFunctionWithStorage";
// InitializeQTML's answer when no library could be loaded.
constexpr long kNotInitialised = -2093;

} // namespace

Glue& Glue::Instance() {
    static Glue glue;
    return glue;
}

long Glue::InitializeQTML(long) {
    if (Loaded()) {
        return 0;
    }
    for (const std::string& path : QuickTimeLibraryPaths()) {
        if (path.size() < std::strlen(kLibraryName)) {
            continue;
        }
        // Its own folder first for what the library loads in turn.
        const HMODULE library =
            LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library == nullptr) {
            continue;
        }
        const auto dispatcher = FindExport<Dispatcher>(library, kDispatcherName);
        const auto component = FindExport<ComponentCall>(library, kComponentCallName);
        const auto withStorage =
            FindExport<ComponentCallWithStorage>(library, kComponentCallWithStorageName);
        if (dispatcher == nullptr || component == nullptr || withStorage == nullptr) {
            FreeLibrary(library);
            continue;
        }
        m_library = library;
        m_dispatcher = dispatcher;
        m_component = component;
        m_componentWithStorage = withStorage;
        return 0;
    }
    return kNotInitialised;
}

} // namespace quicktime

namespace {

// The controller bar below the movie, hidden under the window's bottom edge.
constexpr int kControllerBarHeight = 16;
// The longest path a length-prefixed string carries.
constexpr std::size_t kLongestPath = 255;
// Room for the file record the library makes (volume, folder and a name of up to 255).
constexpr std::size_t kFileSpecBytes = 264;
// Rate 1.0 in 16.16 fixed point.
constexpr std::int32_t kNormalRate = 0x10000;
// NewMovieFromFile: make the new movie active.
constexpr int kNewMovieActive = 1;
// NewMovieController: movie at the top left, controller not visible.
constexpr int kControllerFlags = 9;
// OpenMovieFile: read permission.
constexpr int kReadPermission = 1;

[[nodiscard]] quicktime::Glue& Qt() {
    return quicktime::Glue::Instance();
}

} // namespace

CQuickTimeWnd::CQuickTimeWnd(std::unique_ptr<Win32ClipWindow> window,
                             platform::IMediaEngines& engines)
    : CEngineWnd(std::move(window)), m_engines(engines) {
    // Once per process; a failure is tried again by the next window.
    quicktime::Glue& glue = Qt();
    if (!glue.m_moviesEntered && glue.InitializeQTML(0) == 0) {
        glue.Call(quicktime::kEnterMovies);
        glue.m_moviesEntered = true;
    }
}

CQuickTimeWnd::~CQuickTimeWnd() {
    DestroyWindow();
    CloseFile();
}

void CQuickTimeWnd::AfterCreate() {
    const HWND window = Clip().Handle();
    if (window == nullptr) {
        return;
    }
    if (!Qt().m_moviesEntered) {
        // QuickTime could not be initialised: the movie can't open; the window stays, empty.
        m_finished = 1;
        return;
    }
    m_pMovieRec = std::make_unique<MovieRecord>();
    Qt().Call(quicktime::kCreatePortAssociation, window, nullptr, 0);
    m_pMovieRec->window = window;
    if (m_strPath.size() <= kLongestPath) {
        std::memcpy(m_pMovieRec->path, m_strPath.data(), m_strPath.size());
    }
    Clip().SetMessageFeed([this](const MSG& message) { FeedMessage(message); });

    BeginBusyCursor(m_engines);
    const bool opened = OpenMovie();
    EndBusyCursor(m_engines);
    void* const controller = m_pMovieRec->controller;
    if (!opened || controller == nullptr) {
        // A movie without a controller could never play nor end: it counts as one that failed
        // to open, so a show waiting for it goes on.
        m_finished = 1;
    } else {
        quicktime::Rect bounds;
        Qt().CallComponent(controller, quicktime::kMCGetControllerBoundsRect, &bounds);
        const int width = std::max(bounds.right - bounds.left, 1);
        const int height = std::max(bounds.bottom - bounds.top - kControllerBarHeight, 1);
        Place(width, height);
        m_rate = kNormalRate;
        Qt().CallComponent(controller, quicktime::kMCDoAction, quicktime::kActionSetLooping,
                           m_loop);
        Qt().CallComponent(controller, quicktime::kMCSetVisible, 0);
        m_durationHundreds =
            static_cast<int>(Qt().Call(quicktime::kGetMovieDuration, m_pMovieRec->movie) / 100);
        Qt().Call(quicktime::kSetMovieActive, m_pMovieRec->movie, 1);
        if (IsClipMuted()) {
            Qt().CallComponent(controller, quicktime::kMCDoAction, quicktime::kActionSetVolume, 0);
        }
    }
    // The saver window keeps the keyboard (focusing the clip would take its activation).
    SetCursor(nullptr);
    Relayout();
}

bool CQuickTimeWnd::OpenMovie() {
    // A path too long for a length-prefixed string is not cut to another file's name.
    if (m_strPath.empty() || m_strPath.size() > kLongestPath) {
        return false;
    }
    MovieRecord& record = *m_pMovieRec;
    char converted[kLongestPath + 1] = {};
    std::memcpy(converted, m_strPath.data(), m_strPath.size());
    Qt().Call(quicktime::kC2PStr, converted);
    unsigned char fileSpec[kFileSpecBytes] = {};
    Qt().Call(quicktime::kMakeFileSpec, 0, 0, converted, fileSpec);
    Qt().Call(quicktime::kMacSetPort, Qt().Call(quicktime::kGetNativeWindowPort, record.window));
    std::int16_t fileNumber = 0;
    if (Qt().Call(quicktime::kOpenMovieFile, fileSpec, &fileNumber, kReadPermission) != 0) {
        return false;
    }
    const std::intptr_t made = Qt().Call(quicktime::kNewMovieFromFile, &record.movie, fileNumber,
                                         nullptr, nullptr, kNewMovieActive, nullptr);
    Qt().Call(quicktime::kCloseMovieFile, fileNumber);
    if (made != 0) {
        return false;
    }
    quicktime::Rect box;
    Qt().Call(quicktime::kGetMovieBox, record.movie, &box);
    Qt().Call(quicktime::kMacOffsetRect, &box, -box.left, -box.top);
    record.controller = reinterpret_cast<void*>(
        Qt().Call(quicktime::kNewMovieController, record.movie, &box, kControllerFlags));
    if (record.controller != nullptr) {
        quicktime::Rect bounds;
        Qt().CallComponent(record.controller, quicktime::kMCGetControllerBoundsRect, &bounds);
        Qt().CallComponent(record.controller, quicktime::kMCEnableEditing, 0);
    }
    record.open = true;
    Qt().Call(quicktime::kP2CStr, converted);
    const std::string path(converted);
    const std::size_t slash = path.find_last_of("\\/");
    SetWindowTextA(record.window,
                   (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    return true;
}

void CQuickTimeWnd::FeedMessage(const MSG& message) {
    switch (message.message) {
    case WM_ERASEBKGND:
    case WM_SIZE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // A click on the movie is the show's, never the controller's.
        return;
    default:
        break;
    }
    if (m_pMovieRec == nullptr) {
        return;
    }
    quicktime::EventRecord event;
    Qt().Call(quicktime::kWinEventToMacEvent, &message, &event);
    if (m_pMovieRec->controller != nullptr) {
        Qt().CallComponent(m_pMovieRec->controller, quicktime::kMCIsPlayerEvent, &event);
    }
}

void CQuickTimeWnd::OnPaint() {
    if (m_firstPaint == 0) {
        return;
    }
    m_firstPaint = 0;
    m_wantPlaying = 1;
    if (m_pMovieRec != nullptr && m_pMovieRec->controller != nullptr) {
        Qt().CallComponent(m_pMovieRec->controller, quicktime::kMCSetVisible, 0);
    }
    Relayout();
}

void CQuickTimeWnd::Relayout() {
    RECT client{};
    if (m_pMovieRec == nullptr || m_pMovieRec->controller == nullptr || !ClientArea(client)) {
        return;
    }
    // The movie fills the client area; the hidden controller bar lies below it.
    quicktime::Rect bounds;
    bounds.top = static_cast<std::int16_t>(client.top);
    bounds.left = static_cast<std::int16_t>(client.left);
    bounds.bottom = static_cast<std::int16_t>(client.bottom + kControllerBarHeight);
    bounds.right = static_cast<std::int16_t>(client.right);
    Qt().CallComponent(m_pMovieRec->controller, quicktime::kMCSetControllerBoundsRect, &bounds);
}

void CQuickTimeWnd::Tick() {
    if (m_pMovieRec == nullptr || m_pMovieRec->controller == nullptr) {
        return;
    }
    void* const controller = m_pMovieRec->controller;
    if (m_wantPlaying != m_isPlaying) {
        if (m_wantPlaying != 0) {
            Qt().Call(quicktime::kPrepareMovieStart, m_pMovieRec->movie);
            Qt().CallComponent(controller, quicktime::kMCDoAction, quicktime::kActionPlay, m_rate);
            Qt().CallComponent(controller, quicktime::kMCDoAction, quicktime::kActionSetLooping,
                               m_loop);
        } else {
            Qt().CallComponent(controller, quicktime::kMCDoAction, quicktime::kActionPlay, 0);
        }
        m_isPlaying = m_wantPlaying;
    }
    if (m_embedded != 0 && m_finished == 0 && m_loop == 0) {
        std::int32_t timeScale = 0;
        const std::intptr_t now =
            Qt().CallComponent(controller, quicktime::kMCGetCurrentTime, &timeScale);
        // Compared in hundreds of the movie's time units, as the duration was kept.
        if (now / 100 >= m_durationHundreds) {
            m_finished = 1;
        }
    }
}

void CQuickTimeWnd::CloseFile() {
    if (m_pMovieRec == nullptr) {
        return;
    }
    MovieRecord& record = *m_pMovieRec;
    if (record.open) {
        record.open = false;
        if (record.controller != nullptr) {
            Qt().Call(quicktime::kDisposeMovieController, record.controller);
        }
        if (record.movie != nullptr) {
            Qt().Call(quicktime::kDisposeMovie, record.movie);
        }
        record.controller = nullptr;
        record.movie = nullptr;
    }
    Qt().Call(quicktime::kDestroyPortAssociation,
              Qt().Call(quicktime::kGetNativeWindowPort, record.window));
    m_pMovieRec.reset();
}

} // namespace showsaver::win32
