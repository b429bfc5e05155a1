#pragma once

#include "hosts/win32/engines/engine_wnd.h"
#include "hosts/win32/engines/realmedia_interfaces.h"

#include <functional>
#include <map>
#include <memory>

namespace showsaver::win32 {

class CRealAdviseSink;
class CRealClientContext;
class CRealSiteSupplier;

// A RealMedia clip through the RealPlayer engine: the engine's library loaded from RealPlayer's
// folder, a player opened on the clip's "file:" address, the objects the engine calls back
// (client context, advise sink, error sink, a refusing authentication handler, a site supplier
// that makes the child window the engine draws video in), and the engine asked on every tick
// whether the clip is over.
class CRealMediaWnd final : public CEngineWnd {
public:
    CRealMediaWnd(std::unique_ptr<Win32ClipWindow> window, platform::IMediaEngines& engines);
    ~CRealMediaWnd() override;

    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void Relayout() override;
    void OnPaint() override;

    // How long a wait for the engine lasts at most.
    static constexpr DWORD kLongestWaitMs = 10000;

private:
    [[nodiscard]] bool OpenEngine();
    void Restart();
    // The engine's site window, once it is there: shown over the whole clip window.
    void TakeVideoWindow();
    // Dispatches the thread's messages until the condition holds, the longest wait has passed,
    // or the user's input or the end of the program ends it; true when the condition holds.
    bool PumpUntil(const std::function<bool()>& condition);

    platform::IMediaEngines& m_engines;
    HWND m_videoWnd = nullptr;
    CRealClientContext* m_pContext = nullptr;
    realmedia::IPlayer* m_pPlayer = nullptr;
    realmedia::IEngine* m_pEngine = nullptr;
    realmedia::IErrorSink* m_pErrorSink = nullptr;
    realmedia::IErrorSinkControl* m_pErrorSinkControl = nullptr;
    realmedia::IAudioPlayer* m_pAudioPlayer = nullptr;
    realmedia::IVolume* m_pVolume = nullptr;
    HMODULE m_hEngineLib = nullptr;
    realmedia::CloseEngineProc m_closeEngine = nullptr;
    int m_audioOnly = 0;
    int m_firstPaint = 1;
    int m_isPlaying = 0;
    int m_closing = 0;
    // The player has been begun at least once (a player never begun is not waited for).
    bool m_begun = false;
    // A wait for the engine is under way: the show's ticks don't reach the clip meanwhile.
    bool m_waiting = false;
};

} // namespace showsaver::win32
