#pragma once

#include "modlib.h"
#include "platform/music_library.h"
#include "platform/services.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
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

    [[nodiscard]] int IsInMMPlay() override { return 0; }
    [[nodiscard]] unsigned char GetMmpBpm() override { return m_log->bpm; }
    int DoMMPlay(_MODARGS* args) override {
        auto* mutex = static_cast<std::mutex*>(args->mutex);
        {
            const std::lock_guard guard(*mutex);
            args->lengthMs->store(m_log->lengthMs);
            args->positionMs->store(m_log->lengthMs);
            args->moduleInfo.store(&m_log->info);
            args->finished->store(1);
            args->loopLeft.store(1);
        }
        const std::lock_guard guard(m_log->lock);
        ++m_log->plays;
        m_log->changed.notify_all();
        return 1;
    }
    [[nodiscard]] platform::IWaveControl* MMPGetModHWavOut() override { return nullptr; }
    // The linked library's mutex, which is what DoMMPlay above locks.
    [[nodiscard]] std::unique_ptr<platform::IPlaybackMutex> CreatePlaybackMutex() override {
        return modlib::CreateLinkedMusicLibrary()->CreatePlaybackMutex();
    }

private:
    std::shared_ptr<ScriptedLibraryLog> m_log;
};

} // namespace showsaver::testing
