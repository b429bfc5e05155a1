#include "module_playback.h"

#include "platform/wave_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.h>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace showsaver::modlib {

namespace {

// The module record the player reads, with the texts it points to.
struct ModuleRecord {
    MMPMODINFO info{};
    std::string name;
    std::string typeName;
};

std::atomic<int> g_inPlay{0};
std::atomic<int> g_bpm{0};
// Records stay for the whole process: the player may read one at any time after it saw it.
std::mutex g_recordsLock;
std::list<ModuleRecord> g_records;

// Clears the playing flag however the playback ends.
struct PlayingFlag {
    PlayingFlag() = default;
    PlayingFlag(const PlayingFlag&) = delete;
    PlayingFlag& operator=(const PlayingFlag&) = delete;
    ~PlayingFlag() { g_inPlay.store(0, std::memory_order_release); }
};

struct ModuleDeleter {
    void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};
using ModulePtr = std::unique_ptr<openmpt_module, ModuleDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or nothing when it can't be read.
[[nodiscard]] std::vector<std::uint8_t> ReadWholeFile(const char* path) {
    std::vector<std::uint8_t> bytes;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (file == nullptr) {
        return bytes;
    }
    std::uint8_t piece[65536];
    for (;;) {
        const std::size_t got = std::fread(piece, 1, sizeof(piece), file.get());
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < sizeof(piece)) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        bytes.clear();
    }
    return bytes;
}

[[nodiscard]] ModulePtr LoadModule(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    int error = 0;
    // The library's messages would go to the standard error stream, which nobody reads here.
    return ModulePtr(openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, nullptr));
}

// A metadata text of the module; empty when it has none.
[[nodiscard]] std::string Metadata(openmpt_module* module, const char* key) {
    const char* text = openmpt_module_get_metadata(module, key);
    if (text == nullptr) {
        return {};
    }
    std::string value = text;
    openmpt_free_string(text);
    return value;
}

// The record of a module with these texts. Records are never changed once made, so a module
// played again (looping music restarts it at each end) shares its first record, and the
// records grow only with the number of different modules a process plays.
[[nodiscard]] const MMPMODINFO* KeepRecord(openmpt_module* module) {
    std::string name = Metadata(module, "title");
    std::string typeName = Metadata(module, "type_long");
    const std::lock_guard lock(g_recordsLock);
    for (const ModuleRecord& kept : g_records) {
        if (kept.name == name && kept.typeName == typeName) {
            return &kept.info;
        }
    }
    ModuleRecord& record = g_records.emplace_back();
    record.name = std::move(name);
    record.typeName = std::move(typeName);
    record.info.name = record.name.c_str();
    record.info.typeName = record.typeName.c_str();
    return &record.info;
}

[[nodiscard]] int Milliseconds(double seconds) {
    if (!(seconds > 0.0)) {
        return 0;
    }
    // Far beyond any real module; it keeps the conversion inside an int.
    constexpr double kLongestSeconds = 1.0e6;
    return static_cast<int>(std::lround(std::min(seconds, kLongestSeconds) * 1000.0));
}

void Store(std::atomic<int>* target, int value) {
    if (target != nullptr) {
        target->store(value, std::memory_order_release);
    }
}

[[nodiscard]] int TempoOf(openmpt_module* module) {
    return std::clamp(static_cast<int>(openmpt_module_get_current_tempo(module)), 0, 255);
}

} // namespace

int IsPlaying() {
    return g_inPlay.load(std::memory_order_acquire);
}

unsigned char CurrentBpm() {
    return static_cast<unsigned char>(g_bpm.load(std::memory_order_acquire));
}

int PlayModule(_MODARGS* args, IBlockMutex& mutex, IBufferSink& sink) {
    if (args == nullptr) {
        return 0;
    }
    // The path is copied with a terminator of our own: the block's may lack one.
    char path[sizeof(args->path) + 1] = {};
    std::memcpy(path, args->path, sizeof(args->path));
    return PlayModuleData(ReadWholeFile(path), args, mutex, sink);
}

int PlayModuleData(std::span<const std::uint8_t> file, _MODARGS* args, IBlockMutex& mutex,
                   IBufferSink& sink) {
    if (args == nullptr) {
        return 0;
    }
    int idle = 0;
    if (!g_inPlay.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) {
        return 0;
    }
    const PlayingFlag playing;

    const ModulePtr module = LoadModule(file);
    if (module == nullptr) {
        // Nothing was played, so nothing has ended: the finished flag stays clear and the music
        // is silent rather than over (a looping player would otherwise try again and again).
        const std::lock_guard lock(mutex);
        args->loopLeft.store(1, std::memory_order_release);
        return 0;
    }
    // Played once; the player restarts looping music itself. Without dithering the same module
    // always gives the same samples.
    (void)openmpt_module_set_repeat_count(module.get(), 0);
    (void)openmpt_module_ctl_set_integer(module.get(), "dither", 0);
    const double durationSeconds = openmpt_module_get_duration_seconds(module.get());
    const int lengthMs = Milliseconds(durationSeconds);
    Store(args->lengthMs, lengthMs);
    Store(args->positionMs, 0);
    args->moduleInfo.store(KeepRecord(module.get()), std::memory_order_release);
    g_bpm.store(TempoOf(module.get()), std::memory_order_release);

    std::vector<std::int16_t> buffer(kFramesPerBuffer * platform::kWaveChannels);
    for (;;) {
        bool leave = false;
        std::size_t frames = 0;
        {
            const std::lock_guard lock(mutex);
            if (args->stopRequest.load(std::memory_order_acquire) != 0) {
                leave = true;
            } else {
                if (args->seekRequest.load(std::memory_order_acquire) != 0) {
                    const int target = args->seekTarget.load(std::memory_order_acquire);
                    (void)openmpt_module_set_position_seconds(module.get(), target / 1000.0);
                    args->seekRequest.store(0, std::memory_order_release);
                }
                // The library would render the last notes' decay past the module's length;
                // the music ends at its length, so that a looping module starts again in time.
                const double leftSeconds =
                    durationSeconds - openmpt_module_get_position_seconds(module.get());
                const long long left = std::llround(leftSeconds * platform::kWaveSamplesPerSecond);
                const std::size_t wanted = static_cast<std::size_t>(
                    std::clamp<long long>(left, 0, static_cast<long long>(kFramesPerBuffer)));
                frames = wanted == 0 ? 0
                                     : openmpt_module_read_interleaved_stereo(
                                           module.get(), platform::kWaveSamplesPerSecond, wanted,
                                           buffer.data());
                if (frames > 0) {
                    Store(args->positionMs,
                          Milliseconds(openmpt_module_get_position_seconds(module.get())));
                    g_bpm.store(TempoOf(module.get()), std::memory_order_release);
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
        sink.Write(std::span<const std::int16_t>(buffer.data(), frames * platform::kWaveChannels));
    }
    return 1;
}

} // namespace showsaver::modlib
