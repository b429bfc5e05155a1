// The Windows host's sounds: memory WAVs through PlaySound, the hidden music window, the wave
// device, and the module-music library loaded from the file the package carries.

#include "hosts/win32/win32_sound.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/music_wave_format.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <cstring>
#include <mmsystem.h>
#include <pthread.h>

namespace showsaver::win32 {

namespace {

constexpr UINT_PTR kMusicTimerId = 1;
constexpr char kMusicWindowClass[] = "ShowsaverMusicWindow";

LRESULT CALLBACK MusicWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TIMER) {
        if (auto* sound = reinterpret_cast<Win32Sound*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
            sound->OnTimer();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The playback mutex the library expects: a system mutex named "qvmod", created unowned.
class Win32PlaybackMutex final : public platform::IPlaybackMutex {
public:
    explicit Win32PlaybackMutex(HANDLE mutex) : m_mutex(mutex) {}
    ~Win32PlaybackMutex() override { CloseHandle(m_mutex); }
    Win32PlaybackMutex(const Win32PlaybackMutex&) = delete;
    Win32PlaybackMutex& operator=(const Win32PlaybackMutex&) = delete;

    [[nodiscard]] void* Handle() override { return m_mutex; }
    void Lock() override { WaitForSingleObject(m_mutex, INFINITE); }
    void Unlock() override { ReleaseMutex(m_mutex); }

private:
    HANDLE m_mutex;
};

// The entry points' decorated names, as the compiler of each architecture's original library
// wrote them: a 64-bit build marks every pointer with "E".
#if defined(_WIN64)
constexpr char kIsInMMPlayName[] = "?IsInMMPlay@@YAHXZ";
constexpr char kGetMmpBpmName[] = "?GetMmpBpm@@YAEXZ";
constexpr char kDoMMPlayName[] = "?DoMMPlay@@YAHPEAU_MODARGS@@@Z";
constexpr char kGetModHWavOutName[] = "?MMPGetModHWavOut@@YAPEAPEAUHWAVEOUT__@@XZ";
#else
constexpr char kIsInMMPlayName[] = "?IsInMMPlay@@YAHXZ";
constexpr char kGetMmpBpmName[] = "?GetMmpBpm@@YAEXZ";
constexpr char kDoMMPlayName[] = "?DoMMPlay@@YAHPAU_MODARGS@@@Z";
constexpr char kGetModHWavOutName[] = "?MMPGetModHWavOut@@YAPAPAUHWAVEOUT__@@XZ";
#endif

using IsInMMPlayProc = int (*)();
using GetMmpBpmProc = unsigned char (*)();
using DoMMPlayProc = int (*)(_MODARGS*);
using GetModHWavOutProc = HWAVEOUT* (*)();

template <class Proc>
[[nodiscard]] Proc Find(HMODULE library, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The library's wave device as the player steers it: the handle the library keeps at the address
// MMPGetModHWavOut gave, read afresh for each call because the library opens and closes its
// device with each playback.
class LibraryWaveControl final : public platform::IWaveControl {
public:
    explicit LibraryWaveControl(HWAVEOUT* slot) : m_slot(slot) {}

    void Pause() override {
        if (const HWAVEOUT device = Device()) {
            waveOutPause(device);
        }
    }
    void Restart() override {
        if (const HWAVEOUT device = Device()) {
            waveOutRestart(device);
        }
    }
    void Reset() override {
        if (const HWAVEOUT device = Device()) {
            waveOutReset(device);
        }
    }

private:
    [[nodiscard]] HWAVEOUT Device() const {
        return m_slot != nullptr ? static_cast<HWAVEOUT>(InterlockedCompareExchangePointer(
                                       reinterpret_cast<PVOID volatile*>(m_slot), nullptr, nullptr))
                                 : nullptr;
    }

    HWAVEOUT* m_slot;
};

// The library loaded from its file, on its documented contract: it plays on a waveOut device of
// its own, whose handle it keeps where MMPGetModHWavOut points, and it takes the block's mutex as
// the handle of the system mutex made here.
class Win32MusicLibrary final : public platform::IMusicLibrary {
public:
    Win32MusicLibrary(HMODULE module, IsInMMPlayProc isInPlay, GetMmpBpmProc getBpm,
                      DoMMPlayProc doPlay, GetModHWavOutProc getWaveOut)
        : m_module(module), m_isInPlay(isInPlay), m_getBpm(getBpm), m_doPlay(doPlay),
          m_waveControl(getWaveOut()) {}
    ~Win32MusicLibrary() override {
        // A playback thread given up on still runs inside the library, so the library stays
        // loaded until the process ends.
        if (m_isInPlay() == 0) {
            FreeLibrary(m_module);
        }
    }
    Win32MusicLibrary(const Win32MusicLibrary&) = delete;
    Win32MusicLibrary& operator=(const Win32MusicLibrary&) = delete;

    [[nodiscard]] int IsInMMPlay() override { return m_isInPlay(); }
    [[nodiscard]] unsigned char GetMmpBpm() override { return m_getBpm(); }
    int DoMMPlay(_MODARGS* args) override {
        TestTrace("music started");
        const int result = m_doPlay(args);
        TestTrace("music stopped");
        return result;
    }
    [[nodiscard]] platform::IWaveControl* MMPGetModHWavOut() override { return &m_waveControl; }
    [[nodiscard]] std::unique_ptr<platform::IPlaybackMutex> CreatePlaybackMutex() override {
        const HANDLE mutex = CreateMutexA(nullptr, FALSE, "qvmod");
        if (mutex == nullptr) {
            return nullptr;
        }
        return std::make_unique<Win32PlaybackMutex>(mutex);
    }

private:
    HMODULE m_module;
    IsInMMPlayProc m_isInPlay;
    GetMmpBpmProc m_getBpm;
    DoMMPlayProc m_doPlay;
    LibraryWaveControl m_waveControl;
};

} // namespace

Win32Sound::~Win32Sound() {
    if (!m_playing.empty()) {
        PlaySoundA(nullptr, nullptr, 0);
    }
}

bool Win32Sound::PlayMemorySound(std::span<const std::uint8_t> wav) {
    // The sound playing reads from our copy: it is stopped before the copy is replaced.
    if (!m_playing.empty()) {
        PlaySoundA(nullptr, nullptr, 0);
    }
    m_playing.assign(wav.begin(), wav.end());
    if (m_playing.empty()) {
        return false;
    }
    return PlaySoundA(reinterpret_cast<LPCSTR>(m_playing.data()), nullptr,
                      SND_MEMORY | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

bool Win32Sound::CreateMusicWindow(platform::IMusicEvents& events) {
    if (m_musicWindow != nullptr) {
        m_pEvents = &events;
        return true;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    if (GetClassInfoA(instance, kMusicWindowClass, &windowClass) == FALSE) {
        windowClass = WNDCLASSA{};
        windowClass.lpfnWndProc = MusicWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kMusicWindowClass;
        if (RegisterClassA(&windowClass) == 0) {
            return false;
        }
    }
    m_pEvents = &events;
    // A hidden 1 x 1 pop-up off the screen's corner, owned by the desktop.
    const HWND window =
        CreateWindowExA(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, kMusicWindowClass, "", WS_POPUP, -1,
                        -1, 1, 1, GetDesktopWindow(), nullptr, instance, this);
    if (window == nullptr) {
        m_pEvents = nullptr;
        return false;
    }
    m_musicWindow = window;
    return true;
}

bool Win32Sound::StartMusicTimer(std::uint32_t periodMs) {
    if (m_musicWindow == nullptr) {
        return false;
    }
    m_timerStarted =
        SetTimer(static_cast<HWND>(m_musicWindow), kMusicTimerId, periodMs, nullptr) != 0;
    return m_timerStarted;
}

void Win32Sound::KillMusicTimer() {
    if (m_musicWindow != nullptr && m_timerStarted) {
        KillTimer(static_cast<HWND>(m_musicWindow), kMusicTimerId);
    }
    m_timerStarted = false;
}

void Win32Sound::DestroyMusicWindow() {
    if (m_musicWindow != nullptr) {
        DestroyWindow(static_cast<HWND>(m_musicWindow));
    }
    m_musicWindow = nullptr;
    m_pEvents = nullptr;
    m_timerStarted = false;
}

void Win32Sound::OnTimer() {
    if (m_pEvents != nullptr) {
        m_pEvents->OnMusicTimer();
    }
}

std::unique_ptr<platform::IMusicEngine> Win32Sound::CreateMusicEngine() {
    return m_musicWindow != nullptr
               ? win32::CreateMusicEngine(static_cast<HWND>(m_musicWindow), m_pEvents)
               : nullptr;
}

std::unique_ptr<platform::IMusicLibrary> Win32Sound::LoadMusicLibrary(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        return nullptr;
    }
    const auto isInPlay = Find<IsInMMPlayProc>(module, kIsInMMPlayName);
    const auto getBpm = Find<GetMmpBpmProc>(module, kGetMmpBpmName);
    const auto doPlay = Find<DoMMPlayProc>(module, kDoMMPlayName);
    const auto getWaveOut = Find<GetModHWavOutProc>(module, kGetModHWavOutName);
    if (isInPlay == nullptr || getBpm == nullptr || doPlay == nullptr || getWaveOut == nullptr) {
        FreeLibrary(module);
        return nullptr;
    }
    return std::make_unique<Win32MusicLibrary>(module, isInPlay, getBpm, doPlay, getWaveOut);
}

void Win32Sound::SetThreadPriority(std::thread::native_handle_type thread,
                                   platform::ThreadPriority priority) {
    const int value = priority == platform::ThreadPriority::Highest ? THREAD_PRIORITY_HIGHEST
                                                                    : THREAD_PRIORITY_ABOVE_NORMAL;
    // The core's threads are the compiler's POSIX threads; the system's handle sits behind them.
    ::SetThreadPriority(reinterpret_cast<HANDLE>(pthread_gethandle(thread)), value);
}

bool Win32Sound::ProbeWaveOutput() {
    const WAVEFORMATEX format = MusicWaveFormat();
    if (waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) {
        return false;
    }
    HWAVEOUT device = nullptr;
    const DWORD_PTR callback = reinterpret_cast<DWORD_PTR>(m_musicWindow);
    if (waveOutOpen(&device, WAVE_MAPPER, &format, callback, 0,
                    m_musicWindow != nullptr ? CALLBACK_WINDOW : CALLBACK_NULL) !=
        MMSYSERR_NOERROR) {
        return false;
    }
    waveOutReset(device);
    waveOutClose(device);
    return true;
}

} // namespace showsaver::win32
