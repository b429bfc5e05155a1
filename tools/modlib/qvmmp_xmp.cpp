// The module-music library as the Windows player loads it from a package (qvmmp.dll), on libxmp.
// The native players link the libopenmpt build instead (modlib.cpp).
#include "modlib.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>
#include <xmp.h>

#if defined(SHOWSAVER_MODLIB_SYSTEM_MUTEX)
#include <windows.h>
#endif

namespace {

using showsaver::platform::IWaveOutput;

// The module record the player reads, with the texts it points to.
struct ModuleRecord {
    MMPMODINFO info{};
    std::string name;
    std::string typeName;
};

std::atomic<int> g_inPlay{0};
std::atomic<int> g_bpm{0};
// The device the player stored for the playbacks.
std::atomic<IWaveOutput*> g_hWavOut{nullptr};
// Records stay for the whole process: the player may read one at any time after it saw it.
std::mutex g_recordsLock;
std::list<ModuleRecord> g_records;

// The block's playback mutex. Linked into the player, it is the process's std::mutex of that name;
// built as the Windows library, it is the handle of the system mutex the player created, because
// the player and the library then each have their own copy of the thread library.
class BlockMutex {
public:
    explicit BlockMutex(void* handle) : m_handle(handle) {}
    void lock() {
#if defined(SHOWSAVER_MODLIB_SYSTEM_MUTEX)
        if (m_handle != nullptr) {
            WaitForSingleObject(static_cast<HANDLE>(m_handle), INFINITE);
        }
#else
        (m_handle != nullptr ? *static_cast<std::mutex*>(m_handle) : m_own).lock();
#endif
    }
    void unlock() {
#if defined(SHOWSAVER_MODLIB_SYSTEM_MUTEX)
        if (m_handle != nullptr) {
            ReleaseMutex(static_cast<HANDLE>(m_handle));
        }
#else
        (m_handle != nullptr ? *static_cast<std::mutex*>(m_handle) : m_own).unlock();
#endif
    }

private:
    void* m_handle;
#if !defined(SHOWSAVER_MODLIB_SYSTEM_MUTEX)
    std::mutex m_own;
#endif
};

// Clears the playing flag however DoMMPlay returns.
struct PlayingFlag {
    ~PlayingFlag() { g_inPlay.store(0, std::memory_order_release); }
};

// The libxmp context of one playback, released however DoMMPlay returns.
class XmpPlayer {
public:
    XmpPlayer() : m_context(xmp_create_context()) {}
    ~XmpPlayer() {
        if (m_context == nullptr) {
            return;
        }
        if (m_started) {
            xmp_end_player(m_context);
        }
        if (m_loaded) {
            xmp_release_module(m_context);
        }
        xmp_free_context(m_context);
    }
    XmpPlayer(const XmpPlayer&) = delete;
    XmpPlayer& operator=(const XmpPlayer&) = delete;

    [[nodiscard]] bool Start(const char* path) {
        if (m_context == nullptr) {
            return false;
        }
        m_loaded = xmp_load_module(m_context, path) == 0;
        m_started = m_loaded &&
                    xmp_start_player(m_context, showsaver::platform::kWaveSamplesPerSecond, 0) == 0;
        return m_started;
    }
    [[nodiscard]] xmp_context Context() const { return m_context; }

private:
    xmp_context m_context;
    bool m_loaded = false;
    bool m_started = false;
};

void Store(std::atomic<int>* target, int value) {
    if (target != nullptr) {
        target->store(value, std::memory_order_release);
    }
}

[[nodiscard]] const MMPMODINFO* KeepRecord(const xmp_module_info& info) {
    std::lock_guard lock(g_recordsLock);
    ModuleRecord& record = g_records.emplace_back();
    if (info.mod != nullptr) {
        record.name.assign(info.mod->name, strnlen(info.mod->name, XMP_NAME_SIZE));
        record.typeName.assign(info.mod->type, strnlen(info.mod->type, XMP_NAME_SIZE));
    }
    record.info.name = record.name.c_str();
    record.info.typeName = record.typeName.c_str();
    return &record.info;
}

// Plays one mixing frame; false at the module's end (libxmp counts a loop back to the start).
[[nodiscard]] bool PlayFrame(xmp_context context, std::vector<std::int16_t>& buffer, int& timeMs,
                             int& bpm) {
    if (xmp_play_frame(context) != 0) {
        return false;
    }
    xmp_frame_info frame{};
    xmp_get_frame_info(context, &frame);
    if (frame.loop_count > 0 || frame.buffer == nullptr || frame.buffer_size < 0) {
        return false;
    }
    const auto* samples = static_cast<const std::int16_t*>(frame.buffer);
    buffer.assign(samples, samples + frame.buffer_size / static_cast<int>(sizeof(std::int16_t)));
    timeMs = frame.time;
    bpm = frame.bpm;
    return true;
}

} // namespace

int IsInMMPlay() {
    return g_inPlay.load(std::memory_order_acquire);
}

unsigned char GetMmpBpm() {
    return static_cast<unsigned char>(g_bpm.load(std::memory_order_acquire));
}

std::atomic<IWaveOutput*>* MMPGetModHWavOut() {
    return &g_hWavOut;
}

int DoMMPlay(_MODARGS* args) {
    if (args == nullptr) {
        return 0;
    }
    int idle = 0;
    if (!g_inPlay.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) {
        return 0;
    }
    const PlayingFlag playing;
    BlockMutex mutex(args->mutex);

    // The path is copied with a terminator of our own: the block's may lack one.
    char path[sizeof(args->path) + 1] = {};
    std::memcpy(path, args->path, sizeof(args->path));

    XmpPlayer player;
    if (!player.Start(path)) {
        const std::lock_guard lock(mutex);
        Store(args->finished, 1);
        args->loopLeft.store(1, std::memory_order_release);
        return 0;
    }
    xmp_module_info info{};
    xmp_get_module_info(player.Context(), &info);
    const int lengthMs =
        info.num_sequences > 0 && info.seq_data != nullptr ? info.seq_data[0].duration : 0;
    Store(args->lengthMs, lengthMs);
    Store(args->positionMs, 0);
    args->moduleInfo.store(KeepRecord(info), std::memory_order_release);
    if (info.mod != nullptr) {
        g_bpm.store(info.mod->bpm, std::memory_order_release);
    }
    // The player that loads the library from its file stores its device through
    // MMPGetModHWavOut before the first playback.
    IWaveOutput* const out = g_hWavOut.load(std::memory_order_acquire);

    std::vector<std::int16_t> buffer;
    for (;;) {
        bool leave = false;
        {
            // The mutex is held while a frame is made, never while the device is waited for, so
            // a stopping player always gets it within one buffer.
            const std::lock_guard lock(mutex);
            if (args->stopRequest.load(std::memory_order_acquire) != 0) {
                leave = true;
            } else {
                int skipUntilMs = -1;
                if (args->seekRequest.load(std::memory_order_acquire) != 0) {
                    skipUntilMs = args->seekTarget.load(std::memory_order_acquire);
                    // libxmp jumps to the start of the order holding the target; the frames
                    // from there up to the target are made and dropped.
                    (void)xmp_seek_time(player.Context(), skipUntilMs);
                    args->seekRequest.store(0, std::memory_order_release);
                }
                int timeMs = 0;
                int bpm = 0;
                bool made = PlayFrame(player.Context(), buffer, timeMs, bpm);
                while (made && timeMs <= skipUntilMs) {
                    made = PlayFrame(player.Context(), buffer, timeMs, bpm);
                }
                if (made) {
                    Store(args->positionMs, timeMs);
                    g_bpm.store(bpm, std::memory_order_release);
                } else {
                    Store(args->positionMs, lengthMs);
                    Store(args->finished, 1);
                    leave = true;
                }
            }
            if (leave) {
                args->loopLeft.store(1, std::memory_order_release);
            }
        }
        if (leave) {
            break;
        }
        if (out != nullptr) {
            (void)out->Write(buffer);
        }
    }
    return 1;
}
