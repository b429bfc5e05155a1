// A protocol double of the RealPlayer engine library "pnen3260.dll", for the end-to-end tests
// only. It records every call the player makes, one line each ("rm NAME ARGS"), and plays a
// pretend clip: begun, it asks the player's site supplier for a site of SHOWSAVER_DOUBLE_SIZE
// (WxH; none for 0x0, an audio-only clip), tells the advise sinks the length and that the
// presentation is open, reports one error to the error sinks, and is done after
// SHOWSAVER_DOUBLE_DURATION_MS. With SHOWSAVER_DOUBLE_AUTH=1 it first asks for a user name and
// password and, refused, plays nothing; with SHOWSAVER_DOUBLE_SILENT=1 it never answers and is
// never done. Every callback arrives through the thread's messages, as the engine's do. A file
// that begins with UNPLAYABLE can't be opened. When the library goes it writes how many of its
// objects are alive and how many references to the player's objects it still holds.
#include "double_log.h"
#include "hosts/win32/engines/realmedia_interfaces.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

using doubles::EnvNumber;
using doubles::Log;
using namespace showsaver::win32::realmedia;
namespace rm = showsaver::win32::realmedia;

HINSTANCE g_instance = nullptr;
// The double's own live objects, kept by Counted.
LONG g_objects = 0;
// References held on the player's objects, taken by HoldHost and given back by DropHost, plus the
// site supplier's reference taken in Open.
LONG g_hostReferences = 0;

// Posted by Begin so that Open runs later, from the thread's message loop.
constexpr UINT kOpenMessage = WM_APP + 11;
// Timer on the player's window whose firing ends the clip.
constexpr UINT_PTR kEndTimer = 1;
constexpr HRESULT kCantOpen = static_cast<HRESULT>(0x80004005);

std::string Hex(HRESULT value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// Each hold is one AddRef on the player's object and one count in g_hostReferences; DropHost
// undoes both.
void HoldHost(IUnknown* object) {
    object->AddRef();
    InterlockedIncrement(&g_hostReferences);
}
// Clears the caller's pointer, so dropping the same slot twice releases only once, and a null slot
// is ignored.
void DropHost(IUnknown*& object) {
    if (object != nullptr) {
        object->Release();
        InterlockedDecrement(&g_hostReferences);
        object = nullptr;
    }
}

// The reference count of the double's own objects.
class Counted {
public:
    // Each object starts with one reference, which belongs to whoever created it with new. When
    // Down reaches zero, the object deletes itself through the virtual destructor, so g_objects is
    // lowered for every subclass.
    Counted() { InterlockedIncrement(&g_objects); }
    virtual ~Counted() { InterlockedDecrement(&g_objects); }

protected:
    ULONG Up() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG Down() {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

private:
    LONG m_refs = 1;
};

// Fills an interface slot the double does not implement with a method that returns E_NOTIMPL,
// keeping the later slots at their expected places.
#define UNUSED_OPERATION(name)                                                                     \
    HRESULT STDMETHODCALLTYPE name() override {                                                    \
        return E_NOTIMPL;                                                                          \
    }
// The places 3 to 10 that several of the engine's interfaces leave unused here.
#define UNUSED_OPERATIONS_3_TO_10                                                                  \
    UNUSED_OPERATION(Unused3)                                                                      \
    UNUSED_OPERATION(Unused4)                                                                      \
    UNUSED_OPERATION(Unused5)                                                                      \
    UNUSED_OPERATION(Unused6)                                                                      \
    UNUSED_OPERATION(Unused7)                                                                      \
    UNUSED_OPERATION(Unused8)                                                                      \
    UNUSED_OPERATION(Unused9)                                                                      \
    UNUSED_OPERATION(Unused10)

// The properties of a site request: the channel to play to.
class RequestValues final : public IValues, public Counted {
public:
    // Offers no interfaces; the player reads it only through GetPropertyCString.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    UNUSED_OPERATIONS_3_TO_10
    HRESULT STDMETHODCALLTYPE SetPropertyCString(const char*, const char*) override {
        return E_NOTIMPL;
    }
    // Only the "playto" property is known; any other name fails with a null value.
    HRESULT STDMETHODCALLTYPE GetPropertyCString(const char* name, const char** value) override {
        if (std::strcmp(name, "playto") == 0) {
            *value = "test-channel";
            return S_OK;
        }
        *value = nullptr;
        return E_FAIL;
    }
};

// Every paint fills the whole client area with one solid green brush, which is deleted again
// before returning.
LRESULT CALLBACK SiteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        const HBRUSH brush = CreateSolidBrush(RGB(20, 120, 60));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A windowed site: its window, its watcher and its text properties.
class SiteWindowed final : public ISiteWindowed, public ISite, public IValues, public Counted {
public:
    // The watcher is dropped through a local IUnknown pointer because DropHost takes an IUnknown
    // reference.
    ~SiteWindowed() override {
        IUnknown* watcher = m_watcher;
        DropHost(watcher);
        if (m_record.window != nullptr) {
            DestroyWindow(m_record.window);
        }
    }
    // IUnknown and the windowed-site interface share one pointer. Each successful query adds a
    // reference that the caller must release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == kIidSiteWindowed) {
            *out = static_cast<ISiteWindowed*>(this);
        } else if (iid == kIidSite) {
            *out = static_cast<ISite*>(this);
        } else if (iid == kIidValues) {
            *out = static_cast<IValues*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        Up();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    UNUSED_OPERATIONS_3_TO_10
    UNUSED_OPERATION(Unused11)

    // ISiteWindowed
    HRESULT STDMETHODCALLTYPE Create(HWND parent, std::uint32_t style) override {
        // The parent's class name is only logged.
        char className[64] = {};
        GetClassNameA(parent, className, sizeof className);
        Log("rm site Create " + Hex(static_cast<HRESULT>(style)) + " in " + className);
        const doubles::PictureSize size = doubles::EnvSize();
        // A child of the given parent at (0, 0), with the style the player passed and the size
        // from SHOWSAVER_DOUBLE_SIZE. Failure to create returns E_FAIL and leaves no window.
        m_record.window = CreateWindowExA(0, "RealSiteDouble", "", style, 0, 0, size.width,
                                          size.height, parent, nullptr, g_instance, nullptr);
        return m_record.window != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Destroy() override {
        Log("rm site Destroy");
        if (m_record.window != nullptr) {
            DestroyWindow(m_record.window);
            m_record.window = nullptr;
        }
        return S_OK;
    }
    // Points into this site, so it stays valid only while the site lives.
    SiteWindow* STDMETHODCALLTYPE GetWindow() override { return &m_record; }

    // ISite
    HRESULT STDMETHODCALLTYPE AttachWatcher(ISiteWatcher* watcher) override {
        Log("rm site AttachWatcher");
        HoldHost(watcher);
        m_watcher = watcher;
        // The watcher's first operation must be its own.
        return watcher->AttachSite(this);
    }
    // The watcher is told to detach before its reference is let go. Without a watcher, only the
    // log line is written.
    HRESULT STDMETHODCALLTYPE DetachWatcher() override {
        Log("rm site DetachWatcher");
        if (m_watcher != nullptr) {
            (void)m_watcher->DetachSite();
        }
        IUnknown* watcher = m_watcher;
        m_watcher = nullptr;
        DropHost(watcher);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(Size size) override {
        // Logs the requested size next to where the site window really stands.
        RECT placed{};
        GetWindowRect(m_record.window, &placed);
        Log("rm site SetSize " + std::to_string(size.cx) + " " + std::to_string(size.cy) +
            " window " + std::to_string(placed.left) + " " + std::to_string(placed.top) + " " +
            std::to_string(placed.right) + " " + std::to_string(placed.bottom));
        return S_OK;
    }

    // IValues
    HRESULT STDMETHODCALLTYPE SetPropertyCString(const char* name, const char* value) override {
        Log(std::string("rm site property ") + name + "=" + value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyCString(const char*, const char** value) override {
        *value = nullptr;
        return E_FAIL;
    }

private:
    SiteWindow m_record;
    ISiteWatcher* m_watcher = nullptr;
};

// Offers no interfaces; its only work is logging the volumes it is given.
class Volume final : public IVolume, public Counted {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    HRESULT STDMETHODCALLTYPE SetVolume(std::uint16_t volume) override {
        Log("rm SetVolume " + std::to_string(volume));
        return S_OK;
    }
};

// Takes the player's answer to a request for a user name and password.
class AuthResponse final : public IAuthenticationResponse, public Counted {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    // Only the result is kept; the two values are logged as present or null, and the player keeps
    // ownership of them.
    HRESULT STDMETHODCALLTYPE ResponseReady(HRESULT result, IUnknown* first,
                                            IUnknown* second) override {
        m_result = result;
        Log("rm authentication answered " + Hex(result) + (first == nullptr ? " null" : " value") +
            (second == nullptr ? " null" : " value"));
        return S_OK;
    }
    // Read by Player::Open right after HandleAuthenticationRequest returns, so only an answer
    // given during that call counts; otherwise S_OK stands and play goes on.
    HRESULT m_result = S_OK;
};

class Player final : public IPlayer,
                     public IAudioPlayer,
                     public IErrorSinkControl,
                     public IPlayerAdvise,
                     public ISiteManager,
                     public rm::IClassFactory,
                     public Counted {
public:
    // The message-only window carries this player in its user data, so PlayerWindowProc can route
    // the open message and end timer to it on the creating thread.
    Player() {
        m_window = CreateWindowExA(0, "RealPlayerDouble", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   g_instance, nullptr);
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Player() override {
        // Close runs first because it still needs the window for KillTimer.
        Close();
        if (m_volume != nullptr) {
            m_volume->Release();
        }
        DestroyWindow(m_window);
    }

    // The engine closes the player: everything it holds of the player's goes.
    void Close() {
        // Safe to run more than once, as after ClosePlayer and then the destructor: every list is
        // emptied and every held pointer is nulled.
        KillTimer(m_window, kEndTimer);
        DropSite();
        for (IUnknown*& sink : m_adviseSinks) {
            DropHost(sink);
        }
        m_adviseSinks.clear();
        for (IUnknown*& sink : m_errorSinks) {
            DropHost(sink);
        }
        m_errorSinks.clear();
        // Sites were held by plain AddRef, so they are released without touching g_hostReferences.
        for (ISite* site : m_sites) {
            site->Release();
        }
        m_sites.clear();
        DropHost(m_context);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // The advise interface also answers for kIidPlayerExtra. Every query is logged by the
        // first field of its id, with " (no)" when refused.
        if (iid == IID_IUnknown) {
            *out = static_cast<IPlayer*>(this);
        } else if (iid == kIidAudioPlayer) {
            *out = static_cast<IAudioPlayer*>(this);
        } else if (iid == kIidErrorSinkControl) {
            *out = static_cast<IErrorSinkControl*>(this);
        } else if (iid == kIidPlayerAdvise || iid == kIidPlayerExtra) {
            *out = static_cast<IPlayerAdvise*>(this);
        } else if (iid == kIidSiteManager) {
            *out = static_cast<ISiteManager*>(this);
        } else if (iid == kIidClassFactory) {
            *out = static_cast<rm::IClassFactory*>(this);
        }
        char text[64];
        std::snprintf(text, sizeof text, "rm player asked %08lx%s", iid.Data1,
                      *out == nullptr ? " (no)" : "");
        Log(text);
        if (*out == nullptr) {
            return E_NOINTERFACE;
        }
        Up();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    UNUSED_OPERATIONS_3_TO_10
    UNUSED_OPERATION(Unused11)
    UNUSED_OPERATION(Unused12)
    UNUSED_OPERATION(Unused13)
    UNUSED_OPERATION(Unused14)
    UNUSED_OPERATION(Unused15)

    // IPlayer
    BOOL STDMETHODCALLTYPE IsDone() override { return m_done ? TRUE : FALSE; }
    HRESULT STDMETHODCALLTYPE OpenURL(const char* address) override {
        const std::string text = address;
        // Only "file:" addresses can open. For example, "file:C:\a.rm" checks the path "C:\a.rm".
        // Local paths are logged as PATH, and other addresses are logged in full and refused.
        const bool local = text.rfind("file:", 0) == 0;
        Log("rm OpenURL " + std::string(local ? "file:PATH" : text));
        return local && !doubles::Unplayable(text.substr(5).c_str()) ? S_OK : kCantOpen;
    }
    HRESULT STDMETHODCALLTYPE Begin() override {
        Log("rm Begin");
        // m_done starts true, so only a first begin, or a begin after the clip has ended or
        // stopped, posts the open message.
        if (EnvNumber("SHOWSAVER_DOUBLE_SILENT", 0) != 0 || !m_done) {
            // Never answering, or playing already (begun again after a pause).
            return S_OK;
        }
        m_done = false;
        PostMessageA(m_window, kOpenMessage, 0, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        Log("rm Stop");
        // Stopping cancels the pending end and gives back the site; the sinks and context stay
        // held until Close.
        KillTimer(m_window, kEndTimer);
        DropSite();
        if (EnvNumber("SHOWSAVER_DOUBLE_SILENT", 0) == 0) {
            m_done = true;
        }
        return S_OK;
    }
    // Only logged; the end timer keeps running.
    HRESULT STDMETHODCALLTYPE Pause() override {
        Log("rm Pause");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClientContext(IUnknown* context) override {
        Log("rm SetClientContext");
        // Any earlier context is released before the new one is held.
        DropHost(m_context);
        HoldHost(context);
        m_context = context;
        return S_OK;
    }

    // IAudioPlayer
    IVolume* STDMETHODCALLTYPE GetAudioVolume() override {
        Log("rm GetAudioVolume");
        // A single Volume is created on first use and kept by the player through its initial
        // reference, which the destructor releases. Each call adds one more reference for the
        // caller.
        if (m_volume == nullptr) {
            m_volume = new Volume();
        }
        m_volume->AddRef();
        return m_volume;
    }

    // IErrorSinkControl
    HRESULT STDMETHODCALLTYPE AddErrorSink(IErrorSink* sink, std::uint8_t low,
                                           std::uint8_t high) override {
        // The level range is only logged; every sink receives the report in Open.
        Log("rm AddErrorSink " + std::to_string(low) + " " + std::to_string(high));
        HoldHost(sink);
        m_errorSinks.push_back(sink);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveErrorSink(IErrorSink* sink) override {
        Log("rm RemoveErrorSink");
        // Removes the first matching sink; one that was never added gives E_INVALIDARG.
        for (auto held = m_errorSinks.begin(); held != m_errorSinks.end(); ++held) {
            if (*held == sink) {
                DropHost(*held);
                m_errorSinks.erase(held);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }

    // IPlayerAdvise
    HRESULT STDMETHODCALLTYPE AddAdviseSink(rm::IAdviseSink* sink) override {
        Log("rm AddAdviseSink");
        HoldHost(sink);
        m_adviseSinks.push_back(sink);
        return S_OK;
    }

    // ISiteManager
    HRESULT STDMETHODCALLTYPE AddSite(ISite* site) override {
        Log("rm AddSite");
        site->AddRef();
        m_sites.push_back(site);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveSite(ISite* site) override {
        Log("rm RemoveSite");
        for (auto held = m_sites.begin(); held != m_sites.end(); ++held) {
            if (*held == site) {
                site->Release();
                m_sites.erase(held);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }

    // rm::IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(REFCLSID type, void** object) override {
        // Only windowed sites can be made. The new site carries its initial reference, which
        // passes to the caller without an extra AddRef.
        if (type != kIidSiteWindowed) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        Log("rm CreateInstance site");
        *object = static_cast<ISiteWindowed*>(new SiteWindowed());
        return S_OK;
    }

    // The presentation opens: a site, the sinks told, an error reported, the end timed.
    void Open() {
        // Without a client context nothing is played and m_done stays false.
        if (m_context == nullptr) {
            Log("rm no client context");
            return;
        }
        if (EnvNumber("SHOWSAVER_DOUBLE_AUTH", 0) != 0) {
            IAuthenticationManager* manager = nullptr;
            // Without an authentication manager on the context, play goes on as if allowed. When
            // the answer is kNotAuthorized, the clip is done at once, with no site, sinks or
            // timer.
            if (SUCCEEDED(m_context->QueryInterface(kIidAuthenticationManager,
                                                    reinterpret_cast<void**>(&manager)))) {
                auto* response = new AuthResponse();
                (void)manager->HandleAuthenticationRequest(response);
                manager->Release();
                const bool refused = response->m_result == kNotAuthorized;
                response->Release();
                if (refused) {
                    m_done = true;
                    return;
                }
            }
        }
        const char* size = std::getenv("SHOWSAVER_DOUBLE_SIZE");
        // Only the exact text "0x0" skips the site request.
        if (size == nullptr || std::strcmp(size, "0x0") != 0) {
            ISiteSupplier* supplier = nullptr;
            if (SUCCEEDED(m_context->QueryInterface(kIidSiteSupplier,
                                                    reinterpret_cast<void**>(&supplier)))) {
                auto* properties = new RequestValues();
                // Request ids rise by one each open, so the first request is 1. The query's own
                // reference on the supplier is the one counted in g_hostReferences, and DropSite
                // gives it back.
                const HRESULT result = supplier->SitesNeeded(++m_requestId, properties);
                properties->Release();
                Log("rm SitesNeeded " + std::to_string(m_requestId) + " " + Hex(result));
                m_supplier = supplier;
                InterlockedIncrement(&g_hostReferences);
                // SitesNotNeeded is sent later only for a request the supplier accepted.
                m_siteRequested = SUCCEEDED(result);
            }
        }
        const long duration = EnvNumber("SHOWSAVER_DOUBLE_DURATION_MS", 1000);
        // The sinks are stored as IUnknown and cast back here to the advise interface.
        for (IUnknown* sink : m_adviseSinks) {
            auto* advise = static_cast<rm::IAdviseSink*>(sink);
            (void)advise->OnPosLength(0, static_cast<std::uint32_t>(duration));
            (void)advise->OnPresentationOpened();
        }
        for (IUnknown* sink : m_errorSinks) {
            const HRESULT result = static_cast<IErrorSink*>(sink)->ErrorOccurred(
                2, 0x80040004, 0, "a test report", nullptr);
            Log("rm error reported " + Hex(result));
        }
        // The end timer uses the same length the sinks were told, 1000 ms unless
        // SHOWSAVER_DOUBLE_DURATION_MS is set.
        SetTimer(m_window, kEndTimer, static_cast<UINT>(duration), nullptr);
    }

    void End() {
        // Killing the timer makes the end fire once.
        KillTimer(m_window, kEndTimer);
        Log("rm done");
        DropSite();
        m_done = true;
    }

private:
    // The site of the last request is given back, and the supplier let go.
    void DropSite() {
        // With no supplier held, nothing was requested and there is nothing to give back.
        if (m_supplier == nullptr) {
            return;
        }
        if (m_siteRequested) {
            // The site is given back under the id that requested it, and the supplier's result is
            // logged.
            Log("rm SitesNotNeeded " + std::to_string(m_requestId) + " " +
                Hex(static_cast<ISiteSupplier*>(m_supplier)->SitesNotNeeded(m_requestId)));
            m_siteRequested = false;
        }
        DropHost(m_supplier);
    }

    // Message-only window that receives kOpenMessage and the end timer.
    HWND m_window = nullptr;
    bool m_done = true;
    IUnknown* m_context = nullptr;
    IUnknown* m_supplier = nullptr;
    bool m_siteRequested = false;
    std::uint32_t m_requestId = 0;
    Volume* m_volume = nullptr;
    std::vector<IUnknown*> m_adviseSinks;
    std::vector<IUnknown*> m_errorSinks;
    std::vector<ISite*> m_sites;
};

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data is zero until the constructor stores the player, so messages sent during
    // window creation fall through to the default.
    auto* player = reinterpret_cast<Player*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (player != nullptr && message == kOpenMessage) {
        player->Open();
        return 0;
    }
    if (player != nullptr && message == WM_TIMER && wParam == kEndTimer) {
        player->End();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Engine final : public IEngine, public Counted {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override { return Down(); }
    // The new player is handed over with its initial reference.
    HRESULT STDMETHODCALLTYPE CreatePlayer(IPlayer** player) override {
        Log("rm CreatePlayer");
        *player = new Player();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClosePlayer(IUnknown* player) override {
        Log("rm ClosePlayer");
        // The pointer is taken to be the player's IPlayer interface, as CreatePlayer gives it.
        // Closing lets go of the player's objects but leaves the player's own reference count
        // alone.
        static_cast<Player*>(static_cast<IPlayer*>(player))->Close();
        return S_OK;
    }
};

// Each CreateEngine calls this again; once the classes exist, the repeat registrations fail and
// the first ones stay.
void RegisterClasses() {
    WNDCLASSA site{};
    site.lpfnWndProc = SiteWindowProc;
    site.hInstance = g_instance;
    site.lpszClassName = "RealSiteDouble";
    RegisterClassA(&site);
    WNDCLASSA player{};
    player.lpfnWndProc = PlayerWindowProc;
    player.hInstance = g_instance;
    player.lpszClassName = "RealPlayerDouble";
    RegisterClassA(&player);
}

} // namespace

extern "C" HRESULT STDAPICALLTYPE CreateEngine(IEngine** engine) {
    Log("rm CreateEngine");
    RegisterClasses();
    *engine = new Engine();
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE CloseEngine(IEngine* engine) {
    Log("rm CloseEngine");
    // Gives back the creator's reference, which deletes the engine unless the player holds more.
    engine->Release();
    return S_OK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Kept for the window classes and the windows this library creates.
        g_instance = instance;
    } else if (reason == DLL_PROCESS_DETACH) {
        // Both classes are unregistered before the counts of live objects and held host references
        // are logged.
        UnregisterClassA("RealSiteDouble", g_instance);
        UnregisterClassA("RealPlayerDouble", g_instance);
        Log("double unloaded: objects " + std::to_string(g_objects) + ", host references " +
            std::to_string(g_hostReferences));
    }
    return TRUE;
}
