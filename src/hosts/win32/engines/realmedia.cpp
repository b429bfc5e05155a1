// RealMedia: the objects the RealPlayer engine calls back, and the clip window that drives it.
#include "hosts/win32/engines/realmedia.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_clip_window.h"
#include "hosts/win32/win32_media_engines.h"
#include "hosts/win32/win32_services.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace showsaver::win32 {

using namespace realmedia;

namespace {

// How many of the objects below are alive, for the tests' trace at the clip's end.
LONG g_liveObjects = 0;

// The size an audio-only clip is placed as.
constexpr int kAudioWidth = 160;
constexpr int kAudioHeight = 120;

} // namespace

// COM objects are deleted by their own Release only, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The reference count of the objects the engine is handed: it starts at 0, and the object
// deletes itself (releasing what it holds) when it drops back to 0.
class RealObject {
public:
    // Each object counts itself in the global live count from construction to destruction, so the
    // count at the clip's end is the number of these objects not yet deleted.
    RealObject() { InterlockedIncrement(&g_liveObjects); }
    virtual ~RealObject() { InterlockedDecrement(&g_liveObjects); }
    RealObject(const RealObject&) = delete;
    RealObject& operator=(const RealObject&) = delete;

protected:
    ULONG AddReference() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    // The count comes from the interlocked result, not from the member, because the object may
    // already be deleted when the count reaches 0; a caller must not touch the object after a
    // Release that returned 0.
    ULONG DropReference() {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

private:
    LONG m_references = 0;
};

// Answers the unknown interface and one more with the given interface pointer.
template <class Interface>
[[nodiscard]] HRESULT AnswerQuery(Interface* self, REFIID asked, REFIID own, void** out) {
    // A null out pointer is refused before anything is written or counted.
    if (out == nullptr) {
        return E_POINTER;
    }
    // The unknown interface and the object's own interface are answered with the same pointer, and
    // each pointer handed out adds one reference through that interface.
    if (asked == IID_IUnknown || asked == own) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Records what the player reports (position, length, whether the presentation opened) in public
// fields that the clip window's waits poll; it holds a reference to the player and, when the
// player answers it, to an extra interface, both released on destruction.
class CRealAdviseSink final : public IAdviseSink, public RealObject {
public:
    explicit CRealAdviseSink(IPlayer* player) : m_pPlayer(player) {
        // Balanced by the Release in the destructor.
        m_pPlayer->AddRef();
        (void)m_pPlayer->QueryInterface(kIidPlayerExtra, reinterpret_cast<void**>(&m_pExtra));
        IPlayerAdvise* advise = nullptr;
        // The advise interface is only needed to register the sink, so its reference is dropped
        // right after.
        if (SUCCEEDED(
                m_pPlayer->QueryInterface(kIidPlayerAdvise, reinterpret_cast<void**>(&advise))) &&
            advise != nullptr) {
            // The player's reference keeps this sink alive while the player lives.
            (void)advise->AddAdviseSink(this);
            advise->Release();
        }
    }
    ~CRealAdviseSink() override {
        // The extra interface is optional: its query's result is ignored, and it may stay null.
        if (m_pExtra != nullptr) {
            m_pExtra->Release();
        }
        m_pPlayer->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return AnswerQuery(static_cast<IAdviseSink*>(this), iid, kIidAdviseSink, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }

    // A nonzero length is one of the signals that ends the window's first wait for the engine.
    HRESULT STDMETHODCALLTYPE OnPosLength(std::uint32_t position, std::uint32_t length) override {
        m_position = position;
        m_length = length;
        return S_OK;
    }
    // Set to 1 by the engine and reset to 0 by the window before each restart, so the restart's
    // wait sees only the new opening.
    HRESULT STDMETHODCALLTYPE OnPresentationOpened() override {
        m_opened = 1;
        return S_OK;
    }
    // The remaining notifications are accepted and ignored.
    HRESULT STDMETHODCALLTYPE OnNotification5() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification6() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification7() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification8() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification9() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification10() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification11() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification12() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnNotification13() override { return S_OK; }

    // Written from engine callbacks, which run while the window dispatches messages, and read by
    // the window between them.
    std::uint32_t m_position = 0;
    std::uint32_t m_length = 0;
    int m_opened = 0;

private:
    IPlayer* m_pPlayer;
    IUnknown* m_pExtra = nullptr;
};

// Every error report is accepted; nothing is shown.
class CRealErrorSink final : public IErrorSink, public RealObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return AnswerQuery(static_cast<IErrorSink*>(this), iid, kIidErrorSink, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }
    HRESULT STDMETHODCALLTYPE ErrorOccurred(std::uint8_t, ULONG, ULONG, const char*,
                                            const char*) override {
        return S_OK;
    }
};

// Every request for a user name and password is refused.
class CRealAuthRefuser final : public IAuthenticationManager, public RealObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return AnswerQuery(static_cast<IAuthenticationManager*>(this), iid,
                           kIidAuthenticationManager, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }
    HRESULT STDMETHODCALLTYPE
    HandleAuthenticationRequest(IAuthenticationResponse* response) override {
        // Without a response object there is nothing to answer, and the request is still reported
        // as handled.
        if (response != nullptr) {
            (void)response->ResponseReady(kNotAuthorized, nullptr, nullptr);
        }
        return S_OK;
    }
};

// Makes the child windows the engine draws video in, on the engine's request, inside the clip
// window.
class CRealSiteSupplier final : public ISiteSupplier, public RealObject {
public:
    // The site manager and the class factory may stay null when the player does not answer them;
    // SitesNeeded then returns E_UNEXPECTED.
    CRealSiteSupplier(IPlayer* player, HWND parent) : m_parentWnd(parent), m_pPlayer(player) {
        m_pPlayer->AddRef();
        (void)m_pPlayer->QueryInterface(kIidSiteManager, reinterpret_cast<void**>(&m_pSiteManager));
        (void)m_pPlayer->QueryInterface(kIidClassFactory, reinterpret_cast<void**>(&m_pFactory));
    }
    ~CRealSiteSupplier() override {
        for (auto& [id, site] : m_sites) {
            site->Release();
        }
        if (m_pSiteManager != nullptr) {
            m_pSiteManager->Release();
        }
        if (m_pFactory != nullptr) {
            m_pFactory->Release();
        }
        m_pPlayer->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // A null out pointer falls through to AnswerQuery, which returns E_POINTER.
        if (out != nullptr && iid == kIidSiteWatcher) {
            // The watcher's own interface, not the supplier's, so that a caller of the
            // watcher's operations reaches them.
            *out = static_cast<ISiteWatcher*>(&m_watcher);
            AddRef();
            return S_OK;
        }
        return AnswerQuery(static_cast<ISiteSupplier*>(this), iid, kIidSiteSupplier, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }

    // Makes one windowed site for the request: creates it from the player's factory, copies
    // "playto" into "channel" or else "name" into "LayoutGroup", creates its window under the clip
    // window, attaches the watcher, and adds the site to the site manager.
    HRESULT STDMETHODCALLTYPE SitesNeeded(std::uint32_t requestId, IValues* properties) override {
        if (properties == nullptr) {
            return E_INVALIDARG;
        }
        if (m_pFactory == nullptr || m_pSiteManager == nullptr) {
            return E_UNEXPECTED;
        }
        ISiteWindowed* windowed = nullptr;
        HRESULT result =
            m_pFactory->CreateInstance(kIidSiteWindowed, reinterpret_cast<void**>(&windowed));
        // A success with a null object is reported as E_UNEXPECTED.
        if (FAILED(result) || windowed == nullptr) {
            return FAILED(result) ? result : E_UNEXPECTED;
        }
        ISite* site = nullptr;
        IValues* values = nullptr;
        result = windowed->QueryInterface(kIidSite, reinterpret_cast<void**>(&site));
        if (SUCCEEDED(result)) {
            result = windowed->QueryInterface(kIidValues, reinterpret_cast<void**>(&values));
        }
        if (SUCCEEDED(result) && site != nullptr && values != nullptr) {
            const char* text = nullptr;
            if (properties->GetPropertyCString("playto", &text) == S_OK && text != nullptr) {
                (void)values->SetPropertyCString("channel", text);
            } else if (properties->GetPropertyCString("name", &text) == S_OK && text != nullptr) {
                (void)values->SetPropertyCString("LayoutGroup", text);
            }
            result = windowed->Create(m_parentWnd, kSiteWindowStyle);
            const SiteWindow* window = SUCCEEDED(result) ? windowed->GetWindow() : nullptr;
            if (window != nullptr) {
                // Set before AddSite is tried, so the window's polls see the new window whatever
                // AddSite returns.
                m_videoWnd = window->window;
                (void)site->AttachWatcher(&m_watcher);
                result = m_pSiteManager->AddSite(site);
                if (SUCCEEDED(result)) {
                    m_requestId = requestId;
                    // A second request with the same id replaces the first site, whose stored
                    // reference is dropped.
                    if (const auto old = m_sites.find(requestId); old != m_sites.end()) {
                        old->second->Release();
                    }
                    m_sites[requestId] = site;
                    // The map's own reference; the local references below are released in every
                    // case.
                    site->AddRef();
                }
            }
        }
        if (values != nullptr) {
            values->Release();
        }
        if (site != nullptr) {
            site->Release();
        }
        windowed->Release();
        return result;
    }

    // Undoes SitesNeeded for one request id: the site leaves the map first, then the manager,
    // loses the watcher, has its window destroyed, and finally loses the map's reference; an
    // unknown id gives E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE SitesNotNeeded(std::uint32_t requestId) override {
        const auto found = m_sites.find(requestId);
        if (found == m_sites.end()) {
            return E_INVALIDARG;
        }
        ISite* site = found->second;
        m_sites.erase(found);
        if (m_pSiteManager != nullptr) {
            (void)m_pSiteManager->RemoveSite(site);
        }
        (void)site->DetachWatcher();
        ISiteWindowed* windowed = nullptr;
        if (SUCCEEDED(
                site->QueryInterface(kIidSiteWindowed, reinterpret_cast<void**>(&windowed))) &&
            windowed != nullptr) {
            (void)windowed->Destroy();
            windowed->Release();
        }
        // Only one video window is tracked, so removing any site clears it.
        m_videoWnd = nullptr;
        site->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginChangeLayout() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DoneChangeLayout() override { return S_OK; }

    // The site of the last request served, when it is still there.
    [[nodiscard]] ISite* LastSite() const {
        // With no request served yet, the id is 0 and usually finds nothing, so the caller gets
        // null.
        const auto found = m_sites.find(m_requestId);
        return found != m_sites.end() ? found->second : nullptr;
    }

    // The parent of every site window; the video window is the last one created, cleared when a
    // site is removed, and polled by the clip window.
    HWND m_parentWnd;
    HWND m_videoWnd = nullptr;
    std::uint32_t m_requestId = 0;

private:
    // The watcher handed to each site: part of the supplier, counted with it.
    class Watcher final : public ISiteWatcher {
    public:
        explicit Watcher(CRealSiteSupplier& supplier) : m_supplier(supplier) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return AnswerQuery(static_cast<ISiteWatcher*>(this), iid, kIidSiteWatcher, out);
        }
        // The watcher has no count of its own: each reference to it keeps the whole supplier
        // alive.
        ULONG STDMETHODCALLTYPE AddRef() override { return m_supplier.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_supplier.Release(); }
        HRESULT STDMETHODCALLTYPE AttachSite(ISite*) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE DetachSite() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE ChangingPosition(std::int32_t, std::int32_t) override {
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE ChangingSize(std::int32_t, std::int32_t) override { return S_OK; }

    private:
        CRealSiteSupplier& m_supplier;
    };

    // Initialised with the supplier it belongs to, so it cannot outlive it.
    Watcher m_watcher{*this};
    IPlayer* m_pPlayer;
    ISiteManager* m_pSiteManager = nullptr;
    realmedia::IClassFactory* m_pFactory = nullptr;
    // Each stored site carries one reference taken by SitesNeeded and dropped by SitesNotNeeded or
    // the destructor.
    std::map<std::uint32_t, ISite*> m_sites;
};

// What the engine asks for the player's callbacks: itself for the unknown interface, any other
// interface of its four members, the first that answers.
class CRealClientContext final : public IUnknown, public RealObject {
public:
    ~CRealClientContext() override {
        // Releases the one reference CreateMembers took on each member; members never made are
        // null and skipped.
        for (IUnknown* member : Members()) {
            if (member != nullptr) {
                member->Release();
            }
        }
    }

    // Makes the members for the player; the clip window is the sites' parent.
    void CreateMembers(IPlayer* player, HWND clipWindow) {
        // Each new object starts at 0 references and is raised to 1 for the context, so the
        // context alone decides when the members go.
        m_pAdviseSink = new CRealAdviseSink(player);
        m_pAdviseSink->AddRef();
        m_pErrorSink = new CRealErrorSink();
        m_pErrorSink->AddRef();
        m_pAuthRefuser = new CRealAuthRefuser();
        m_pAuthRefuser->AddRef();
        // The supplier is given the player and the clip window, so the sites the engine asks for
        // are made inside the clip window.
        m_pSiteSupplier = new CRealSiteSupplier(player, clipWindow);
        m_pSiteSupplier->AddRef();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        for (IUnknown* member : Members()) {
            // Members are tried in order (advise sink, error sink, authentication refuser, site
            // supplier); a member that fails leaves the out pointer null for the next, and the
            // site supplier also answers the watcher's interface.
            if (member != nullptr && SUCCEEDED(member->QueryInterface(iid, out))) {
                return S_OK;
            }
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }

    CRealAdviseSink* m_pAdviseSink = nullptr;
    CRealErrorSink* m_pErrorSink = nullptr;
    CRealAuthRefuser* m_pAuthRefuser = nullptr;
    CRealSiteSupplier* m_pSiteSupplier = nullptr;

private:
    [[nodiscard]] std::vector<IUnknown*> Members() const {
        // Each pointer is cast through its single COM interface first, because the classes also
        // derive from RealObject and a direct conversion to IUnknown needs one path.
        return {static_cast<IAdviseSink*>(m_pAdviseSink), static_cast<IErrorSink*>(m_pErrorSink),
                static_cast<IAuthenticationManager*>(m_pAuthRefuser),
                static_cast<ISiteSupplier*>(m_pSiteSupplier)};
    }
};

#pragma GCC diagnostic pop

namespace {

template <class Interface>
void ReleaseAndForget(Interface*& object) {
    // Clears the pointer after releasing it, so a second close of the same file does nothing.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Input the user gives the show while the engine is waited for: a key or a button press ends
// the wait (and is handled once it is over); moves and releases wait their turn.
[[nodiscard]] bool IsInput(UINT message) {
    // Covers every key message and every mouse message, moves and button releases included.
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}
[[nodiscard]] bool EndsWait(UINT message) {
    // Only presses and a close request end a wait; releases and moves are deferred without ending
    // it.
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CLOSE:
        return true;
    default:
        return false;
    }
}

} // namespace

CRealMediaWnd::CRealMediaWnd(std::unique_ptr<Win32ClipWindow> window,
                             platform::IMediaEngines& engines)
    : CEngineWnd(std::move(window)), m_engines(engines) {
    // The first paint asks for playing.
    m_wantPlaying = 0;
}

CRealMediaWnd::~CRealMediaWnd() {
    // The window is destroyed before the engine is closed, and CloseFile then releases whatever
    // the engine still holds.
    DestroyWindow();
    CloseFile();
}

void CRealMediaWnd::AfterCreate() {
    BeginBusyCursor(m_engines);
    const bool opened = OpenEngine();
    EndBusyCursor(m_engines);
    // On failure, any engine objects already made stay in the members until CloseFile releases
    // them.
    if (!opened) {
        // The window's creation fails; its destruction releases what was made.
        DestroyWindow();
        return;
    }
    // A null cursor hides the pointer over the clip once the busy cursor ends.
    SetCursor(nullptr);
}

bool CRealMediaWnd::OpenEngine() {
    const HWND window = Clip().Handle();
    if (window == nullptr) {
        return false;
    }
    // For a path C:\clip.rm the engine is asked to open file:C:\clip.rm.
    const std::string address = "file:" + m_strPath;
    // The window holds the context's only reference of its own, released in CloseFile.
    m_pContext = new CRealClientContext();
    m_pContext->AddRef();
    m_hEngineLib =
        LoadLibraryExA(RealPlayerLibraryPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto createEngine = FindExport<CreateEngineProc>(m_hEngineLib, "CreateEngine");
    m_closeEngine = FindExport<CloseEngineProc>(m_hEngineLib, "CloseEngine");
    // Each step runs only if the ones before it succeeded, and the volume interface is fetched
    // inside the condition; the first failure stops the chain and the window's creation fails.
    if (createEngine == nullptr || m_closeEngine == nullptr || createEngine(&m_pEngine) != S_OK ||
        m_pEngine == nullptr || m_pEngine->CreatePlayer(&m_pPlayer) != S_OK ||
        m_pPlayer == nullptr ||
        FAILED(m_pPlayer->QueryInterface(kIidAudioPlayer,
                                         reinterpret_cast<void**>(&m_pAudioPlayer))) ||
        m_pAudioPlayer == nullptr || (m_pVolume = m_pAudioPlayer->GetAudioVolume()) == nullptr) {
        return false;
    }
    // The members need the player, so they are made only now, then the player is given the context
    // through which it asks for them.
    m_pContext->CreateMembers(m_pPlayer, window);
    (void)m_pPlayer->SetClientContext(static_cast<IUnknown*>(m_pContext));
    // The error sink is found through the context (whose second member answers it) and registered
    // for every severity from lowest to highest.
    if (SUCCEEDED(m_pPlayer->QueryInterface(kIidErrorSinkControl,
                                            reinterpret_cast<void**>(&m_pErrorSinkControl))) &&
        m_pErrorSinkControl != nullptr &&
        SUCCEEDED(
            m_pContext->QueryInterface(kIidErrorSink, reinterpret_cast<void**>(&m_pErrorSink))) &&
        m_pErrorSink != nullptr) {
        (void)m_pErrorSinkControl->AddErrorSink(m_pErrorSink, kLowestSeverity, kHighestSeverity);
    }
    if (m_pPlayer->OpenURL(address.c_str()) != S_OK) {
        // The window stays, black, without a clip.
        return true;
    }
    (void)m_pPlayer->Begin();
    // Marks that CloseFile must wait for the player to finish stopping.
    m_begun = true;
    CRealSiteSupplier& supplier = *m_pContext->m_pSiteSupplier;
    CRealAdviseSink& sink = *m_pContext->m_pAdviseSink;
    // The engine answers by making a video site, by reporting the presentation opened, or by
    // reporting a length; any of these ends the wait.
    const bool answered = PumpUntil([&supplier, &sink] {
        return supplier.m_videoWnd != nullptr || sink.m_opened != 0 || sink.m_length != 0;
    });
    // A wait that timed out with the window still there goes on; the clip is then treated as
    // audio-only unless a site arrives later.
    if (!answered && Clip().Handle() == nullptr) {
        return false;
    }
    m_videoWnd = supplier.m_videoWnd;
    // With no video window the clip is placed at the audio-only size of 160 by 120.
    m_audioOnly = m_videoWnd == nullptr ? 1 : 0;
    if (m_audioOnly != 0) {
        Place(kAudioWidth, kAudioHeight);
    }
    if (IsClipMuted()) {
        (void)m_pVolume->SetVolume(0);
    }
    if (m_audioOnly == 0) {
        TakeVideoWindow();
    }
    return true;
}

// Sizes the clip window to the video window's client area, at least 1 by 1 (an empty 0 by 0 area
// gives 1 by 1), then fits the video window into it and shows it without activation.
void CRealMediaWnd::TakeVideoWindow() {
    RECT video{};
    if (m_videoWnd == nullptr || !GetClientRect(m_videoWnd, &video)) {
        return;
    }
    // Cleared here because Tick may call this for a clip first placed as audio-only.
    m_audioOnly = 0;
    Place(std::max<int>(video.right, 1), std::max<int>(video.bottom, 1));
    Relayout();
    ::ShowWindow(m_videoWnd, SW_SHOWNA);
}

// Runs the message loop until the condition holds, the user ends the show, a quit arrives, the
// clip window goes, or the longest wait has passed; returns the condition as it stands at the end.
bool CRealMediaWnd::PumpUntil(const std::function<bool()>& condition) {
    const HWND clipWindow = Clip().Handle();
    const HWND showWindow = Clip().ShowWindowHandle();
    const DWORD start = GetTickCount();
    std::vector<MSG> later;
    bool ended = false;
    m_waiting = true;
    while (!condition() && !ended && Clip().Handle() != nullptr) {
        // Unsigned subtraction of tick counts gives the right elapsed time even when the counter
        // wraps.
        const DWORD waited = GetTickCount() - start;
        if (waited >= kLongestWaitMs) {
            break;
        }
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, kLongestWaitMs - waited, QS_ALLINPUT);
        MSG message{};
        // The condition is checked before each message, so the wait stops as soon as an engine
        // callback dispatched here satisfies it.
        while (!condition() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The program is ending: the wait ends, and the loop that waits for the quit
                // sees it again.
                PostQuitMessage(static_cast<int>(message.wParam));
                ended = true;
                break;
            }
            // Only messages to the show window or the clip window are held back; the engine's own
            // windows get every message dispatched.
            const bool ours = message.hwnd != nullptr &&
                              (message.hwnd == showWindow || message.hwnd == clipWindow);
            if (ours && EndsWait(message.message)) {
                // The user is ending the show: no clip window may go while the engine is waited
                // for, so the input is handled once the wait is over.
                later.push_back(message);
                ended = true;
                break;
            }
            if (ours && IsInput(message.message)) {
                later.push_back(message);
                continue;
            }
            // The timer message is dropped, not deferred; the timer keeps posting later ones.
            if (ours && message.message == WM_TIMER) {
                // The show's tick waits until the engine has answered.
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // Tick does nothing while this flag is set.
    m_waiting = false;
    // Deferred input is posted again in the order it came, after the flag is cleared.
    for (const MSG& message : later) {
        PostMessageA(message.hwnd, message.message, message.wParam, message.lParam);
    }
    return condition();
}

// The first paint asks Tick to start playing and fits any video window to the clip.
void CRealMediaWnd::OnPaint() {
    if (m_firstPaint != 0) {
        m_firstPaint = 0;
        m_wantPlaying = 1;
        Relayout();
    }
    // The engine's site window, when there is one, covers it.
    Clip().PaintBlack();
}

// Fills the clip window's client area with the video window, without repainting it, and tells the
// last site served the same size.
void CRealMediaWnd::Relayout() {
    RECT client{};
    if (m_videoWnd == nullptr || !IsWindow(m_videoWnd) || !ClientArea(client)) {
        return;
    }
    MoveWindow(m_videoWnd, 0, 0, client.right, client.bottom, FALSE);
    if (m_pContext != nullptr && m_pContext->m_pSiteSupplier != nullptr) {
        if (ISite* site = m_pContext->m_pSiteSupplier->LastSite(); site != nullptr) {
            (void)site->SetSize(Size{client.right, client.bottom});
        }
    }
}

// Starts the presentation again: the video window and the opened flag are cleared first, so the
// wait ends only on signals from the new start; the length is not reset and so is left out of the
// condition.
void CRealMediaWnd::Restart() {
    CRealSiteSupplier& supplier = *m_pContext->m_pSiteSupplier;
    CRealAdviseSink& sink = *m_pContext->m_pAdviseSink;
    supplier.m_videoWnd = nullptr;
    sink.m_opened = 0;
    (void)m_pPlayer->Begin();
    m_begun = true;
    (void)PumpUntil(
        [&supplier, &sink] { return supplier.m_videoWnd != nullptr || sink.m_opened != 0; });
    // May stay null when the wait timed out; Tick takes a site that arrives later.
    m_videoWnd = supplier.m_videoWnd;
    Relayout();
    if (m_videoWnd != nullptr) {
        ::ShowWindow(m_videoWnd, SW_SHOWNA);
    }
}

void CRealMediaWnd::Tick() {
    // Nothing runs while closing, during a wait, or before the engine and its site supplier exist.
    if (m_closing != 0 || m_waiting || m_pPlayer == nullptr || m_pContext == nullptr ||
        m_pContext->m_pSiteSupplier == nullptr) {
        return;
    }
    // A site the engine made after the wait for it had ended is taken now.
    if (m_videoWnd == nullptr && m_pContext->m_pSiteSupplier->m_videoWnd != nullptr) {
        m_videoWnd = m_pContext->m_pSiteSupplier->m_videoWnd;
        TakeVideoWindow();
    }
    // A change of the wanted state is acted on alone; looping and the end check wait for the next
    // tick.
    if (m_wantPlaying != m_isPlaying) {
        if (m_wantPlaying != 0) {
            // A player that has finished cannot simply begin again, so it is restarted.
            if (m_pPlayer->IsDone()) {
                Restart();
            } else {
                (void)m_pPlayer->Begin();
                m_begun = true;
            }
        } else {
            (void)m_pPlayer->Pause();
        }
        m_isPlaying = m_wantPlaying;
        return;
    }
    // A looping clip restarts each time it is done; an embedded clip played once is marked
    // finished once.
    if (m_loop != 0) {
        if (m_pPlayer->IsDone()) {
            Restart();
        }
    } else if (m_embedded != 0 && m_finished == 0 && m_pPlayer->IsDone()) {
        m_finished = 1;
    }
}

void CRealMediaWnd::CloseFile() {
    // Stops Tick from acting on the player while it is being closed.
    m_closing = 1;
    if (m_pPlayer != nullptr) {
        (void)m_pPlayer->Stop();
        // Waits for the stop to take effect only if the player was ever begun.
        if (m_begun) {
            IPlayer* player = m_pPlayer;
            (void)PumpUntil([player] { return player->IsDone() != FALSE; });
        }
    }
    // The error sink is removed from the player before either reference is dropped.
    if (m_pErrorSinkControl != nullptr) {
        if (m_pErrorSink != nullptr) {
            (void)m_pErrorSinkControl->RemoveErrorSink(m_pErrorSink);
        }
        ReleaseAndForget(m_pErrorSinkControl);
    }
    ReleaseAndForget(m_pErrorSink);
    // Releasing the context releases its members, and with them their references to the player.
    if (m_pContext != nullptr) {
        m_pContext->Release();
        m_pContext = nullptr;
    }
    ReleaseAndForget(m_pAudioPlayer);
    ReleaseAndForget(m_pVolume);
    // The engine closes the player before the window drops its reference to it.
    if (m_pPlayer != nullptr) {
        if (m_pEngine != nullptr) {
            (void)m_pEngine->ClosePlayer(m_pPlayer);
        }
        ReleaseAndForget(m_pPlayer);
    }
    if (m_pEngine != nullptr) {
        if (m_closeEngine != nullptr) {
            (void)m_closeEngine(m_pEngine);
        }
        m_pEngine = nullptr;
    }
    // The engine's library is freed after every interface from it has been released; the trace
    // then reports how many of the objects above are still alive.
    if (m_hEngineLib != nullptr) {
        FreeLibrary(m_hEngineLib);
        m_hEngineLib = nullptr;
        TestTrace("realmedia objects left " + std::to_string(g_liveObjects));
    }
    // The handle belonged to a site the engine no longer has.
    m_videoWnd = nullptr;
}

} // namespace showsaver::win32
