// The module-music library as the Windows player loads it from a package: qvmmp.dll. It plays
// on a waveOut device of its own and exposes the device's handle through MMPGetModHWavOut, so
// that the player (ours, or any other that follows the library's contract) pauses, restarts and
// resets it with the waveOut functions. The block's mutex is the handle of the system mutex the
// player created.

// <mmsystem.h> needs the types <windows.h> declares, which the host's header brings first.
#include "hosts/win32/music_wave_format.h"
#include "hosts/win32/test_trace.h"
#include "hosts/win32/windows_api.h"
#include "module_playback.h"

#include <array>
#include <mmsystem.h>
#include <string>
#include <string_view>
#include <vector>

// The four entry points, exported under their decorated names by the .def file.
int IsInMMPlay();
unsigned char GetMmpBpm();
int DoMMPlay(_MODARGS* args);
HWAVEOUT* MMPGetModHWavOut();

namespace {

// Enough queued sound to ride over a late wake-up of the playback thread, little enough that a
// pause or a stop is heard at once.
constexpr int kBufferCount = 8;
constexpr DWORD kBufferMs = 20;

// The device the library plays on, null while it has none. The player reads it from its own
// thread through MMPGetModHWavOut.
HWAVEOUT g_hWaveOut = nullptr;

void PublishDevice(HWAVEOUT device) {
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_hWaveOut), device);
}

// Clears the published handle when it is still this playback's device: a player that does not
// wait for an ended playback may already have started the next one, whose device stays.
void WithdrawDevice(HWAVEOUT device) {
    InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&g_hWaveOut), nullptr,
                                      device);
}

class SystemBlockMutex final : public showsaver::modlib::IBlockMutex {
public:
    explicit SystemBlockMutex(void* handle) : m_mutex(static_cast<HANDLE>(handle)) {}
    void lock() override {
        if (m_mutex != nullptr) {
            WaitForSingleObject(m_mutex, INFINITE);
        }
    }
    void unlock() override {
        if (m_mutex != nullptr) {
            ReleaseMutex(m_mutex);
        }
    }

private:
    HANDLE m_mutex;
};

// The default wave device, opened at the first buffer and closed when the playback ends.
class WaveOutSink final : public showsaver::modlib::IBufferSink {
public:
    explicit WaveOutSink(const _MODARGS& args) : m_args(args) {}
    ~WaveOutSink() override {
        if (m_device != nullptr) {
            // The player must not steer a device that is being closed.
            WithdrawDevice(m_device);
            waveOutReset(m_device);
            for (Buffer& buffer : m_buffers) {
                if (buffer.prepared) {
                    waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
                }
            }
            waveOutClose(m_device);
        }
        if (m_doneEvent != nullptr) {
            CloseHandle(m_doneEvent);
        }
    }
    WaveOutSink(const WaveOutSink&) = delete;
    WaveOutSink& operator=(const WaveOutSink&) = delete;

    void Write(std::span<const std::int16_t> samples) override {
        if (!m_openTried) {
            m_openTried = true;
            Open();
        }
        if (m_device == nullptr) {
            // Without a device the music is silent, but it keeps its pace, so that its position
            // and its end come at their proper times.
            Sleep(kBufferMs);
            return;
        }
        for (;;) {
            for (Buffer& buffer : m_buffers) {
                if (buffer.prepared && (buffer.header.dwFlags & WHDR_DONE) == 0) {
                    continue;
                }
                if (buffer.prepared) {
                    waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
                    buffer.prepared = false;
                }
                buffer.samples.assign(samples.begin(), samples.end());
                buffer.header = WAVEHDR{};
                buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
                buffer.header.dwBufferLength =
                    static_cast<DWORD>(buffer.samples.size() * sizeof(std::int16_t));
                if (waveOutPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)) !=
                    MMSYSERR_NOERROR) {
                    return;
                }
                buffer.prepared = true;
                (void)waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR));
                return;
            }
            // Every buffer is queued, or the player has paused the device: wait for one to be
            // done. A stop request drops the buffer, so that the loop sees the request at once.
            if (m_args.stopRequest.load(std::memory_order_acquire) != 0) {
                return;
            }
            WaitForSingleObject(m_doneEvent, 50);
        }
    }

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<std::int16_t> samples;
        bool prepared = false;
    };

    void Open() {
        m_doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (m_doneEvent == nullptr) {
            return;
        }
        const WAVEFORMATEX format = showsaver::win32::MusicWaveFormat();
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(m_doneEvent), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            return;
        }
        m_device = device;
        PublishDevice(device);
        showsaver::win32::TestTrace("wave output open");
    }

    const _MODARGS& m_args;
    bool m_openTried = false;
    HWAVEOUT m_device = nullptr;
    HANDLE m_doneEvent = nullptr;
    std::array<Buffer, kBufferCount> m_buffers;
};

} // namespace

int IsInMMPlay() {
    return showsaver::modlib::IsPlaying();
}

unsigned char GetMmpBpm() {
    return showsaver::modlib::CurrentBpm();
}

HWAVEOUT* MMPGetModHWavOut() {
    return &g_hWaveOut;
}

int DoMMPlay(_MODARGS* args) {
    if (args == nullptr) {
        return 0;
    }
    SystemBlockMutex mutex(args->mutex);
    WaveOutSink sink(*args);
    return showsaver::modlib::PlayModule(args, mutex, sink);
}
