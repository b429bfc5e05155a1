#pragma once

#include "hosts/win32/engines/control_host.h"
#include "hosts/win32/engines/engine_wnd.h"
#include "platform/sound.h"

#include <memory>
#include <optional>
#include <string>

namespace showsaver::win32 {

class Win32ClipWindow;

// The media-player control's class.
inline constexpr CLSID kMediaPlayerClassId = {
    0x22D6F312, 0xB0F6, 0x11D0, {0x94, 0xAB, 0x00, 0x80, 0xC7, 0x4C, 0x7E, 0x95}};

// The DISPIDs of the media-player control the show uses.
namespace media_player {
inline constexpr DISPID kImageSourceWidth = 1001;
inline constexpr DISPID kImageSourceHeight = 1002;
inline constexpr DISPID kDuration = 1003;
inline constexpr DISPID kFileName = 1026;
inline constexpr DISPID kCurrentPosition = 1027;
inline constexpr DISPID kRate = 1028;
inline constexpr DISPID kPlayCount = 1030;
inline constexpr DISPID kOpenFailed = 1065;
inline constexpr DISPID kMute = 1089;
inline constexpr DISPID kAutoSize = -500;
inline constexpr DISPID kPlay = 2001;
inline constexpr DISPID kPause = 2002;
inline constexpr DISPID kStop = 2003;
inline constexpr DISPID kMediaInfoString = 2016;
// Events.
inline constexpr DISPID kPlayStateChange = 3012;
inline constexpr DISPID kKeyUp = -604;
inline constexpr DISPID kDoubleClick = -601;
inline constexpr DISPID kMouseDown = -605;
inline constexpr DISPID kMouseUp = -607;
inline constexpr DISPID kMouseMove = -606;
// Play states.
inline constexpr long kStopped = 0;
inline constexpr long kPaused = 1;
inline constexpr long kPlaying = 2;
} // namespace media_player

// The media-player control, one DISPID per accessor. The position and duration reads, the file
// name write and the information strings swallow the control's failures (0, empty, lost); every
// other accessor reports them (false or nothing).
class CMediaPlayer {
public:
    // Creates the control inside parent at rect, hidden unless style has WS_VISIBLE; its events
    // go to the handler.
    [[nodiscard]] bool Create(DWORD style, const RECT& rect, HWND parent,
                              ControlEventHandler events);
    // Destroys the control's window and lets go of the control.
    void DestroyWindow() { m_host.Destroy(); }
    [[nodiscard]] HWND Window() const { return m_host.Window(); }
    void Show(bool visible) { m_host.Show(visible); }
    void Move(const RECT& rect) { m_host.Move(rect); }

    void SetFileName(const std::string& path);
    [[nodiscard]] std::optional<bool> GetOpenFailed();
    [[nodiscard]] std::optional<long> GetImageSourceWidth();
    [[nodiscard]] std::optional<long> GetImageSourceHeight();
    [[nodiscard]] double GetDuration();
    [[nodiscard]] double GetCurrentPosition();
    [[nodiscard]] bool SetCurrentPosition(double seconds);
    [[nodiscard]] bool SetLong(DISPID id, long value);
    [[nodiscard]] bool SetBool(DISPID id, bool value);
    [[nodiscard]] bool SetDouble(DISPID id, double value);
    [[nodiscard]] bool Play();
    [[nodiscard]] bool Pause();
    [[nodiscard]] bool Stop();
    [[nodiscard]] std::string GetMediaInfoString(long number);

private:
    [[nodiscard]] std::optional<long> GetLong(DISPID id);
    [[nodiscard]] double GetDoubleOrZero(DISPID id);

    ControlHost m_host;
};

// A video clip through the media-player control: the options written in their order, the
// natural size placed, play-state events for pausing and the end, the control's input handed to
// the show window.
class CMediaPlayerWnd final : public CEngineWnd {
public:
    CMediaPlayerWnd(std::unique_ptr<Win32ClipWindow> window, platform::IMediaEngines& engines);
    ~CMediaPlayerWnd() override;

    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void Relayout() override;
    void OnPaint() override;

private:
    [[nodiscard]] bool OpenControl();
    void OnControlEvent(DISPID id, const DISPPARAMS& params);

    platform::IMediaEngines& m_engines;
    std::unique_ptr<CMediaPlayer> m_pPlayer;
    int m_firstPaint = 1;
    int m_isPlaying = 0;
};

// Music that is not module music through the media-player control, a hidden child of the music
// window: played once or endlessly by the control's play count, its stop reported to the music
// window's events.
class MediaPlayerMusicEngine final : public platform::IMusicEngine {
public:
    MediaPlayerMusicEngine(HWND musicWindow, platform::IMusicEvents* events)
        : m_musicWindow(musicWindow), m_pEvents(events) {}

    void SetEndless(bool endless) override;
    [[nodiscard]] bool Open(const std::string& path) override;
    [[nodiscard]] double DurationSeconds() override { return m_player.GetDuration(); }
    [[nodiscard]] double PositionSeconds() override { return m_player.GetCurrentPosition(); }
    void SetPositionSeconds(double seconds) override { (void)m_player.SetCurrentPosition(seconds); }
    void Start() override { (void)m_player.Play(); }
    void Pause() override { (void)m_player.Pause(); }
    void Stop() override;
    [[nodiscard]] std::string Title() override { return m_player.GetMediaInfoString(8); }
    [[nodiscard]] std::string Info() override { return m_player.GetMediaInfoString(9); }

private:
    void OnControlEvent(DISPID id, const DISPPARAMS& params);

    HWND m_musicWindow;
    platform::IMusicEvents* m_pEvents;
    CMediaPlayer m_player;
    bool m_open = false;
    bool m_endless = false;
    // Our own stop is under way: the stop it reports is not the music's end.
    bool m_stopping = false;
};

[[nodiscard]] bool FileExistsAt(const std::string& path);

} // namespace showsaver::win32
