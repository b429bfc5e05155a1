#pragma once

#include "hosts/win32/engines/control_host.h"
#include "hosts/win32/engines/engine_wnd.h"

#include <memory>
#include <optional>
#include <string>

namespace showsaver::win32 {

// The Flash control's class.
inline constexpr CLSID kFlashClassId = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The Flash control, one DISPID per accessor; every failure is reported (false or nothing).
class CShockwaveFlash {
public:
    [[nodiscard]] bool Create(DWORD style, const RECT& rect, HWND parent);
    void DestroyWindow() { m_host.Destroy(); }
    void Show(bool visible) { m_host.Show(visible); }
    void Move(const RECT& rect) { m_host.Move(rect); }

    [[nodiscard]] bool SetMovie(const std::string& path);
    [[nodiscard]] bool SetLoop(bool loop);
    [[nodiscard]] std::optional<long> GetTotalFrames();
    [[nodiscard]] bool Play();
    [[nodiscard]] bool Stop();
    [[nodiscard]] bool GotoFrame(long frame);
    [[nodiscard]] std::optional<long> CurrentFrame();

private:
    ControlHost m_host;
};

// A Flash movie: placed by the stage size in its file's header, looping or played once by the
// control, its end found by polling the current frame every tenth tick.
class CFlashWnd final : public CEngineWnd {
public:
    CFlashWnd(std::unique_ptr<Win32ClipWindow> window, platform::IMediaEngines& engines);
    ~CFlashWnd() override;

    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void Relayout() override;

private:
    [[nodiscard]] bool OpenControl();

    platform::IMediaEngines& m_engines;
    std::unique_ptr<CShockwaveFlash> m_pFlash;
    int m_isPlaying = 0;
    int m_pollCount = 0;
    int m_currentFrame = 0;
    int m_totalFrames = 0;
};

} // namespace showsaver::win32
