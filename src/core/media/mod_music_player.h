#pragma once

#include "core/media/music_player.h"
#include "platform/music_library.h"
#include "platform/sound.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace showsaver {

// Module music (MOD, S3M, XM, IT) through the module-music library, which plays on a thread of its
// own. The player talks to that thread only through the argument block and the playback mutex.
class CModMusicPlayer final : public CMusicPlayer {
public:
    // How long a stop waits for the playback thread before it gives the thread up.
    static constexpr int kStopWaitMs = 5000;

    // Loads the library (once per process; a failure is told to the user once).
    explicit CModMusicPlayer(CMusicWnd* owner);
    ~CModMusicPlayer() override;

    [[nodiscard]] bool Open(const std::string& path) override;
    void Rewind() override;
    void GoToEnd() override;
    [[nodiscard]] bool Play() override;
    void Pause() override;
    void Stop() override;
    [[nodiscard]] int GetLengthSeconds() override;
    [[nodiscard]] int GetPositionSeconds() override;
    [[nodiscard]] bool IsFinished() override;
    [[nodiscard]] std::string GetFileTitle() override { return FileTitleOf(m_strPath); }
    [[nodiscard]] std::string GetTitle() override;
    [[nodiscard]] std::string GetInfo() override;
    void Seek(int seconds) override;

    [[nodiscard]] bool IsPlaying() const { return m_playing != 0; }
    [[nodiscard]] bool IsPaused() const { return m_paused != 0; }
    [[nodiscard]] bool IsStopped() const { return m_stopped != 0; }
    // A playback thread exists (it may have ended by itself).
    [[nodiscard]] bool HasThread() const { return m_thread.joinable(); }
    // The block shared with the playback thread, for looking at what the library wrote.
    [[nodiscard]] const _MODARGS& Args() const { return m_pShared->m_args; }

private:
    // What the playback thread uses. It is shared with the thread, so a thread that has to be
    // given up after the stop limit never touches freed memory.
    struct SharedBlock {
        std::atomic<int> m_lengthMs{0};
        std::atomic<int> m_positionMs{0};
        std::atomic<int> m_finished{0};
        _MODARGS m_args{};
        std::unique_ptr<platform::IPlaybackMutex> m_mutex;
    };

    // Asks the playback thread to end and waits for it (up to kStopWaitMs).
    void EndThread();
    // The device the library plays on, or null.
    [[nodiscard]] platform::IWaveControl* WaveOut() const { return m_pWaveOut; }
    // Sets the playback thread's scheduling priority through the host.
    void SetPlaybackPriority(platform::ThreadPriority priority);

    std::string m_strTitle;
    std::string m_strInfo;
    std::shared_ptr<SharedBlock> m_pShared = std::make_shared<SharedBlock>();
    int m_playing = 0;
    int m_paused = 0;
    int m_stopped = 1;
    platform::IWaveControl* m_pWaveOut = nullptr;
    platform::ThreadPriority m_threadPriority = platform::ThreadPriority::AboveNormal;
    std::thread m_thread;
    // Ready once the thread's body has returned.
    std::future<void> m_threadDone;
};

} // namespace showsaver
