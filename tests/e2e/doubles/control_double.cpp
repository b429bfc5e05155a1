// A protocol double of the media-player and Flash controls, for the end-to-end tests only: an
// in-process control registered in the test prefix under both class ids. It records every call
// the player makes, in order, to the file SHOWSAVER_DOUBLE_LOG names, plays a pretend clip of
// SHOWSAVER_DOUBLE_DURATION_MS with a picture of SHOWSAVER_DOUBLE_SIZE (WxH), refuses a file that
// begins with UNPLAYABLE, fires play-state events and the input it receives, and fires a key
// (SHOWSAVER_DOUBLE_KEY_MS) or a right click (SHOWSAVER_DOUBLE_CLICK_MS) that long after the
// first start. A Flash movie has SHOWSAVER_DOUBLE_FRAMES frames of 100 ms. When the library goes
// it writes how many of its objects are still alive and how many references to the player's
// objects it still holds.
#include "double_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <string>
#include <windows.h>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

using doubles::EnvNumber;
using doubles::Log;

// Class id served by the player factory in DllGetClassObject, and reported by GetUserClassID for a
// control built with flash false.
const CLSID kPlayerClass = {
    0x22D6F312, 0xB0F6, 0x11D0, {0x94, 0xAB, 0x00, 0x80, 0xC7, 0x4C, 0x7E, 0x95}};
// Class id served by the Flash factory; a control built with flash true reports it from
// GetUserClassID.
const CLSID kFlashClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The double's own event interface.
const IID kEventsIid = {
    0x5E7E57A1, 0x1D2B, 0x4C3A, {0x9A, 0x1E, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};

// Module handle saved at process attach; DoVerb registers the window class and creates each
// control window with it.
HINSTANCE g_instance = nullptr;
// Live objects: each Control and each ConnectionPoint adds one when built and removes one when
// destroyed. Every control embeds a point, so one live control counts as 2. DllMain logs the value
// at detach.
LONG g_objects = 0;
// References held on the host's objects. The client site, the in-place site and the event sink
// each add one when taken and remove one when released, so 0 at unload means all were given back.
LONG g_hostReferences = 0;

// Private message that PostState posts, so the play-state event is fired later from the control
// window's message loop rather than inside the call that changed the state.
constexpr UINT kFireMessage = WM_APP + 7;
// Timer ids on the control window. Handle kills each timer as soon as it fires, so every one of
// them fires once per SetTimer.
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT_PTR kKeyTimer = 2;
constexpr UINT_PTR kClickTimer = 3;

// Converts to the ANSI code page for log lines and the file check. A null pointer gives an empty
// string. The zeroed buffer, written to at most one byte short of its size, keeps the result
// terminated.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr) {
        return std::string();
    }
    char buffer[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

// Renders a VARIANT for a log line: integers, doubles and strings as their values, booleans as
// true or false, any other type as vt and its type number, so VT_EMPTY prints as vt0.
std::string Describe(const VARIANT& value) {
    char text[64] = {};
    switch (value.vt) {
    case VT_I4:
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value.lVal));
        return text;
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE ? "true" : "false";
    case VT_R8:
        std::snprintf(text, sizeof text, "%g", value.dblVal);
        return text;
    case VT_BSTR:
        return Narrow(value.bstrVal);
    default:
        std::snprintf(text, sizeof text, "vt%d", value.vt);
        return text;
    }
}

// A file the double can't open: one that begins with UNPLAYABLE.
bool Unplayable(const std::wstring& path) {
    // The shared check also returns true when the file cannot be opened at all, so a missing clip
    // counts as unplayable too.
    return doubles::Unplayable(Narrow(path.c_str()).c_str());
}

// Declared ahead because ConnectionPoint keeps a pointer to its control and forwards its reference
// counting there.
class Control;

// The control's one connection point: at most one sink, held while advised.
class ConnectionPoint final : public IConnectionPoint {
public:
    // The point is a member of its Control and keeps no count of its own. A host holding the point
    // therefore keeps the whole control alive.
    explicit ConnectionPoint(Control* control) : m_control(control) {
        InterlockedIncrement(&g_objects);
    }
    // Runs as part of the owning Control's destruction and drops any sink that was never
    // unadvised, which keeps g_hostReferences balanced.
    ~ConnectionPoint() {
        ReleaseSink();
        InterlockedDecrement(&g_objects);
    }
    // Returns the sink without adding a reference; Fire takes its own reference around each call.
    IDispatch* Sink() const { return m_sink; }
    void ReleaseSink();

    // Only IUnknown and IConnectionPoint are answered, with this object. The AddRef lands on the
    // control's count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Reports the double's event interface, the same id FindConnectionPoint accepts and GetGUID
    // returns.
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        *iid = kEventsIid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override {
        return E_NOTIMPL;
    }
    // Accepts at most one sink at a time; the cookie is always 1.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Back pointer, not counted. The point lives inside the control, so the pointer stays valid
    // for the point's whole life.
    Control* m_control;
    // The sink's event-interface pointer, owning one reference while advised and null otherwise.
    IDispatch* m_sink = nullptr;
};

// One class serves both class ids. m_flash picks the Invoke handler, and for Flash it hides the
// connection point and class info, so a Flash control never has a sink and its Fire calls only
// write to the log.
class Control final : public IOleObject,
                      public IOleInPlaceObject,
                      public IDispatch,
                      public IConnectionPointContainer,
                      public IProvideClassInfo2 {
public:
    // The count starts at 0, so whoever creates the control must AddRef it;
    // ClassFactory::CreateInstance does.
    explicit Control(bool flash)
        : m_flash(flash), m_name(flash ? "flash" : "player"), m_point(this) {
        InterlockedIncrement(&g_objects);
        Log(m_name + " created");
    }
    // Destroys the window and releases the in-place site before the client site. The embedded
    // point's destructor then runs after this body and releases any sink.
    ~Control() {
        Deactivate();
        SetSite(nullptr);
        Log(m_name + " destroyed");
        InterlockedDecrement(&g_objects);
    }

    const std::string& Name() const { return m_name; }
    // One count is shared by every interface of the control and by its connection point.
    ULONG AddRefControl() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    // Deletes the control when the count reaches 0. The result comes from the local copy because
    // members are gone by then.
    ULONG ReleaseControl() {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // IUnknown always maps to the IOleObject base, so every identity query returns the same
        // pointer.
        if (iid == IID_IUnknown || iid == IID_IOleObject) {
            *out = static_cast<IOleObject*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
            *out = static_cast<IOleInPlaceObject*>(this);
        } else if (iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (!m_flash && iid == IID_IConnectionPointContainer) {
            *out = static_cast<IConnectionPointContainer*>(this);
        } else if (!m_flash && (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)) {
            *out = static_cast<IProvideClassInfo2*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // The reference is added only on success; a refused interface leaves the count unchanged.
        AddRefControl();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefControl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseControl(); }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
        // A null site just releases the current one, which is how the host detaches before the
        // last Release.
        SetSite(site);
        return S_OK;
    }
    // The caller gets its own reference. With no site it gets null, still with S_OK.
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
        *site = m_site;
        if (m_site != nullptr) {
            m_site->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Tears down the window and in-place site but keeps the client site. The client site goes only
    // with SetClientSite(null) or destruction.
    HRESULT STDMETHODCALLTYPE Close(DWORD) override {
        Log(m_name + " closed");
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT rect) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    // Reports the class id the control was created under, chosen by m_flash.
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override {
        *id = m_flash ? kFlashClass : kPlayerClass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // Asks the host to pass the client site before other setup and to activate the control once it
    // is visible.
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
        *status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = m_window;
        // Fails before DoVerb has made the window and after Deactivate has destroyed it.
        return m_window != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Goes through the same teardown as Close and the destructor, so any order of these calls ends
    // in the same state.
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    // Moves the window to the position rectangle in its parent's client coordinates and ignores
    // the clip rectangle. For example, {10,20,330,260} places it at 10,20 with a size of 320 x
    // 240. Before activation nothing happens.
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        if (m_window != nullptr && position != nullptr) {
            MoveWindow(m_window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        // No type information is offered, so the host has to call members by DISPID.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved; Invoke only knows the numeric ids handled in PlayerInvoke and
    // FlashInvoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override;

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
        return E_NOTIMPL;
    }
    // Only the double's event interface is connectable. The returned point carries a reference
    // that is really on the control.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        *point = nullptr;
        if (iid != kEventsIid) {
            return CONNECT_E_NOCONNECTION;
        }
        *point = &m_point;
        m_point.AddRef();
        return S_OK;
    }

    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    // Names the double's event interface as the default source, so a host can find it without type
    // information.
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override {
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            return E_INVALIDARG;
        }
        *guid = kEventsIid;
        return S_OK;
    }

    // Window procedure for the control window, reached through ControlWindowProc once the window
    // knows its control.
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Releases the old site before taking the new one and logs "site released" and "site held"
    // lines, which the tests can pair up.
    void SetSite(IOleClientSite* site) {
        if (m_site != nullptr) {
            m_site->Release();
            InterlockedDecrement(&g_hostReferences);
            Log(m_name + " site released");
        }
        m_site = site;
        if (m_site != nullptr) {
            m_site->AddRef();
            InterlockedIncrement(&g_hostReferences);
            Log(m_name + " site held");
        }
    }
    // Undoes DoVerb. Every step checks for null, so repeated calls are harmless.
    void Deactivate();
    // Logs where the window stands on the screen.
    void LogScreenRect(HWND window, const char* what) const {
        RECT placed{};
        GetWindowRect(window, &placed);
        char text[64] = {};
        // Formats left top right bottom in screen coordinates, for example "player placed at 0 0
        // 320 240".
        std::snprintf(text, sizeof text, "%ld %ld %ld %ld", static_cast<long>(placed.left),
                      static_cast<long>(placed.top), static_cast<long>(placed.right),
                      static_cast<long>(placed.bottom));
        Log(m_name + what + text);
    }
    // Fires an event with 32-bit integer arguments, first argument first.
    void Fire(DISPID id, std::initializer_list<long> arguments);
    // Posts the old and the new state, then records the new one, so the event Handle fires carries
    // old first. Starting from 0, for example, it logs "player fire 3012 0 2".
    void PostState(long next) {
        PostMessageA(m_window, kFireMessage, static_cast<WPARAM>(m_state), next);
        m_state = next;
    }
    // Counts real time only while the state is 2. For example, position 0.5 s started 300 ms ago
    // gives 0.8 s, and the result is capped at Duration().
    double Elapsed() const {
        if (m_state != 2) {
            return m_position;
        }
        const double now = m_position + (GetTickCount() - m_startTick) / 1000.0;
        return now < Duration() ? now : Duration();
    }
    // Read from the environment on every call: 1000 ms by default, which gives 1.0 s.
    double Duration() const { return EnvNumber("SHOWSAVER_DOUBLE_DURATION_MS", 1000) / 1000.0; }
    void Start();
    void Halt(long nextState);
    HRESULT PlayerInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
    HRESULT FlashInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

    // Shared reference count; ReleaseControl deletes the control when it reaches 0.
    LONG m_refs = 0;
    bool m_flash;
    std::string m_name;
    // Built with this; its AddRef and Release act on m_refs.
    ConnectionPoint m_point;
    // Client site from SetClientSite, holding one counted reference.
    IOleClientSite* m_site = nullptr;
    // In-place site from DoVerb, holding one counted reference until Deactivate.
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    // Child window made by DoVerb. It owns the timers and receives the posted state events.
    HWND m_window = nullptr;
    // File name from a put of 1026; empty when the value was not a string.
    std::wstring m_file;
    long m_playCount = 1;
    // 2 means running, and only that value lets time advance. Halt stores 0 or 1 as its caller
    // asks.
    long m_state = 0;
    // Seconds into the clip, or frames divided by 10 for Flash, as of the last stop or seek.
    double m_position = 0;
    // Tick at which the current run or seek started; used only while the state is 2.
    DWORD m_startTick = 0;
    // Makes the key and click timers arm on the first Start only, even after later stops and
    // restarts.
    bool m_scriptArmed = false;
    bool m_loop = false;
};

// Adds to the owning control's count, as the point has none of its own.
ULONG ConnectionPoint::AddRef() {
    return m_control->AddRefControl();
}

// Releases on the control's count, so it can delete the control, and this point with it.
ULONG ConnectionPoint::Release() {
    return m_control->ReleaseControl();
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (m_sink != nullptr) {
        return CONNECT_E_ADVISELIMIT;
    }
    // The sink is queried for the double's event interface, and the reference that query adds is
    // the one kept. The pointer is reset on failure in case the query wrote to it.
    if (FAILED(sink->QueryInterface(kEventsIid, reinterpret_cast<void**>(&m_sink)))) {
        m_sink = nullptr;
        return CONNECT_E_CANNOTCONNECT;
    }
    // Counted as a host reference until ReleaseSink.
    InterlockedIncrement(&g_hostReferences);
    Log(m_control->Name() + " sink held");
    *cookie = 1;
    return S_OK;
}

// Only cookie 1 with a live sink is accepted; any other call returns CONNECT_E_NOCONNECTION.
HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    if (cookie != 1 || m_sink == nullptr) {
        return CONNECT_E_NOCONNECTION;
    }
    ReleaseSink();
    return S_OK;
}

// Called by Unadvise and the destructor. The null check keeps the count from dropping twice.
void ConnectionPoint::ReleaseSink() {
    if (m_sink != nullptr) {
        m_sink->Release();
        m_sink = nullptr;
        InterlockedDecrement(&g_hostReferences);
        Log(m_control->Name() + " sink released");
    }
}

// WM_NCCREATE stores the Control pointer passed as CreateWindowExA's last argument. Any message
// before it goes to DefWindowProcA.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return control->Handle(window, message, wParam, lParam);
}

// Accepts only the in-place activate and show verbs. Once the window exists, further calls succeed
// without doing anything.
HRESULT Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW) {
        return OLEOBJ_S_INVALIDVERB;
    }
    if (m_window != nullptr) {
        return S_OK;
    }
    // A site passed with the verb is preferred over the stored client site.
    IOleClientSite* from = site != nullptr ? site : m_site;
    if (from == nullptr || FAILED(from->QueryInterface(IID_IOleInPlaceSite,
                                                       reinterpret_cast<void**>(&m_inPlaceSite)))) {
        m_inPlaceSite = nullptr;
        return E_UNEXPECTED;
    }
    // Counts the reference the QueryInterface above just added.
    InterlockedIncrement(&g_hostReferences);
    HWND siteWindow = nullptr;
    // On refusal Deactivate gives back the in-place site reference just counted.
    if (m_inPlaceSite->CanInPlaceActivate() != S_OK ||
        FAILED(m_inPlaceSite->GetWindow(&siteWindow))) {
        Deactivate();
        return E_UNEXPECTED;
    }
    m_inPlaceSite->OnInPlaceActivate();
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    // Only the position is kept; the frame and document come back with references, which are
    // dropped at once.
    if (SUCCEEDED(m_inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &info))) {
        if (frame != nullptr) {
            frame->Release();
        }
        if (document != nullptr) {
            document->Release();
        }
    }
    // A rectangle passed by the caller overrides the one the site gave.
    if (rect != nullptr) {
        position = *rect;
    }
    // Registered once per process, on the first activation. If registration fails, CreateWindowExA
    // fails and the log says "activation failed".
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ControlWindowProc;
        windowClass.hInstance = g_instance;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = "ShowsaverControlDouble";
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
    // WS_CHILD without WS_VISIBLE, so the window starts hidden. The "shown at" line is logged only
    // when the host shows it. this goes to WM_NCCREATE as the create parameter.
    m_window =
        CreateWindowExA(0, "ShowsaverControlDouble", "", WS_CHILD, position.left, position.top,
                        position.right - position.left, position.bottom - position.top,
                        parent != nullptr ? parent : siteWindow, nullptr, g_instance, this);
    Log(m_name + (m_window != nullptr ? " activated" : " activation failed"));
    return m_window != nullptr ? S_OK : E_FAIL;
}

// DestroyWindow also ends the window's timers. Since m_scriptArmed stays set, a reactivated
// control never arms the key or click timer again.
void Control::Deactivate() {
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
        Log(m_name + " deactivated");
    }
    if (m_inPlaceSite != nullptr) {
        m_inPlaceSite->OnInPlaceDeactivate();
        m_inPlaceSite->Release();
        m_inPlaceSite = nullptr;
        InterlockedDecrement(&g_hostReferences);
    }
}

// DISPPARAMS lists arguments last first, so the first one goes in the highest slot. {2,0,10,20}
// puts 2 in values[3] and 20 in values[0], and logs "player fire -605 2 0 10 20".
void Control::Fire(DISPID id, std::initializer_list<long> arguments) {
    std::string line = m_name + " fire " + std::to_string(id);
    VARIANT values[4];
    const UINT count = static_cast<UINT>(arguments.size());
    UINT slot = count;
    for (const long argument : arguments) {
        --slot;
        VariantInit(&values[slot]);
        values[slot].vt = VT_I4;
        values[slot].lVal = argument;
        line += " " + std::to_string(argument);
    }
    Log(line);
    // With no sink, the event is only logged; the Flash control always takes this path.
    IDispatch* sink = m_point.Sink();
    if (sink == nullptr) {
        return;
    }
    // Holds the sink across the call, so it stays alive if the host unadvises inside its handler.
    // The result of Invoke is ignored.
    sink->AddRef();
    DISPPARAMS params{values, nullptr, count, 0};
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                 nullptr);
    sink->Release();
}

void Control::Start() {
    if (m_state == 2 || m_window == nullptr) {
        return;
    }
    m_startTick = GetTickCount();
    const double left = Duration() - m_position;
    SetTimer(m_window, kEndTimer, left > 0 ? static_cast<UINT>(left * 1000) : 1, nullptr);
    if (!m_scriptArmed) {
        m_scriptArmed = true;
        // The key and click delays count from the first Start; 0 or unset means no timer.
        if (const long key = EnvNumber("SHOWSAVER_DOUBLE_KEY_MS", 0); key > 0) {
            SetTimer(m_window, kKeyTimer, static_cast<UINT>(key), nullptr);
        }
        if (const long click = EnvNumber("SHOWSAVER_DOUBLE_CLICK_MS", 0); click > 0) {
            SetTimer(m_window, kClickTimer, static_cast<UINT>(click), nullptr);
        }
    }
    // The state is set last, after the timers, and the state event follows through the posted
    // message.
    PostState(2);
}

// Elapsed must be read before the state changes, because it counts time only while the state is 2.
// Without a window the state changes with no event.
void Control::Halt(long nextState) {
    m_position = Elapsed();
    if (m_window != nullptr) {
        KillTimer(m_window, kEndTimer);
        PostState(nextState);
    }
    m_state = nextState;
}

// Every call is logged as put, call or get. A put logs rgvarg[0], the new value. A call logs
// rgvarg[cArgs-1], its first argument. Ids outside the method set are logged as get even when the
// method flag is set.
HRESULT Control::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*) {
    if (result != nullptr) {
        VariantInit(result);
    }
    std::string line = m_name;
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        line += " put " + std::to_string(id);
        if (params != nullptr && params->cArgs > 0) {
            line += " " + Describe(params->rgvarg[0]);
        }
    } else if ((flags & DISPATCH_METHOD) != 0 &&
               (id >= 2000 || id == 112 || id == 113 || id == 127 || id == 128)) {
        line += " call " + std::to_string(id);
        if (params != nullptr && params->cArgs > 0) {
            line += " " + Describe(params->rgvarg[params->cArgs - 1]);
        }
    } else {
        line += " get " + std::to_string(id);
    }
    Log(line);
    // The log line is written first, so even calls that fail with DISP_E_MEMBERNOTFOUND appear in
    // the log.
    return m_flash ? FlashInvoke(id, flags, params, result)
                   : PlayerInvoke(id, flags, params, result);
}

// A put of any id other than those below is accepted silently with S_OK, and so is one whose value
// will not convert.
HRESULT Control::PlayerInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    VARIANT* argument = params != nullptr && params->cArgs > 0 ? &params->rgvarg[0] : nullptr;
    if (put) {
        if (argument == nullptr) {
            return DISP_E_BADPARAMCOUNT;
        }
        VARIANT converted;
        VariantInit(&converted);
        // A new file rewinds the clip to 0.
        if (id == 1026) {
            m_file =
                argument->vt == VT_BSTR && argument->bstrVal != nullptr ? argument->bstrVal : L"";
            m_position = 0;
        } else if (id == 1030 && SUCCEEDED(VariantChangeType(&converted, argument, 0, VT_I4))) {
            m_playCount = converted.lVal;
        } else if (id == 1027 && SUCCEEDED(VariantChangeType(&converted, argument, 0, VT_R8))) {
            // Seeking while running restarts the tick, so Elapsed counts on from the new position.
            // For example, a seek to 0.4 s reads 0.4 right after.
            m_position = converted.dblVal;
            if (m_state == 2) {
                m_startTick = GetTickCount();
            }
        }
        return S_OK;
    }
    // These ids act whatever flags came with them. 2002 and 2003 differ only in the state they
    // leave, 1 or 0.
    switch (id) {
    case 2001:
        Start();
        return S_OK;
    case 2002:
        Halt(1);
        return S_OK;
    case 2003:
        Halt(0);
        return S_OK;
    case 2016:
        if (result != nullptr) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(L"Double media information");
        }
        return S_OK;
    default:
        break;
    }
    // Any other get with no result slot succeeds without effect.
    if (result == nullptr) {
        return S_OK;
    }
    // Parsed on every call. Width and height stay 0 when SHOWSAVER_DOUBLE_SIZE is unset or
    // unreadable, and "640x480" gives 640 and 480.
    long width = 0;
    long height = 0;
    if (const char* size = std::getenv("SHOWSAVER_DOUBLE_SIZE"); size != nullptr) {
        std::sscanf(size, "%ldx%ld", &width, &height);
    }
    switch (id) {
    case 1001:
    case 1002:
        result->vt = VT_I4;
        result->lVal = id == 1001 ? width : height;
        return S_OK;
    case 1003:
        result->vt = VT_R8;
        result->dblVal = Duration();
        return S_OK;
    case 1027:
        result->vt = VT_R8;
        result->dblVal = Elapsed();
        return S_OK;
    case 1065:
        result->vt = VT_BOOL;
        // True for a missing file or one that begins with UNPLAYABLE, read fresh on each get.
        result->boolVal = Unplayable(m_file) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    default:
        // Unknown gets are refused, so the host sees which properties the double lacks.
        return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT Control::FlashInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
    // Read on every call; 10 frames by default.
    const long frames = EnvNumber("SHOWSAVER_DOUBLE_FRAMES", 10);
    VARIANT* argument = params != nullptr && params->cArgs > 0 ? &params->rgvarg[0] : nullptr;
    VARIANT converted;
    VariantInit(&converted);
    // Only 106 is converted and kept. Any other put, or one that will not convert, is accepted
    // with S_OK.
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        if (id == 106 && argument != nullptr &&
            SUCCEEDED(VariantChangeType(&converted, argument, 0, VT_BOOL))) {
            m_loop = converted.boolVal != VARIANT_FALSE;
        }
        return S_OK;
    }
    // A frame lasts 100 ms; the current frame stops at the last one, looping or not, so that the
    // player's own return to frame 0 is what brings a looping movie back.
    const auto currentFrame = [&] {
        // Position in seconds times 10, plus whole 100 ms steps while running. For example, 0.3 s
        // and then 250 ms of play gives frame 5. With 10 frames, anything past 9 reads 9.
        long frame = static_cast<long>(m_position * 10);
        if (m_state == 2) {
            frame += static_cast<long>((GetTickCount() - m_startTick) / 100);
        }
        return frame < frames ? frame : frames - 1;
    };
    switch (id) {
    // Starts the clock without posting an event or setting timers, so a Flash movie never ends by
    // itself.
    case 112:
        if (m_state != 2) {
            m_startTick = GetTickCount();
            m_state = 2;
        }
        return S_OK;
    case 113:
        // Freezes the current frame as the position before the state leaves 2.
        m_position = currentFrame() / 10.0;
        m_state = 0;
        return S_OK;
    case 127:
        // Frame 4, for example, becomes position 0.4 s. The tick restarts, so a running movie goes
        // on from there.
        if (argument != nullptr && SUCCEEDED(VariantChangeType(&converted, argument, 0, VT_I4))) {
            m_position = converted.lVal / 10.0;
            m_startTick = GetTickCount();
        }
        return S_OK;
    case 128:
    case 124:
        // 124 gives the frame count and 128 the current frame.
        if (result != nullptr) {
            result->vt = VT_I4;
            result->lVal = id == 124 ? frames : currentFrame();
        }
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

LRESULT Control::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates go through short so that points left of or above the window stay negative.
    const long x = static_cast<short>(LOWORD(lParam));
    const long y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_SHOWWINDOW:
        // wParam is nonzero only when the window is being shown, so hiding is not logged.
        if (wParam != 0) {
            LogScreenRect(window, " shown at ");
        }
        break;
    case WM_WINDOWPOSCHANGED:
        LogScreenRect(window, " placed at ");
        break;
    case kFireMessage:
        // Fires the play-state event with the old and new state carried by PostState.
        Fire(3012, {static_cast<long>(wParam), static_cast<long>(lParam)});
        return 0;
    case WM_TIMER:
        // Killing the timer first makes each timer fire once.
        KillTimer(window, wParam);
        // The state check drops an end timer that was already queued when Halt stopped the clip.
        // After the end the position equals the duration, so a new Start without a seek ends again
        // after 1 ms.
        if (wParam == kEndTimer && m_state == 2) {
            // The end: the control stops by itself, whatever its play count says, so the
            // player's fallback for looping is what brings the clip back.
            Log(m_name + " end");
            m_position = Duration();
            m_state = 0;
            Fire(3012, {2, 0});
        } else if (wParam == kKeyTimer) {
            // A scripted press of the K key with shift state 0.
            Fire(-604, {'K', 0});
        } else if (wParam == kClickTimer) {
            // A scripted right-button press at 10,20 in the window.
            Fire(-605, {2, 0, 10, 20});
        }
        return 0;
    case WM_KEYUP:
        // Reports the virtual-key code, shift state always 0. The window only sees keys while it
        // has focus.
        Fire(-604, {static_cast<long>(wParam), 0});
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Button 1 is left and 2 is right; the shift state is always 0.
        Fire(-605, {message == WM_LBUTTONDOWN ? 1 : 2, 0, x, y});
        return 0;
    case WM_LBUTTONUP:
        Fire(-607, {1, 0, x, y});
        return 0;
    case WM_LBUTTONDBLCLK:
        Fire(-601, {1, 0, x, y});
        return 0;
    // Mouse moves report button 0.
    case WM_MOUSEMOVE:
        Fire(-606, {0, 0, x, y});
        return 0;
    default:
        break;
    }
    // Messages that only get logged, like placement and showing, still need default handling.
    return DefWindowProcA(window, message, wParam, lParam);
}

// One factory per class id. flash is handed to every control it creates.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(bool flash) : m_flash(flash) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        // No AddRef is needed; the counts below never change.
        return S_OK;
    }
    // The factories are static: nothing to count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Holds the new control at 1 during QueryInterface. If the query fails, the Release deletes
    // the control. If it succeeds, the caller is left with the only reference.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        Control* control = new Control(m_flash);
        control->AddRefControl();
        const HRESULT result = control->QueryInterface(iid, out);
        control->ReleaseControl();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    bool m_flash;
};

// Static factories; DllGetClassObject picks one by class id.
ClassFactory g_playerFactory(false);
ClassFactory g_flashFactory(true);

} // namespace

// Any other class id is refused and out is set to null.
extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    if (id == kPlayerClass) {
        return g_playerFactory.QueryInterface(iid, out);
    }
    if (id == kFlashClass) {
        return g_flashFactory.QueryInterface(iid, out);
    }
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The library stays until the process ends, so its last words cover every object.
extern "C" HRESULT __stdcall DllCanUnloadNow() {
    return S_FALSE;
}

// Detach logs the counts, for example "double unloaded: objects 0, host references 0" when every
// control is gone and every host reference was given back.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
    } else if (reason == DLL_PROCESS_DETACH) {
        Log("double unloaded: objects " + std::to_string(g_objects) + ", host references " +
            std::to_string(g_hostReferences));
    }
    return TRUE;
}
