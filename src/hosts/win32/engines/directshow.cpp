// DirectShow for clips and music on systems without the old vendor engines.
#include "hosts/win32/engines/directshow.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_clip_window.h"
#include "hosts/win32/win32_services.h"

#include <evcode.h>
#include <utility>

namespace showsaver::win32 {

namespace {

// The size a clip without a picture is placed as (the media-player control's audio size).
constexpr int kAudioWidth = 320;
constexpr int kAudioHeight = 200;
// The quietest volume DirectShow knows, in hundredths of a decibel: silence.
constexpr long kSilentVolume = -10000;
// The message the graph posts to the music engine's window whenever events are waiting; it is
// handled in MusicEventsProc.
constexpr UINT kGraphMessage = WM_APP + 1;
// Registered on the first Open and found by GetClassInfoA on every later one, so one registration
// serves every music engine in the process.
constexpr char kMusicEventsClass[] = "ShowsaverDirectShowMusic";

// The engine pointer passed as the creation parameter arrives with WM_NCCREATE and is kept in the
// window's user data; each graph message reads it back and lets the engine drain its events.
LRESULT CALLBACK MusicEventsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kGraphMessage) {
        // A graph message that finds no stored pointer is still answered with 0 and simply
        // dropped.
        if (auto* engine = reinterpret_cast<DirectShowMusicEngine*>(
                GetWindowLongPtrA(window, GWLP_USERDATA))) {
            engine->OnGraphEvents();
        }
        return 0;
    }
    // WM_NCCREATE also falls through to here, so creation proceeds as usual after the pointer is
    // stored.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Asks for an interface by its id (the DirectShow control interfaces have no compiler-known
// ids in these headers).
template <class Interface>
bool Query(IUnknown* from, const IID& id, ComPtr<Interface>& to) {
    // ReleaseAndGetAddressOf drops whatever `to` held before, so a failed query leaves it null
    // rather than holding an older interface.
    return SUCCEEDED(
        from->QueryInterface(id, reinterpret_cast<void**>(to.ReleaseAndGetAddressOf())));
}

// Whether any pin of the filter is connected.
[[nodiscard]] bool IsConnected(IBaseFilter* filter) {
    // Tells whether the video renderer placed before RenderFile actually received a stream.
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins)) || pins == nullptr) {
        return false;
    }
    ComPtr<IPin> pin;
    // Next hands out one pin per round and stops with S_FALSE at the end; ReleaseAndGetAddressOf
    // releases the previous pin each time.
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IPin> peer;
        // An unconnected pin fails ConnectedTo, so only a pin with a real peer counts.
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

// --- the graph ----------------------------------------------------------------------------

bool DirectShowGraph::Render(const std::string& path) {
    // Without a graph nothing else can work, so m_graph is cleared and Render fails at once.
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&m_graph)))) {
        m_graph.Reset();
        return false;
    }
    // The plain video renderer draws with GDI into a window of its own, which the clip window
    // then owns; in the graph before the file, it is the one the picture connects to, rather
    // than a renderer that needs a 3D device first. A file without a picture leaves it out.
    ComPtr<IBaseFilter> renderer;
    // The renderer joins the graph only when both its creation and AddFilter succeed; otherwise it
    // is dropped and RenderFile picks whatever renderer it finds.
    if (SUCCEEDED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&renderer))) &&
        FAILED(m_graph->AddFilter(renderer.Get(), L"Video Renderer"))) {
        renderer.Reset();
    }
    const std::wstring wide = WideFromAnsi(path);
    const bool rendered = SUCCEEDED(m_graph->RenderFile(wide.c_str(), nullptr));
    // For a sound-only file the renderer stays unconnected and is taken out again, so the graph
    // keeps no idle video renderer.
    if (rendered && renderer != nullptr && !IsConnected(renderer.Get())) {
        (void)m_graph->RemoveFilter(renderer.Get());
    }
    // A partly rendered file (a stream without a decoder) still plays what it can.
    if (!rendered || !Query(m_graph.Get(), IID_IMediaControl, m_control) ||
        !Query(m_graph.Get(), IID_IMediaEventEx, m_events) ||
        !Query(m_graph.Get(), IID_IMediaPosition, m_position)) {
        // Every interface is cleared together, so a failed Render leaves no half-built graph
        // behind.
        m_control.Reset();
        m_events.Reset();
        m_position.Reset();
        m_graph.Reset();
        return false;
    }
    (void)Query(m_graph.Get(), IID_IVideoWindow, m_video);
    (void)Query(m_graph.Get(), IID_IBasicVideo, m_basicVideo);
    (void)Query(m_graph.Get(), IID_IBasicAudio, m_audio);
    return true;
}

bool DirectShowGraph::VideoSize(long& width, long& height) {
    // Both values are zeroed first, so a caller sees 0 by 0 whenever the result is false; a size
    // with either side 0 also counts as no picture.
    width = height = 0;
    return m_basicVideo != nullptr && SUCCEEDED(m_basicVideo->GetVideoSize(&width, &height)) &&
           width > 0 && height > 0;
}

void DirectShowGraph::AttachVideo(HWND owner) {
    if (m_video == nullptr) {
        return;
    }
    // Only when both the owner and the child style are set does the video count as attached;
    // PlaceVideo, ShowVideo and DetachVideo do nothing otherwise.
    m_videoAttached =
        SUCCEEDED(m_video->put_Owner(reinterpret_cast<OAHWND>(owner))) &&
        SUCCEEDED(m_video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
}

// rect is in the owner's client coordinates, because the video is the owner's child; right and
// bottom become width and height.
void DirectShowGraph::PlaceVideo(const RECT& rect) {
    if (m_videoAttached) {
        (void)m_video->SetWindowPosition(rect.left, rect.top, rect.right - rect.left,
                                         rect.bottom - rect.top);
    }
}

void DirectShowGraph::ShowVideo(bool visible) {
    if (m_videoAttached) {
        (void)m_video->put_Visible(visible ? OATRUE : OAFALSE);
    }
}

// Hides the video and clears its owner, then clears the flag, so a second call does nothing.
void DirectShowGraph::DetachVideo() {
    if (m_videoAttached) {
        (void)m_video->put_Visible(OAFALSE);
        (void)m_video->put_Owner(0);
        m_videoAttached = false;
    }
}

bool DirectShowGraph::Run() {
    // False also when Render never succeeded, since there is then no media control.
    return m_control != nullptr && SUCCEEDED(m_control->Run());
}

void DirectShowGraph::Pause() {
    if (m_control != nullptr) {
        (void)m_control->Pause();
    }
}

void DirectShowGraph::Stop() {
    if (m_control != nullptr) {
        (void)m_control->Stop();
    }
}

void DirectShowGraph::Mute() {
    if (m_audio != nullptr) {
        (void)m_audio->put_Volume(kSilentVolume);
    }
}

// REFTIME is in seconds as a double; 0 stands for an unknown length or a graph without position.
double DirectShowGraph::Duration() {
    REFTIME seconds = 0;
    if (m_position == nullptr || FAILED(m_position->get_Duration(&seconds))) {
        return 0.0;
    }
    return seconds;
}

double DirectShowGraph::Position() {
    REFTIME seconds = 0;
    if (m_position == nullptr || FAILED(m_position->get_CurrentPosition(&seconds))) {
        return 0.0;
    }
    return seconds;
}

void DirectShowGraph::SetPosition(double seconds) {
    if (m_position != nullptr) {
        (void)m_position->put_CurrentPosition(seconds);
    }
}

// Drains the whole queue without waiting (timeout 0), not stopping at the end event, so no stale
// events remain for the next call.
bool DirectShowGraph::TakeCompletion() {
    if (m_events == nullptr) {
        return false;
    }
    bool complete = false;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    while (m_events->GetEvent(&code, &first, &second, 0) == S_OK) {
        complete = complete || code == EC_COMPLETE;
        // Every event's parameters are freed, not only the end event's.
        m_events->FreeEventParams(code, first, second);
    }
    return complete;
}

// A null window with message 0 stops the notifications again, which the music engine's destructor
// relies on.
void DirectShowGraph::NotifyWindow(HWND window, UINT message) {
    if (m_events != nullptr) {
        (void)m_events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), message, 0);
    }
}

// --- the clip window ----------------------------------------------------------------------

CDirectShowWnd::CDirectShowWnd(std::unique_ptr<Win32ClipWindow> window,
                               std::unique_ptr<DirectShowGraph> graph)
    : CEngineWnd(std::move(window)), m_graph(std::move(graph)) {}

CDirectShowWnd::~CDirectShowWnd() {
    DestroyWindow();
    CloseFile();
}

// Called after the clip window exists: it measures the picture, places the window, then fits and
// shows the video.
void CDirectShowWnd::AfterCreate() {
    if (m_graph == nullptr) {
        return;
    }
    long width = 0;
    long height = 0;
    m_hasVideo = m_graph->VideoSize(width, height);
    if (m_hasVideo) {
        // Attaching must come before Relayout, because PlaceVideo does nothing until the video is
        // attached.
        m_graph->AttachVideo(Clip().Handle());
    } else {
        // A clip without a picture is placed at the audio size instead, so its window still gets a
        // size.
        width = kAudioWidth;
        height = kAudioHeight;
    }
    // The mute is checked once, here; a change of mute later does not reach a clip that is already
    // playing.
    if (IsClipMuted()) {
        m_graph->Mute();
    }
    // For example, a 640 by 480 clip is placed as Place(640, 480), and a sound-only one as
    // Place(320, 200).
    Place(static_cast<int>(width), static_cast<int>(height));
    Relayout();
    m_graph->ShowVideo(true);
}

void CDirectShowWnd::Relayout() {
    RECT client{};
    // Nothing moves when there is no graph or the clip window reports no client area.
    if (m_graph != nullptr && ClientArea(client)) {
        m_graph->PlaceVideo(client);
    }
}

void CDirectShowWnd::OnPaint() {
    // Sound only, or the moment before the picture: black, like an engine's empty control.
    Clip().PaintBlack();
}

// m_isPlaying records the last state asked of the graph, so Run or Pause is sent only when the
// wanted state changes, not on every tick.
void CDirectShowWnd::Tick() {
    if (m_graph == nullptr) {
        return;
    }
    if (m_wantPlaying != m_isPlaying) {
        if (m_wantPlaying != 0) {
            (void)m_graph->Run();
        } else {
            m_graph->Pause();
        }
        m_isPlaying = m_wantPlaying;
    }
    // The end of the clip is polled here on each tick, since the clip's graph is given no notify
    // window.
    if (!m_graph->TakeCompletion()) {
        return;
    }
    if (m_loop != 0) {
        // A looping clip rewinds to 0 seconds and runs again; both flags are set to playing so the
        // next tick sends nothing.
        m_graph->SetPosition(0.0);
        (void)m_graph->Run();
        m_wantPlaying = m_isPlaying = 1;
    } else {
        // The last picture stays until the show takes the window away.
        m_graph->Pause();
        m_wantPlaying = m_isPlaying = 0;
        m_finished = 1;
    }
}

void CDirectShowWnd::CloseFile() {
    // Stop, then detach the video, then let the graph go; afterwards OpenFile reports false and
    // Tick and Relayout do nothing.
    if (m_graph != nullptr) {
        m_graph->Stop();
        m_graph->DetachVideo();
        m_graph.reset();
    }
}

// --- the music engine ---------------------------------------------------------------------

DirectShowMusicEngine::DirectShowMusicEngine(platform::IMusicEvents* events) : m_pEvents(events) {}

DirectShowMusicEngine::~DirectShowMusicEngine() {
    m_graph.Stop();
    // Notifications are cancelled before the window goes, so no graph message can arrive carrying
    // a pointer to this engine after it is destroyed.
    m_graph.NotifyWindow(nullptr, 0);
    if (m_window != nullptr) {
        ::DestroyWindow(m_window);
    }
}

bool DirectShowMusicEngine::Open(const std::string& path) {
    // The graph is built before any window exists, so a file DirectShow can't render leaves
    // nothing behind.
    if (!m_graph.Render(path)) {
        return false;
    }
    // A message-only window of the engine's own takes the graph's events.
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    if (GetClassInfoA(instance, kMusicEventsClass, &windowClass) == FALSE) {
        windowClass = WNDCLASSA{};
        windowClass.lpfnWndProc = MusicEventsProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kMusicEventsClass;
        (void)RegisterClassA(&windowClass);
    }
    // HWND_MESSAGE makes the window message-only and invisible; this engine is its creation
    // parameter, picked up in MusicEventsProc.
    m_window = CreateWindowExA(0, kMusicEventsClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               instance, this);
    if (m_window != nullptr) {
        // Without the window the music still plays, but its end is neither looped nor reported;
        // Open still returns true.
        m_graph.NotifyWindow(m_window, kGraphMessage);
    }
    return true;
}

void DirectShowMusicEngine::Start() {
    if (m_graph.Run()) {
        TestTrace("directshow music started");
    }
}

void DirectShowMusicEngine::Stop() {
    m_graph.Stop();
    TestTrace("directshow music stopped");
}

// An endless piece rewinds to 0 seconds and runs again; a piece played once reports its end to the
// events, when there are any.
void DirectShowMusicEngine::OnGraphEvents() {
    if (!m_graph.TakeCompletion()) {
        return;
    }
    if (m_endless) {
        m_graph.SetPosition(0.0);
        (void)m_graph.Run();
    } else if (m_pEvents != nullptr) {
        m_pEvents->OnMusicStopped();
    }
}

} // namespace showsaver::win32
