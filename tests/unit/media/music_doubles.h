#pragma once

#include "modlib.h"
#include "platform/music_library.h"
#include "platform/services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace showsaver::testing {

// What a scripted library did and what it reports, shared with the test.
struct ScriptedLibraryLog {
    std::mutex lock;
    std::condition_variable changed;
    // Playbacks that have returned.
    int plays = 0;
    // What every playback writes before it returns at once, as a module that ended would.
    int lengthMs = 7680;
    unsigned char bpm = 125;
    MMPMODINFO info{};
    // How long a playback stays in the library (IsInMMPlay non-zero) after it has reported the
    // module's end, as a library that closes its device on the way out does.
    int leaveAfterMs = 0;

    void WaitForPlays(int count) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return plays >= count; });
    }
};

// A module-music library whose playback ends at once with the module played to its end.
class ScriptedMusicLibrary final : public platform::IMusicLibrary {
public:
    explicit ScriptedMusicLibrary(std::shared_ptr<ScriptedLibraryLog> log)
        : m_log(std::move(log)) {}

    [[nodiscard]] int IsInMMPlay() override { return m_busy.load(); }
    [[nodiscard]] unsigned char GetMmpBpm() override { return m_log->bpm; }
    int DoMMPlay(_MODARGS* args) override {
        m_busy.store(1);
        auto* mutex = static_cast<std::mutex*>(args->mutex);
        {
            const std::lock_guard guard(*mutex);
            args->lengthMs->store(m_log->lengthMs);
            args->positionMs->store(m_log->lengthMs);
            args->moduleInfo.store(&m_log->info);
            args->finished->store(1);
            args->loopLeft.store(1);
        }
        int leaveAfterMs = 0;
        {
            const std::lock_guard guard(m_log->lock);
            ++m_log->plays;
            leaveAfterMs = m_log->leaveAfterMs;
            m_log->changed.notify_all();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(leaveAfterMs));
        m_busy.store(0);
        return 1;
    }
    [[nodiscard]] platform::IWaveControl* MMPGetModHWavOut() override { return nullptr; }
    // The linked library's mutex, which is what DoMMPlay above locks.
    [[nodiscard]] std::unique_ptr<platform::IPlaybackMutex> CreatePlaybackMutex() override {
        return modlib::CreateLinkedMusicLibrary()->CreatePlaybackMutex();
    }

private:
    std::shared_ptr<ScriptedLibraryLog> m_log;
    std::atomic<int> m_busy{0};
};

} // namespace showsaver::testing
