// The media-player control: its wrapper, the clip window and the music engine over it.
#include "hosts/win32/engines/media_player.h"

#include "core/media/file_kind.h"
#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_clip_window.h"

#include <utility>

namespace showsaver::win32 {

namespace {

// The size an audio-only clip is placed as.
constexpr int kAudioWidth = 320;
constexpr int kAudioHeight = 200;

} // namespace

// An empty path, a missing entry or a directory all give false.
bool FileExistsAt(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// --- the wrapper --------------------------------------------------------------------------

bool CMediaPlayer::Create(DWORD style, const RECT& rect, HWND parent, ControlEventHandler events) {
    return m_host.Create(kMediaPlayerClassId, parent, rect, (style & WS_VISIBLE) != 0,
                         std::move(events));
}

void CMediaPlayer::SetFileName(const std::string& path) {
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(WideFromAnsi(path).c_str());
    // A control that refuses the name reports it through the open-failed flag.
    (void)PutProperty(m_host.Dispatch(), media_player::kFileName, name);
    VariantClear(&name);
}

// Nothing when the property can't be read; callers use value_or(true), so an unreadable flag
// counts as a failed opening.
std::optional<bool> CMediaPlayer::GetOpenFailed() {
    VARIANT value;
    if (FAILED(GetProperty(m_host.Dispatch(), media_player::kOpenFailed, VT_BOOL, value))) {
        return std::nullopt;
    }
    // Any VT_BOOL value other than VARIANT_FALSE counts as failed.
    return value.boolVal != VARIANT_FALSE;
}

std::optional<long> CMediaPlayer::GetLong(DISPID id) {
    VARIANT value;
    if (FAILED(GetProperty(m_host.Dispatch(), id, VT_I4, value))) {
        return std::nullopt;
    }
    return value.lVal;
}

std::optional<long> CMediaPlayer::GetImageSourceWidth() {
    return GetLong(media_player::kImageSourceWidth);
}

std::optional<long> CMediaPlayer::GetImageSourceHeight() {
    return GetLong(media_player::kImageSourceHeight);
}

// Gives 0.0 on failure, which can't be told apart from a real zero duration or position.
double CMediaPlayer::GetDoubleOrZero(DISPID id) {
    VARIANT value;
    if (FAILED(GetProperty(m_host.Dispatch(), id, VT_R8, value))) {
        return 0.0;
    }
    return value.dblVal;
}

double CMediaPlayer::GetDuration() {
    return GetDoubleOrZero(media_player::kDuration);
}

double CMediaPlayer::GetCurrentPosition() {
    return GetDoubleOrZero(media_player::kCurrentPosition);
}

bool CMediaPlayer::SetCurrentPosition(double seconds) {
    return SetDouble(media_player::kCurrentPosition, seconds);
}

bool CMediaPlayer::SetLong(DISPID id, long value) {
    return SUCCEEDED(PutProperty(m_host.Dispatch(), id, LongVariant(value)));
}

bool CMediaPlayer::SetBool(DISPID id, bool value) {
    return SUCCEEDED(PutProperty(m_host.Dispatch(), id, BoolVariant(value)));
}

bool CMediaPlayer::SetDouble(DISPID id, double value) {
    return SUCCEEDED(PutProperty(m_host.Dispatch(), id, DoubleVariant(value)));
}

bool CMediaPlayer::Play() {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), media_player::kPlay, EmptyVariant(), nullptr));
}

bool CMediaPlayer::Pause() {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), media_player::kPause, EmptyVariant(), nullptr));
}

bool CMediaPlayer::Stop() {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), media_player::kStop, EmptyVariant(), nullptr));
}

// Empty when the call fails or its result can't become a BSTR. Otherwise the wide text is
// converted to ANSI, and both VARIANTs are cleared.
std::string CMediaPlayer::GetMediaInfoString(long number) {
    VARIANT result;
    if (FAILED(CallMethod(m_host.Dispatch(), media_player::kMediaInfoString, LongVariant(number),
                          &result))) {
        return std::string();
    }
    VARIANT text;
    VariantInit(&text);
    std::string info;
    if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR))) {
        info = AnsiFromWide(text.bstrVal);
    }
    VariantClear(&text);
    VariantClear(&result);
    return info;
}

// --- the clip window ----------------------------------------------------------------------

CMediaPlayerWnd::CMediaPlayerWnd(std::unique_ptr<Win32ClipWindow> window,
                                 platform::IMediaEngines& engines)
    : CEngineWnd(std::move(window)), m_engines(engines) {}

// The window goes first; CloseFile then does nothing if a failed opening already reset the
// control.
CMediaPlayerWnd::~CMediaPlayerWnd() {
    DestroyWindow();
    CloseFile();
}

// A failed opening destroys the window again so that its creation fails; on success the control is
// fitted to the client area.
void CMediaPlayerWnd::AfterCreate() {
    if (!OpenControl()) {
        DestroyWindow();
        return;
    }
    Relayout();
}

bool CMediaPlayerWnd::OpenControl() {
    using namespace media_player;
    const HWND window = Clip().Handle();
    // The event lambda holds this, and CloseFile destroys the control before the window object
    // goes.
    m_pPlayer = std::make_unique<CMediaPlayer>();
    bool opened = m_pPlayer->Create(
        WS_CHILD, RECT{0, 0, 320, 240}, window,
        [this](DISPID id, const DISPPARAMS& params) { OnControlEvent(id, params); });
    if (opened) {
        m_pPlayer->Show(false);
        const bool network = IsNetworkAddress(m_strPath);
        opened = network || FileExistsAt(m_strPath);
        if (opened) {
            BeginBusyCursor(m_engines);
            m_pPlayer->SetFileName(m_strPath);
            EndBusyCursor(m_engines);
            // A network address skips the open-failed check. A local file counts as opened only
            // when the control reports the flag as false; an unreadable flag counts as failure.
            opened = network || !m_pPlayer->GetOpenFailed().value_or(true);
        }
    }
    // The options in their order; a write the control refuses ends the opening as a failure.
    opened = opened && m_pPlayer->SetLong(19, -500) && m_pPlayer->SetLong(20, 0) &&
             m_pPlayer->SetBool(23, false) && m_pPlayer->SetBool(1056, true) &&
             m_pPlayer->SetBool(1021, false) && m_pPlayer->SetBool(1025, false) &&
             m_pPlayer->SetBool(1013, true) && m_pPlayer->SetBool(1014, true) &&
             m_pPlayer->SetBool(1069, true) && m_pPlayer->SetBool(kAutoSize, false);
    // The control is hidden again after the option writes, and stays hidden until the first paint.
    if (opened) {
        m_pPlayer->Show(false);
        // Mute is written only when the clip should be silent, so an unmuted clip has no write
        // here that could fail.
        opened =
            m_pPlayer->SetBool(1018, false) && (!IsClipMuted() || m_pPlayer->SetBool(kMute, true));
    }
    std::optional<long> width;
    std::optional<long> height;
    if (opened) {
        width = m_pPlayer->GetImageSourceWidth();
        height = m_pPlayer->GetImageSourceHeight();
        // A clip whose picture size can't be read fails the opening.
        opened = width.has_value() && height.has_value();
    }
    // Any failure tears down the control and marks the clip finished.
    if (!opened) {
        if (m_pPlayer != nullptr) {
            m_pPlayer->DestroyWindow();
            m_pPlayer.reset();
        }
        m_finished = 1;
        return false;
    }
    // A clip without a picture is placed as if it had one of the audio size.
    Place(*width != 0 ? static_cast<int>(*width) : kAudioWidth,
          *height != 0 ? static_cast<int>(*height) : kAudioHeight);
    (void)m_pPlayer->SetDouble(kRate, 1.0);
    // Hides the pointer over the clip. An audio-only clip reports 0 by 0 and is placed as 320 by
    // 200.
    SetCursor(nullptr);
    return true;
}

void CMediaPlayerWnd::Relayout() {
    RECT client{};
    if (m_pPlayer != nullptr && ClientArea(client)) {
        m_pPlayer->Move(client);
    }
}

// Only the first paint does anything. It shows the control, fits it to the client area and forces
// it to repaint once.
void CMediaPlayerWnd::OnPaint() {
    if (m_firstPaint == 0 || m_pPlayer == nullptr) {
        return;
    }
    m_firstPaint = 0;
    m_pPlayer->Show(true);
    Relayout();
    if (const HWND control = m_pPlayer->Window(); control != nullptr) {
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
    }
}

// Pause, not Stop, is sent so that no stopped event arrives, which OnControlEvent would take as
// the clip's end or a loop restart.
void CMediaPlayerWnd::Tick() {
    if (m_pPlayer == nullptr || m_wantPlaying == m_isPlaying) {
        return;
    }
    (void)(m_wantPlaying != 0 ? m_pPlayer->Play() : m_pPlayer->Pause());
    m_isPlaying = m_wantPlaying;
}

void CMediaPlayerWnd::OnControlEvent(DISPID id, const DISPPARAMS& params) {
    using namespace media_player;
    const HWND window = Clip().Handle();
    if (m_pPlayer == nullptr || window == nullptr) {
        return;
    }
    // The parent is used only for an embedded clip; without one, mouse events are dropped.
    const HWND parent = m_embedded != 0 ? GetParent(window) : nullptr;
    switch (id) {
    case kPlayStateChange:
        switch (EventLong(params, 1)) {
        case kStopped:
            // A looping clip rewinds and plays again, with both flags set to playing so Tick sends
            // nothing. Otherwise the clip is finished.
            if (m_loop != 0) {
                (void)m_pPlayer->SetCurrentPosition(0.0);
                (void)m_pPlayer->Play();
                m_wantPlaying = m_isPlaying = 1;
            } else {
                m_wantPlaying = m_isPlaying = 0;
                m_finished = 1;
            }
            break;
        // Both flags follow the control's own state changes, so Tick doesn't undo a pause or play
        // the control made itself.
        case kPaused:
            m_wantPlaying = m_isPlaying = 0;
            break;
        case kPlaying:
            m_wantPlaying = m_isPlaying = 1;
            break;
        default:
            break;
        }
        break;
    // The key code is narrowed to short and sign-extended into WPARAM before it is posted.
    case kKeyUp:
        // The clip window hands the key on to the show window as its own.
        PostMessageA(
            window, WM_KEYDOWN,
            static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<short>(EventLong(params, 0)))),
            0);
        break;
    // Button messages are posted with zero wParam and lParam, so no position or modifier keys
    // travel with them.
    case kDoubleClick:
    case kMouseDown:
    case kMouseUp:
        if (parent != nullptr) {
            const UINT message = id == kDoubleClick ? WM_LBUTTONDBLCLK
                                 : id == kMouseDown ? WM_LBUTTONDOWN
                                                    : WM_LBUTTONUP;
            PostMessageA(parent, message, 0, 0);
        }
        break;
    case kMouseMove:
        if (parent != nullptr) {
            // The event arguments at 2 and 3 are packed as x and y, each cut to its low 16 bits;
            // an x of -1 becomes 0xFFFF.
            PostMessageA(parent, WM_MOUSEMOVE, 0,
                         MAKELPARAM(EventLong(params, 2) & 0xFFFF, EventLong(params, 3) & 0xFFFF));
        }
        break;
    default:
        break;
    }
}

// Resetting the pointer makes repeated calls harmless.
void CMediaPlayerWnd::CloseFile() {
    if (m_pPlayer != nullptr) {
        m_pPlayer->DestroyWindow();
        m_pPlayer.reset();
    }
}

// --- the music engine ---------------------------------------------------------------------

void MediaPlayerMusicEngine::SetEndless(bool endless) {
    // Before Open, the flag is only kept, and Open writes it as the play count: 0 for endless, 1
    // for once.
    m_endless = endless;
    if (m_open) {
        (void)m_player.SetLong(media_player::kPlayCount, endless ? 0 : 1);
    }
}

bool MediaPlayerMusicEngine::Open(const std::string& path) {
    using namespace media_player;
    // A hidden child of the music window, placed entirely above and to the left of its client
    // origin.
    m_open = m_player.Create(
        WS_CHILD, RECT{-320, -240, -1, -1}, m_musicWindow,
        [this](DISPID id, const DISPPARAMS& params) { OnControlEvent(id, params); });
    // m_open records only that the control exists; a later failed write or file open leaves it
    // true.
    if (!m_open) {
        return false;
    }
    const bool written = m_player.SetLong(19, 0) && m_player.SetLong(20, 0) &&
                         m_player.SetBool(23, false) && m_player.SetBool(1013, true) &&
                         m_player.SetBool(1014, true) && m_player.SetBool(1069, true) &&
                         m_player.SetBool(1064, false) && m_player.SetBool(1063, false) &&
                         m_player.SetBool(1017, false) &&
                         m_player.SetLong(kPlayCount, m_endless ? 0 : 1);
    if (!written) {
        return false;
    }
    // The file name is written last, after the play count.
    m_player.SetFileName(path);
    return !m_player.GetOpenFailed().value_or(true);
}

void MediaPlayerMusicEngine::Stop() {
    // Any stopped event the control raises while Stop runs is ignored by OnControlEvent, so it is
    // not reported as the music's end.
    m_stopping = true;
    (void)m_player.Stop();
    m_stopping = false;
}

void MediaPlayerMusicEngine::OnControlEvent(DISPID id, const DISPPARAMS& params) {
    // Once the music window is gone the engine does nothing more.
    if (id != media_player::kPlayStateChange || m_stopping || m_pEvents == nullptr ||
        !IsWindow(m_musicWindow)) {
        return;
    }
    // Only the stopped state is passed on; pause and play changes are not reported.
    if (EventLong(params, 1) == media_player::kStopped) {
        m_pEvents->OnMusicStopped();
    }
}

} // namespace showsaver::win32
