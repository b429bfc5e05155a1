// The Windows host's sounds: memory WAVs through PlaySound, the hidden music window, the wave
// device, and the module-music library loaded from the file the package carries.

#include "hosts/win32/win32_sound.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <atomic>
#include <cstring>
#include <mmsystem.h>

namespace showsaver::win32 {

namespace {

using platform::IWaveOutput;

// The queued buffers: enough to ride over a late wake-up of the playback thread, few enough
// that a pause or a stop is heard at once.
constexpr int kWaveBufferCount = 4;
constexpr UINT_PTR kMusicTimerId = 1;
constexpr char kMusicWindowClass[] = "ShowsaverMusicWindow";

[[nodiscard]] WAVEFORMATEX MusicWaveFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = platform::kWaveChannels;
    format.nSamplesPerSec = platform::kWaveSamplesPerSecond;
    format.wBitsPerSample = platform::kWaveBitsPerSample;
    format.nBlockAlign =
        static_cast<WORD>(platform::kWaveChannels * platform::kWaveBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

[[nodiscard]] HWAVEOUT Device(void* device) {
    return static_cast<HWAVEOUT>(device);
}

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
using GetModHWavOutProc = std::atomic<IWaveOutput*>* (*)();

template <class Proc>
[[nodiscard]] Proc Find(HMODULE library, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The library loaded from its file. Our library and this player are built by the same compiler,
// so the library plays on the wave output this player stores through MMPGetModHWavOut before the
// first playback (a virtual call across the two modules), and takes the block's mutex as the
// system mutex handle made here.
class Win32MusicLibrary final : public platform::IMusicLibrary {
public:
    Win32MusicLibrary(HMODULE module, IsInMMPlayProc isInPlay, GetMmpBpmProc getBpm,
                      DoMMPlayProc doPlay, GetModHWavOutProc getWaveOut)
        : m_module(module), m_isInPlay(isInPlay), m_getBpm(getBpm), m_doPlay(doPlay),
          m_getWaveOut(getWaveOut) {
        if (std::atomic<IWaveOutput*>* slot = m_getWaveOut()) {
            slot->store(m_output.get(), std::memory_order_release);
        }
    }
    ~Win32MusicLibrary() override {
        if (m_isInPlay() != 0) {
            // A playback thread given up on still runs inside the library and on the output, so
            // both are left in place until the process ends.
            (void)m_output.release();
            return;
        }
        if (std::atomic<IWaveOutput*>* slot = m_getWaveOut()) {
            slot->store(nullptr, std::memory_order_release);
        }
        m_output->Close();
        FreeLibrary(m_module);
    }
    Win32MusicLibrary(const Win32MusicLibrary&) = delete;
    Win32MusicLibrary& operator=(const Win32MusicLibrary&) = delete;

    [[nodiscard]] int IsInMMPlay() override { return m_isInPlay(); }
    [[nodiscard]] unsigned char GetMmpBpm() override { return m_getBpm(); }
    int DoMMPlay(_MODARGS* args) override {
        TestTrace("music started");
        const int result = m_doPlay(args);
        // The device is held only while a module plays, so the next playback's probe finds it
        // free.
        m_output->Close();
        TestTrace("music stopped");
        return result;
    }
    [[nodiscard]] std::atomic<IWaveOutput*>* MMPGetModHWavOut() override { return m_getWaveOut(); }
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
    GetModHWavOutProc m_getWaveOut;
    std::unique_ptr<Win32WaveOutput> m_output = std::make_unique<Win32WaveOutput>();
};

} // namespace

// One queued buffer with the header the device holds while it plays it.
struct Win32WaveOutput::Buffer {
    WAVEHDR header{};
    std::vector<std::int16_t> samples;
    bool prepared = false;
};

Win32WaveOutput::Win32WaveOutput() {
    for (int i = 0; i < kWaveBufferCount; ++i) {
        m_buffers.push_back(std::make_unique<Buffer>());
    }
}

Win32WaveOutput::~Win32WaveOutput() {
    Close();
    if (m_doneEvent != nullptr) {
        CloseHandle(m_doneEvent);
    }
}

bool Win32WaveOutput::OpenLocked() {
    if (m_device != nullptr) {
        return true;
    }
    if (m_doneEvent == nullptr) {
        m_doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (m_doneEvent == nullptr) {
            return false;
        }
    }
    const WAVEFORMATEX format = MusicWaveFormat();
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(m_doneEvent), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        return false;
    }
    m_device = device;
    if (m_paused) {
        waveOutPause(device);
    }
    TestTrace("wave output open");
    return true;
}

void Win32WaveOutput::CloseLocked() {
    if (m_device == nullptr) {
        return;
    }
    waveOutReset(Device(m_device));
    for (const std::unique_ptr<Buffer>& buffer : m_buffers) {
        if (buffer->prepared) {
            waveOutUnprepareHeader(Device(m_device), &buffer->header, sizeof(WAVEHDR));
            buffer->prepared = false;
        }
    }
    waveOutClose(Device(m_device));
    m_device = nullptr;
}

bool Win32WaveOutput::Write(std::span<const std::int16_t> samples) {
    std::unique_lock lock(m_lock);
    const std::uint64_t resetCount = m_resetCount;
    if (!OpenLocked()) {
        // Without a device the music is silent, but it keeps its pace, so that its position and
        // its end come at their proper times.
        lock.unlock();
        Sleep(static_cast<DWORD>(samples.size() * 1000 /
                                 (platform::kWaveSamplesPerSecond * platform::kWaveChannels)));
        return false;
    }
    for (;;) {
        if (m_resetCount != resetCount) {
            return false;
        }
        if (!m_paused) {
            for (const std::unique_ptr<Buffer>& buffer : m_buffers) {
                if (buffer->prepared && (buffer->header.dwFlags & WHDR_DONE) == 0) {
                    continue;
                }
                if (buffer->prepared) {
                    waveOutUnprepareHeader(Device(m_device), &buffer->header, sizeof(WAVEHDR));
                    buffer->prepared = false;
                }
                buffer->samples.assign(samples.begin(), samples.end());
                buffer->header = WAVEHDR{};
                buffer->header.lpData = reinterpret_cast<LPSTR>(buffer->samples.data());
                buffer->header.dwBufferLength =
                    static_cast<DWORD>(buffer->samples.size() * sizeof(std::int16_t));
                if (waveOutPrepareHeader(Device(m_device), &buffer->header, sizeof(WAVEHDR)) !=
                    MMSYSERR_NOERROR) {
                    return false;
                }
                buffer->prepared = true;
                return waveOutWrite(Device(m_device), &buffer->header, sizeof(WAVEHDR)) ==
                       MMSYSERR_NOERROR;
            }
        }
        // Every buffer is queued (or the device is paused): wait for the device to finish one,
        // or for Restart or Reset to wake us. The time limit guards against a lost wake-up.
        const HANDLE doneEvent = m_doneEvent;
        lock.unlock();
        WaitForSingleObject(doneEvent, 50);
        lock.lock();
        if (m_device == nullptr) {
            return false;
        }
    }
}

void Win32WaveOutput::Pause() {
    const std::lock_guard lock(m_lock);
    m_paused = true;
    if (m_device != nullptr) {
        waveOutPause(Device(m_device));
    }
}

void Win32WaveOutput::Restart() {
    const std::lock_guard lock(m_lock);
    m_paused = false;
    if (m_device != nullptr) {
        waveOutRestart(Device(m_device));
    }
    if (m_doneEvent != nullptr) {
        SetEvent(m_doneEvent);
    }
}

void Win32WaveOutput::Reset() {
    const std::lock_guard lock(m_lock);
    ++m_resetCount;
    if (m_device != nullptr) {
        waveOutReset(Device(m_device));
        // A reset device plays again at once; a paused one is held again.
        if (m_paused) {
            waveOutPause(Device(m_device));
        }
    }
    if (m_doneEvent != nullptr) {
        SetEvent(m_doneEvent);
    }
}

void Win32WaveOutput::Close() {
    const std::lock_guard lock(m_lock);
    ++m_resetCount;
    CloseLocked();
    if (m_doneEvent != nullptr) {
        SetEvent(m_doneEvent);
    }
}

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
