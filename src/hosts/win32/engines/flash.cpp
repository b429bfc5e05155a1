// The Flash control: its wrapper and the clip window over it.
#include "hosts/win32/engines/flash.h"

#include "core/media/file_kind.h"
#include "core/media/swf_header.h"
#include "hosts/win32/engines/media_player.h"
#include "hosts/win32/win32_clip_window.h"

namespace showsaver::win32 {

namespace {

constexpr DISPID kMovie = 102;
constexpr DISPID kLoop = 106;
constexpr DISPID kTotalFrames = 124;
constexpr DISPID kPlay = 112;
constexpr DISPID kStop = 113;
constexpr DISPID kGotoFrame = 127;
constexpr DISPID kCurrentFrame = 128;
// The frame check runs every this many ticks (500 ms).
constexpr int kPollTicks = 10;

// Turns a dispatch call's result into a long. It gives nothing when the call failed or its VARIANT
// can't become VT_I4. After a successful call the source VARIANT is cleared either way, so
// anything it held is released.
[[nodiscard]] std::optional<long> LongOf(HRESULT result, VARIANT& value) {
    if (FAILED(result)) {
        return std::nullopt;
    }
    VARIANT converted;
    VariantInit(&converted);
    std::optional<long> number;
    // A VT_I4 result owns no resources, so converted needs no VariantClear.
    if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_I4))) {
        number = converted.lVal;
    }
    VariantClear(&value);
    return number;
}

} // namespace

bool CShockwaveFlash::Create(DWORD style, const RECT& rect, HWND parent) {
    return m_host.Create(kFlashClassId, parent, rect, (style & WS_VISIBLE) != 0, nullptr);
}

bool CShockwaveFlash::SetMovie(const std::string& path) {
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(WideFromAnsi(path).c_str());
    const HRESULT result = PutProperty(m_host.Dispatch(), kMovie, name);
    // Frees the BSTR allocated above, whether or not the control took the name.
    VariantClear(&name);
    return SUCCEEDED(result);
}

bool CShockwaveFlash::SetLoop(bool loop) {
    return SUCCEEDED(PutProperty(m_host.Dispatch(), kLoop, BoolVariant(loop)));
}

std::optional<long> CShockwaveFlash::GetTotalFrames() {
    VARIANT value;
    const HRESULT result = GetProperty(m_host.Dispatch(), kTotalFrames, VT_I4, value);
    return LongOf(result, value);
}

bool CShockwaveFlash::Play() {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), kPlay, EmptyVariant(), nullptr));
}

bool CShockwaveFlash::Stop() {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), kStop, EmptyVariant(), nullptr));
}

bool CShockwaveFlash::GotoFrame(long frame) {
    return SUCCEEDED(CallMethod(m_host.Dispatch(), kGotoFrame, LongVariant(frame), nullptr));
}

std::optional<long> CShockwaveFlash::CurrentFrame() {
    VARIANT value;
    // The current frame is fetched by calling a method with a result, not by reading a property.
    const HRESULT result = CallMethod(m_host.Dispatch(), kCurrentFrame, EmptyVariant(), &value);
    return LongOf(result, value);
}

CFlashWnd::CFlashWnd(std::unique_ptr<Win32ClipWindow> window, platform::IMediaEngines& engines)
    : CEngineWnd(std::move(window)), m_engines(engines) {}

// The window goes first; CloseFile then does nothing if the control was already reset.
CFlashWnd::~CFlashWnd() {
    DestroyWindow();
    CloseFile();
}

// A failed opening destroys the window again so that its creation fails; on success the control is
// fitted to the client area at once.
void CFlashWnd::AfterCreate() {
    if (!OpenControl()) {
        DestroyWindow();
        return;
    }
    Relayout();
}

bool CFlashWnd::OpenControl() {
    m_pFlash = std::make_unique<CShockwaveFlash>();
    // Created hidden (no WS_VISIBLE) at a provisional 320x240 inside the clip window; Relayout
    // moves it to the client area later.
    bool opened = m_pFlash->Create(WS_CHILD, RECT{0, 0, 320, 240}, Clip().Handle());
    if (opened) {
        m_pFlash->Show(false);
        // A network address is not checked on disk; a local path must name an existing file that
        // is not a directory.
        opened = IsNetworkAddress(m_strPath) || FileExistsAt(m_strPath);
    }
    if (opened) {
        BeginBusyCursor(m_engines);
        opened = m_pFlash->SetMovie(m_strPath);
        EndBusyCursor(m_engines);
    }
    // Every failure tears down whatever control exists and marks the clip finished.
    if (!opened) {
        if (m_pFlash != nullptr) {
            m_pFlash->DestroyWindow();
            m_pFlash.reset();
        }
        m_finished = 1;
        return false;
    }
    const SwfStageSize stage = ReadSwfStageSizeFromFile(m_strPath);
    Place(stage.width, stage.height);
    (void)m_pFlash->SetLoop(m_loop != 0);
    m_pFlash->Show(true);
    // A control that can't report its frame count gives 0, which Tick treats as a movie that never
    // ends.
    m_totalFrames = static_cast<int>(m_pFlash->GetTotalFrames().value_or(0));
    return true;
}

void CFlashWnd::Relayout() {
    RECT client{};
    if (m_pFlash != nullptr && ClientArea(client)) {
        m_pFlash->Move(client);
    }
}

void CFlashWnd::Tick() {
    if (m_pFlash == nullptr) {
        return;
    }
    // Play or Stop is sent only when the wanted state differs from the one last sent.
    if (m_wantPlaying != m_isPlaying) {
        (void)(m_wantPlaying != 0 ? m_pFlash->Play() : m_pFlash->Stop());
        m_isPlaying = m_wantPlaying;
    }
    // The frame is read on the 10th, 20th, 30th call and so on; the counter restarts at 0 after
    // each read.
    if (++m_pollCount < kPollTicks) {
        return;
    }
    m_pollCount = 0;
    // The +1 is added so the count compares with the frame total: with 50 frames, a reported 49
    // gives 50, which counts as the end.
    m_currentFrame = static_cast<int>(m_pFlash->CurrentFrame().value_or(0)) + 1;
    if (m_totalFrames <= 1) {
        // A one-frame movie, or one whose length is unknown, never ends.
        return;
    }
    // An embedded movie played once only marks itself finished and leaves the playing to the
    // control.
    if (m_embedded != 0 && m_finished == 0 && m_loop == 0) {
        if (m_currentFrame >= m_totalFrames) {
            m_finished = 1;
        }
        return;
    }
    // At the last frame a looping movie restarts from frame 0; otherwise it stops.
    if (m_wantPlaying != 0 && m_currentFrame >= m_totalFrames) {
        if (m_loop != 0) {
            (void)m_pFlash->GotoFrame(0);
            (void)m_pFlash->Play();
        } else {
            (void)m_pFlash->Stop();
            // Dropping the wish to play keeps the next Tick from sending Play again.
            m_wantPlaying = 0;
        }
    }
}

// Resetting the pointer makes repeated calls harmless, as the destructor relies on after
// AfterCreate's failure path.
void CFlashWnd::CloseFile() {
    if (m_pFlash != nullptr) {
        m_pFlash->DestroyWindow();
        m_pFlash.reset();
    }
}

} // namespace showsaver::win32
