// ActiveX control hosting of our own: the sites a control needs from its container, its events,
// and dispatch calls by number.
#include "hosts/win32/engines/control_host.h"

#include <olectl.h>
#include <utility>
#include <vector>

namespace showsaver::win32 {

namespace {

// The reference count shared by the objects we hand to controls.
class RefCount {
public:
    // Both return the count after the change, and Release deletes its object on 0. The count
    // starts at 0, so whoever creates an object must AddRef it once, as Create does after Attach.
    ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
    ULONG Drop() { return static_cast<ULONG>(InterlockedDecrement(&m_count)); }

private:
    LONG m_count = 0;
};

// VariantInit leaves the value empty; only the type tag is set here, and each caller writes the
// matching value field next.
[[nodiscard]] VARIANT Variant(VARTYPE type) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    return value;
}

} // namespace

// COM objects are deleted by their own Release only, never through an interface pointer, so the
// interfaces' missing virtual destructors do not matter here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The container's side of one control: client site, in-place site, in-place frame and the
// ambient properties.
// A dispatch interface answered by DISPID only, without type information or names.
class DispatchByNumber : public IDispatch {
public:
    // A count of zero tells the control there is no type information, so it must call Invoke with
    // numbers it already knows; names are refused.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) {
            *count = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
};

// One COM object plays all four container roles, so each interface's QueryInterface also answers
// the others and every reference lands on the single m_refs. The host keeps one reference and the
// control keeps its own, so the Site can outlive the host; this is why Detach clears the back
// pointers.
class ControlHost::Site final : public IOleClientSite,
                                public IOleInPlaceSite,
                                public IOleInPlaceFrame,
                                public DispatchByNumber {
public:
    // m_host is a plain pointer without a reference; it stays valid only until Detach.
    Site(ControlHost* host, HWND parent, const RECT& rect)
        : m_host(host), m_parent(parent), m_rect(rect) {}

    // The host is going: nothing reaches it from the control any more.
    void Detach() {
        m_host = nullptr;
        m_parent = nullptr;
    }
    // Changes only the rectangle that GetWindowContext hands out and OnPosRectChange restores;
    // Move is what resizes the control itself.
    void SetRect(const RECT& rect) { m_rect = rect; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // IOleWindow is answered by the in-place site and IOleInPlaceUIWindow by the frame, since
        // each of those derives from it.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
            *out = static_cast<IOleClientSite*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
            *out = static_cast<IOleInPlaceSite*>(this);
        } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
            *out = static_cast<IOleInPlaceFrame*>(this);
        } else if (iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // Each interface handed out carries a reference that the caller releases.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = m_refs.Drop();
        if (left == 0) {
            // The destructor is private, so this is the only path that deletes a Site.
            delete this;
        }
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker != nullptr) {
            *moniker = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        if (container != nullptr) {
            *container = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (for the in-place site and the frame alike)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = m_parent;
        // After Detach m_parent is null, so the control is told there is no window;
        // CanInPlaceActivate answers S_FALSE for the same reason.
        return m_parent != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override {
        return m_parent != nullptr ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                               IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
            info == nullptr) {
            return E_POINTER;
        }
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame is this same object with one more reference, which the control releases. A
        // null document means there is no separate document window. Position and clip are both the
        // current rectangle, so the control is neither offset nor clipped.
        AddRef();
        *document = nullptr;
        *position = m_rect;
        *clip = m_rect;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_parent;
        info->haccel = nullptr;
        // With no accelerator table TranslateAccelerator answers S_FALSE, so the control keeps
        // every key.
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override {
        // The container decides the layout: the control keeps the rectangle it was given.
        if (m_host != nullptr && m_host->m_inPlace != nullptr) {
            // After Detach, or before activation has finished, there is nothing to reset, and the
            // change is simply acknowledged.
            m_host->m_inPlace->SetObjectRects(&m_rect, &m_rect);
        }
        return S_OK;
    }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the ambient properties.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // Only property reads are answered; a put, a method call or a read with nowhere to store
        // the result reports an unknown member.
        if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Initialised before the switch, so an unknown number leaves the result empty.
        VariantInit(result);
        switch (id) {
        case DISPID_AMBIENT_USERMODE:
            // The show runs the control; nobody designs with it.
            *result = BoolVariant(true);
            return S_OK;
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_MESSAGEREFLECT:
        case DISPID_AMBIENT_DISPLAYASDEFAULT:
            *result = BoolVariant(false);
            return S_OK;
        case DISPID_AMBIENT_BACKCOLOR:
            // Black behind the picture, as the show's clip windows paint nothing themselves.
            *result = LongVariant(0);
            return S_OK;
        case DISPID_AMBIENT_LOCALEID:
            *result = LongVariant(static_cast<long>(GetUserDefaultLCID()));
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    ~Site() = default;

    RefCount m_refs;
    ControlHost* m_host;
    HWND m_parent;
    RECT m_rect;
};

// Receives the control's events on its source interface and hands them to the handler.
class ControlHost::EventSink final : public DispatchByNumber {
public:
    // source is the event interface found by EventSource; QueryInterface accepts it, so the
    // connection point's check during Advise succeeds.
    EventSink(const IID& source, ControlEventHandler handler)
        : m_source(source), m_handler(std::move(handler)) {}

    // The host is going: later events are dropped.
    void Disconnect() { m_handler = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // The control's source interface is answered with this IDispatch: events arrive only
        // through Invoke, by number.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != m_source) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = m_refs.Drop();
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // The handler may destroy the host (a clip that ends closes its window): the sink and
        // the handler it runs stay alive until the call is over.
        const ComPtr<EventSink> self(this);
        const ControlEventHandler handler = m_handler;
        if (handler) {
            // A call without parameters gets an empty list, so the handler always receives a
            // reference it can read, and EventLong returns 0 for any index.
            static const DISPPARAMS kNoArguments{nullptr, nullptr, 0, 0};
            handler(id, params != nullptr ? *params : kNoArguments);
        }
        // S_OK whatever the handler did; the control never learns of its outcome.
        return S_OK;
    }

private:
    ~EventSink() = default;

    RefCount m_refs;
    IID m_source;
    ControlEventHandler m_handler;
};

#pragma GCC diagnostic pop

namespace {

// The control's default event interface: the one its class information names, else the first
// connection point it offers.
[[nodiscard]] ComPtr<IConnectionPoint> EventSource(IUnknown* control, IID& source) {
    ComPtr<IConnectionPointContainer> container;
    // A control without connection points offers no events.
    if (FAILED(control->QueryInterface(IID_PPV_ARGS(&container)))) {
        return nullptr;
    }
    ComPtr<IConnectionPoint> point;
    ComPtr<IProvideClassInfo2> classInfo;
    // Preferred path: the default source interface named by the class information. If GetGUID
    // succeeds but no matching point is found, source is overwritten below.
    if (SUCCEEDED(control->QueryInterface(IID_PPV_ARGS(&classInfo))) &&
        SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source)) &&
        SUCCEEDED(container->FindConnectionPoint(source, &point))) {
        return point;
    }
    ComPtr<IEnumConnectionPoints> points;
    if (FAILED(container->EnumConnectionPoints(&points)) || points == nullptr) {
        return nullptr;
    }
    ULONG fetched = 0;
    // Next answers S_OK only when it fetched the one point asked for; that point's interface then
    // becomes source.
    if (points->Next(1, &point, &fetched) != S_OK || fetched != 1 || point == nullptr ||
        FAILED(point->GetConnectionInterface(&source))) {
        return nullptr;
    }
    return point;
}

} // namespace

ControlHost::ControlHost() = default;

// Runs Destroy, so the control is let go and the Site detached even when the owner never called
// Destroy.
ControlHost::~ControlHost() {
    Destroy();
}

// Builds the control step by step: create it in process, give it a Site, start it as a new object,
// take its IDispatch, connect the events when a handler is given, then activate it in place inside
// parent. Any failure after creation undoes all of it through Destroy and returns false, leaving
// the host empty. Calling Create again first tears down the previous control.
bool ControlHost::Create(const CLSID& classId, HWND parent, const RECT& rect, bool visible,
                         ControlEventHandler events) {
    Destroy();
    if (parent == nullptr) {
        return false;
    }
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&m_object)))) {
        // Reset leaves the member empty, whatever the failed call left in it.
        m_object.Reset();
        return false;
    }
    // Attach takes the pointer without a reference; the count is still 0, so AddRef gives the host
    // the one reference it holds.
    m_site.Attach(new Site(this, parent, rect));
    m_site->AddRef();
    IOleClientSite* clientSite = static_cast<IOleClientSite*>(m_site.Get());
    bool ready = SUCCEEDED(m_object->SetClientSite(clientSite));
    if (ready) {
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(m_object.As(&persist))) {
            // The result of InitNew is ignored: a control that does not support stream
            // persistence, or refuses, still goes on.
            persist->InitNew();
        }
        // Without IDispatch the control cannot be driven by number, so this counts as failure.
        ready = SUCCEEDED(m_object.As(&m_dispatch));
    }
    if (ready && events) {
        IID source = IID_NULL;
        m_connection = EventSource(m_object.Get(), source);
        if (m_connection != nullptr) {
            m_sink.Attach(new EventSink(source, std::move(events)));
            m_sink->AddRef();
            if (FAILED(m_connection->Advise(m_sink.Get(), &m_cookie))) {
                m_cookie = 0;
            }
        }
        // The opening Destroy set m_cookie to 0, so a nonzero value proves Advise succeeded. When
        // a handler is given, a control with no event source, or one that refuses Advise, makes
        // Create fail.
        ready = m_cookie != 0;
    }
    if (ready) {
        // DoVerb may write to position; the copy keeps rect unchanged for Move below.
        RECT position = rect;
        ready = SUCCEEDED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, parent,
                                           &position)) &&
                SUCCEEDED(m_object.As(&m_inPlace));
    }
    if (!ready) {
        Destroy();
        return false;
    }
    // After activation, Move hands the rectangle to the control and Show sets its window's
    // visibility.
    Move(rect);
    Show(visible);
    return true;
}

// Events are cut first, so no handler runs during teardown. Then the control is deactivated,
// closed without saving and its client site taken back, and the Site is detached last. Each step
// checks its member, so Destroy does nothing on an empty host and may run twice.
void ControlHost::Destroy() {
    if (m_connection != nullptr && m_cookie != 0) {
        m_connection->Unadvise(m_cookie);
    }
    m_cookie = 0;
    m_connection.Reset();
    if (m_sink != nullptr) {
        // A connection point or an Invoke still running may hold the sink after Reset; with the
        // handler dropped, later events reach nothing.
        m_sink->Disconnect();
        m_sink.Reset();
    }
    if (m_inPlace != nullptr) {
        m_inPlace->InPlaceDeactivate();
        m_inPlace.Reset();
    }
    m_dispatch.Reset();
    if (m_object != nullptr) {
        m_object->Close(OLECLOSE_NOSAVE);
        // With a null client site the control lets go of its reference to the Site.
        m_object->SetClientSite(nullptr);
        m_object.Reset();
    }
    if (m_site != nullptr) {
        // The control may still hold the Site; after Detach, its calls find neither host nor
        // window.
        m_site->Detach();
        m_site.Reset();
    }
}

HWND ControlHost::Window() const {
    HWND window = nullptr;
    // Null before activation has succeeded or after Destroy.
    if (m_inPlace == nullptr || FAILED(m_inPlace->GetWindow(&window))) {
        return nullptr;
    }
    return window;
}

void ControlHost::Move(const RECT& rect) {
    if (m_site != nullptr) {
        // The Site's copy is updated first, so a later OnPosRectChange restores the new rectangle
        // and not the old one.
        m_site->SetRect(rect);
    }
    if (m_inPlace != nullptr) {
        m_inPlace->SetObjectRects(&rect, &rect);
    }
}

void ControlHost::Show(bool visible) {
    if (const HWND window = Window(); window != nullptr) {
        // SW_SHOWNA shows the window without activating it, so the control does not take focus.
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
    }
}

HRESULT PutProperty(IDispatch* dispatch, DISPID id, VARIANT value) {
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    DISPID named = DISPID_PROPERTYPUT;
    // A property put passes its single value as the named argument DISPID_PROPERTYPUT, as
    // IDispatch requires. Nothing here clears value; the caller keeps it.
    DISPPARAMS params{&value, &named, 1, 1};
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                            nullptr, nullptr, nullptr);
}

HRESULT GetProperty(IDispatch* dispatch, DISPID id, VARTYPE type, VARIANT& value) {
    // value starts empty, so the caller can clear it on every path, even after a failure.
    VariantInit(&value);
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    VARIANT raw;
    VariantInit(&raw);
    HRESULT result = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                      &params, &raw, nullptr, nullptr);
    if (SUCCEEDED(result)) {
        // Converts whatever the control returned into the type asked for: a VT_BSTR "12" read as
        // VT_I4 gives 12. raw is cleared afterwards in every case.
        result = VariantChangeType(&value, &raw, 0, type);
    }
    VariantClear(&raw);
    return result;
}

HRESULT CallMethod(IDispatch* dispatch, DISPID id, VARIANT argument, VARIANT* result) {
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    // A VT_EMPTY argument means the method is called with no arguments at all.
    const bool hasArgument = argument.vt != VT_EMPTY;
    DISPPARAMS params{hasArgument ? &argument : nullptr, nullptr, hasArgument ? 1u : 0u, 0};
    if (result != nullptr) {
        VariantInit(result);
    }
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                            nullptr, nullptr);
}

VARIANT LongVariant(long value) {
    VARIANT variant = Variant(VT_I4);
    variant.lVal = value;
    return variant;
}

VARIANT BoolVariant(bool value) {
    VARIANT variant = Variant(VT_BOOL);
    variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return variant;
}

VARIANT DoubleVariant(double value) {
    VARIANT variant = Variant(VT_R8);
    variant.dblVal = value;
    return variant;
}

VARIANT EmptyVariant() {
    return Variant(VT_EMPTY);
}

// index counts the arguments in declared order, while DISPPARAMS stores them in reverse: with
// three arguments, index 0 reads rgvarg[2]. A missing argument or one that cannot be converted
// gives 0, the same as a real zero. A variant passed by reference is followed one level.
long EventLong(const DISPPARAMS& params, unsigned index) {
    if (index >= params.cArgs || params.rgvarg == nullptr) {
        return 0;
    }
    // The arguments are stored last first.
    VARIANT converted;
    VariantInit(&converted);
    VARIANT& argument = params.rgvarg[params.cArgs - 1 - index];
    VARIANT* source = &argument;
    if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal != nullptr) {
        source = argument.pvarVal;
    }
    // converted is VT_I4 on success, so it holds nothing that needs clearing.
    if (FAILED(VariantChangeType(&converted, source, 0, VT_I4))) {
        return 0;
    }
    return converted.lVal;
}

std::wstring WideFromAnsi(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    // The first call only measures; the explicit input length leaves the terminator out of both
    // the count and the result. A length of 0 (failure) gives an empty string.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    }
    return wide;
}

std::string AnsiFromWide(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') {
        return std::string();
    }
    // With -1 the count includes the terminator, so a length of 1 means no characters. Building
    // the string from data() stops at that terminator.
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return std::string();
    }
    std::vector<char> narrow(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    return std::string(narrow.data());
}

void PrepareMediaHosting() {
    // Once per thread: OLE brings the apartment COM needs and the in-place activation controls
    // rely on. A failure leaves the engines without controls; the show goes on.
    thread_local bool prepared = false;
    if (!prepared) {
        // A failed OleInitialize leaves prepared false, so the next call on this thread tries
        // again; S_FALSE (already initialised on the thread) counts as success.
        prepared = SUCCEEDED(OleInitialize(nullptr));
    }
}

} // namespace showsaver::win32
