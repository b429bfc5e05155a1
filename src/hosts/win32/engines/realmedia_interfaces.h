#pragma once

// The RealPlayer engine's object interfaces, as far as the player uses them: each a
// reference-counted interface whose operations are known by their position (0 = query-interface,
// 1 = add-reference, 2 = release). Operations the player never calls hold their place as Unused.

#include "hosts/win32/windows_api.h"

#include <cstdint>
#include <unknwn.h>

namespace showsaver::win32::realmedia {

// The engine's interface ids share everything but their first field.
[[nodiscard]] constexpr IID EngineIid(unsigned long first) {
    return IID{first, 0x0901, 0x11D1, {0x8B, 0x06, 0x00, 0xA0, 0x24, 0x40, 0x6D, 0x59}};
}

inline constexpr IID kIidClassFactory = EngineIid(0x00000000);
inline constexpr IID kIidPlayerAdvise = EngineIid(0x00000402);
inline constexpr IID kIidPlayerExtra = EngineIid(0x00000600);
inline constexpr IID kIidAudioPlayer = EngineIid(0x00000700);
inline constexpr IID kIidErrorSink = EngineIid(0x00000801);
inline constexpr IID kIidErrorSinkControl = EngineIid(0x00000802);
inline constexpr IID kIidAdviseSink = EngineIid(0x00000B00);
inline constexpr IID kIidSiteWindowed = EngineIid(0x00000D01);
inline constexpr IID kIidSite = EngineIid(0x00000D03);
inline constexpr IID kIidSiteWatcher = EngineIid(0x00000D05);
inline constexpr IID kIidSiteSupplier = EngineIid(0x00000D07);
inline constexpr IID kIidSiteManager = EngineIid(0x00000D08);
inline constexpr IID kIidValues = EngineIid(0x00001302);
inline constexpr IID kIidAuthenticationManager = EngineIid(0x00001A00);

// The engine's answer that a user name and password are refused.
inline constexpr HRESULT kNotAuthorized = static_cast<HRESULT>(0x800400CE);
// The style of the site window the engine draws video in: child, visible, clipping children.
inline constexpr std::uint32_t kSiteWindowStyle = 0x52000000;
// The engine's error severities the player asks to hear of: all of them.
inline constexpr std::uint8_t kLowestSeverity = 0;
inline constexpr std::uint8_t kHighestSeverity = 6;

// A size in pixels, as the engine takes it.
struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
// The record a windowed site gives for its window: the handle first.
struct SiteWindow {
    HWND window = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Text properties: the engine's request properties, and a windowed site's.
struct IValues : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    // 11, 12: a text property set; read (0 when present, the text valid while the object is).
    virtual HRESULT STDMETHODCALLTYPE SetPropertyCString(const char* name, const char* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyCString(const char* name, const char** value) = 0;
};

// Our side, called by the engine.
struct IAdviseSink : IUnknown {
    // 3: position and length in milliseconds; 4: the presentation is open.
    virtual HRESULT STDMETHODCALLTYPE OnPosLength(std::uint32_t position, std::uint32_t length) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnPresentationOpened() = 0;
    // 5 to 13: the other notifications.
    virtual HRESULT STDMETHODCALLTYPE OnNotification5() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification6() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification7() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification8() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification9() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification10() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification11() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification12() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNotification13() = 0;
};

struct IErrorSink : IUnknown {
    // 3: an error report.
    virtual HRESULT STDMETHODCALLTYPE ErrorOccurred(std::uint8_t severity, ULONG code,
                                                    ULONG userCode, const char* text,
                                                    const char* moreInfo) = 0;
};

// The engine's object that takes the answer to a request for a user name and password.
struct IAuthenticationResponse : IUnknown {
    // 3: the result, and the two values of an accepted request.
    virtual HRESULT STDMETHODCALLTYPE ResponseReady(HRESULT result, IUnknown* first,
                                                    IUnknown* second) = 0;
};

struct IAuthenticationManager : IUnknown {
    // 3: a request for a user name and password.
    virtual HRESULT STDMETHODCALLTYPE
    HandleAuthenticationRequest(IAuthenticationResponse* response) = 0;
};

struct ISite;

struct ISiteWatcher : IUnknown {
    // 3 to 6.
    virtual HRESULT STDMETHODCALLTYPE AttachSite(ISite* site) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachSite() = 0;
    virtual HRESULT STDMETHODCALLTYPE ChangingPosition(std::int32_t x, std::int32_t y) = 0;
    virtual HRESULT STDMETHODCALLTYPE ChangingSize(std::int32_t cx, std::int32_t cy) = 0;
};

struct ISiteSupplier : IUnknown {
    // 3: sites needed for a request; 4: a request's sites no longer needed; 5, 6: layout.
    virtual HRESULT STDMETHODCALLTYPE SitesNeeded(std::uint32_t requestId, IValues* properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE SitesNotNeeded(std::uint32_t requestId) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginChangeLayout() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoneChangeLayout() = 0;
};

// The engine's side.
struct ISite : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    // 8, 9: the watcher told of the site's changes.
    virtual HRESULT STDMETHODCALLTYPE AttachWatcher(ISiteWatcher* watcher) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachWatcher() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    // 12: the site's size.
    virtual HRESULT STDMETHODCALLTYPE SetSize(Size size) = 0;
};

struct ISiteWindowed : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    // 5 to 7: its window made inside the parent, destroyed, and given.
    virtual HRESULT STDMETHODCALLTYPE Create(HWND parent, std::uint32_t style) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;
    virtual SiteWindow* STDMETHODCALLTYPE GetWindow() = 0;
};

struct ISiteManager : IUnknown {
    // 3, 4.
    virtual HRESULT STDMETHODCALLTYPE AddSite(ISite* site) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveSite(ISite* site) = 0;
};

struct IClassFactory : IUnknown {
    // 3: a new object of the class.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(REFCLSID type, void** object) = 0;
};

struct IVolume : IUnknown {
    // 3: the volume, 0 to 100.
    virtual HRESULT STDMETHODCALLTYPE SetVolume(std::uint16_t volume) = 0;
};

struct IAudioPlayer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    // 10: the volume object, with a reference for the caller.
    virtual IVolume* STDMETHODCALLTYPE GetAudioVolume() = 0;
};

struct IErrorSinkControl : IUnknown {
    // 3, 4.
    virtual HRESULT STDMETHODCALLTYPE AddErrorSink(IErrorSink* sink, std::uint8_t lowSeverity,
                                                   std::uint8_t highSeverity) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveErrorSink(IErrorSink* sink) = 0;
};

struct IPlayerAdvise : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    // 16: an advise sink told of the presentation's progress.
    virtual HRESULT STDMETHODCALLTYPE AddAdviseSink(IAdviseSink* sink) = 0;
};

struct IPlayer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    // 4: non-zero when playback is over.
    virtual BOOL STDMETHODCALLTYPE IsDone() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    // 7 to 10.
    virtual HRESULT STDMETHODCALLTYPE OpenURL(const char* address) = 0;
    virtual HRESULT STDMETHODCALLTYPE Begin() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    // 14: the object the engine asks for the player's callbacks.
    virtual HRESULT STDMETHODCALLTYPE SetClientContext(IUnknown* context) = 0;
};

struct IEngine : IUnknown {
    // 3, 4.
    virtual HRESULT STDMETHODCALLTYPE CreatePlayer(IPlayer** player) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClosePlayer(IUnknown* player) = 0;
};

#pragma GCC diagnostic pop

// The library's two exports.
using CreateEngineProc = HRESULT(STDAPICALLTYPE*)(IEngine** engine);
using CloseEngineProc = HRESULT(STDAPICALLTYPE*)(IEngine* engine);

} // namespace showsaver::win32::realmedia
