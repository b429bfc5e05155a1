#pragma once

#include "hosts/win32/windows_api.h"

#include <functional>
#include <ocidl.h>
#include <ole2.h>
#include <string>
#include <wrl/client.h>

namespace showsaver::win32 {

using Microsoft::WRL::ComPtr;

// What a control sends through its events: the event's DISPID and its arguments, last first, as
// the control passed them.
using ControlEventHandler = std::function<void(DISPID, const DISPPARAMS&)>;

// One ActiveX control hosted in a window of ours: our own client site, in-place site and frame,
// the ambient properties a control asks for, and an event sink connected to the control's
// default source interface. Everything the host hands the control is reference-counted with
// interlocked operations and released on every way out.
class ControlHost {
public:
    ControlHost();
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // Creates the control of the class inside parent at rect (parent's client coordinates) and
    // activates it in place, its window shown only when visible. With a handler the control's
    // events go to it; a control that offers no event source then fails. False when the class is
    // not registered or the control does not activate; nothing is left behind then.
    [[nodiscard]] bool Create(const CLSID& classId, HWND parent, const RECT& rect, bool visible,
                              ControlEventHandler events);
    // Deactivates and closes the control, disconnects its events and lets go of everything.
    void Destroy();

    [[nodiscard]] bool Exists() const { return m_object != nullptr; }
    [[nodiscard]] IDispatch* Dispatch() const { return m_dispatch.Get(); }
    // The control's own window; null for a control without one.
    [[nodiscard]] HWND Window() const;
    void Move(const RECT& rect);
    void Show(bool visible);

private:
    class Site;
    class EventSink;

    ComPtr<IOleObject> m_object;
    ComPtr<IDispatch> m_dispatch;
    ComPtr<IOleInPlaceObject> m_inPlace;
    ComPtr<Site> m_site;
    ComPtr<EventSink> m_sink;
    ComPtr<IConnectionPoint> m_connection;
    DWORD m_cookie = 0;
};

// Dispatch calls by DISPID. Each returns the control's result; S_OK is success.
HRESULT PutProperty(IDispatch* dispatch, DISPID id, VARIANT value);
HRESULT GetProperty(IDispatch* dispatch, DISPID id, VARTYPE type, VARIANT& value);
// A method with up to one argument (VT_EMPTY: none); result may be null when unused.
HRESULT CallMethod(IDispatch* dispatch, DISPID id, VARIANT argument, VARIANT* result);

[[nodiscard]] VARIANT LongVariant(long value);
[[nodiscard]] VARIANT BoolVariant(bool value);
[[nodiscard]] VARIANT DoubleVariant(double value);
[[nodiscard]] VARIANT EmptyVariant();

// The argument at index (first = 0) of an event, converted to a 32-bit integer; 0 when missing.
[[nodiscard]] long EventLong(const DISPPARAMS& params, unsigned index);

// Text in the ANSI code page as a wide string, and back.
[[nodiscard]] std::wstring WideFromAnsi(const std::string& text);
[[nodiscard]] std::string AnsiFromWide(const wchar_t* text);

// Initialises COM (single-threaded apartment, with OLE for control hosting) on the calling
// thread, once; the show's window thread calls it while the saver starts.
void PrepareMediaHosting();

} // namespace showsaver::win32
