#include "core/media/mod_music_player.h"

#include "core/media/music.h"
#include "platform/services.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace showsaver {

namespace {

[[nodiscard]] constexpr char ToUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

CModMusicPlayer::CModMusicPlayer(CMusicWnd* owner) : CMusicPlayer(owner) {
    (void)LoadMusicLibrary();
}

CModMusicPlayer::~CModMusicPlayer() {
    if (m_bOpen != 0) {
        Stop();
    }
    // A thread still here was never stopped (the library went away first); it is given up like
    // one that outlived the stop limit.
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

void CModMusicPlayer::SetPlaybackPriority(platform::ThreadPriority priority) {
    if (platform::ISound* sound = platform::Host().sound; sound != nullptr && m_thread.joinable()) {
        sound->SetThreadPriority(m_thread.native_handle(), priority);
    }
}

bool CModMusicPlayer::Open(const std::string& path) {
    m_strPath = path;
    m_pShared->m_lengthMs.store(0);
    m_pShared->m_positionMs.store(0);
    m_playing = 0;
    m_paused = 0;
    m_stopped = 1;
    m_bOpen = 1;
    return true;
}

bool CModMusicPlayer::Play() {
    const std::shared_ptr<platform::IMusicLibrary> library = MusicLibrary();
    if (library == nullptr) {
        return false;
    }
    if (m_paused != 0 && m_thread.joinable()) {
        // The paused device holds the playback loop at its next buffer; restarting the device
        // lets it go on. (The thread itself is never suspended: a portable thread has no such
        // operation, and the held device achieves the same.)
        if (platform::IWaveControl* out = WaveOut()) {
            out->Restart();
        }
    } else {
        // A module that ended by itself left its thread finished but not yet joined (the player
        // stays in the playing state); it is ended properly before a new one is made, and before
        // the library is asked whether it is busy, as that thread may still be leaving it.
        if (m_thread.joinable()) {
            EndThread();
        }
        if (library->IsInMMPlay() != 0) {
            return false;
        }
        platform::ISound* sound = platform::Host().sound;
        if (sound == nullptr || !sound->ProbeWaveOutput()) {
            return false;
        }
        // The path must fit the block with its terminating NUL; a longer one would be cut to the
        // name of some other file, so it is refused instead.
        if (m_strPath.size() >= sizeof(_MODARGS::path)) {
            return false;
        }
        std::unique_ptr<platform::IPlaybackMutex> mutex = library->CreatePlaybackMutex();
        if (mutex == nullptr) {
            return false;
        }
        // A block that a given-up thread may still use is left to it; this playback gets a new
        // one that keeps the length already known.
        if (m_pShared.use_count() > 1) {
            auto fresh = std::make_shared<SharedBlock>();
            fresh->m_lengthMs.store(m_pShared->m_lengthMs.load());
            fresh->m_positionMs.store(m_pShared->m_positionMs.load());
            m_pShared = std::move(fresh);
        }
        SharedBlock& shared = *m_pShared;
        shared.m_finished.store(0);
        _MODARGS& args = shared.m_args;
        args.finished = &shared.m_finished;
        args.positionMs = &shared.m_positionMs;
        args.lengthMs = &shared.m_lengthMs;
        args.notifyWindow = m_pOwner;
        shared.m_mutex = std::move(mutex);
        args.mutex = shared.m_mutex->Handle();
        args.stopRequest.store(0);
        args.loopLeft.store(0);
        args.reserved = 0;
        args.seekRequest.store(0);
        args.seekTarget.store(0);
        std::memset(args.path, 0, sizeof(args.path));
        std::memcpy(args.path, m_strPath.data(), m_strPath.size());
        m_pWaveOut = library->MMPGetModHWavOut();

        std::promise<void> done;
        m_threadDone = done.get_future();
        // The thread keeps the block and the library alive for as long as it runs. The block is
        // complete before the thread starts, which publishes it to the thread.
        m_thread = std::thread([keep = m_pShared, library, done = std::move(done)]() mutable {
            (void)library->DoMMPlay(&keep->m_args);
            done.set_value();
        });
        SetPlaybackPriority(m_threadPriority);
    }
    m_paused = 0;
    m_stopped = 0;
    m_playing = 1;
    return true;
}

void CModMusicPlayer::Pause() {
    if (MusicLibrary() == nullptr || m_bOpen == 0 || m_playing == 0) {
        return;
    }
    // Pausing the device holds the playback thread at its next buffer (see Play).
    if (platform::IWaveControl* out = WaveOut()) {
        out->Pause();
    }
    m_playing = 0;
    m_stopped = 0;
    m_paused = 1;
}

void CModMusicPlayer::Stop() {
    if (MusicLibrary() == nullptr || m_bOpen == 0 || m_stopped != 0) {
        return;
    }
    EndThread();
    m_paused = 0;
    m_playing = 0;
    m_stopped = 1;
    m_pShared->m_finished.store(0);
    m_pShared->m_positionMs.store(0);
}

void CModMusicPlayer::EndThread() {
    if (MusicLibrary() == nullptr || m_bOpen == 0) {
        return;
    }
    SharedBlock& shared = *m_pShared;
    _MODARGS& args = shared.m_args;
    if (m_thread.joinable()) {
        // The stopping thread waits for the playback thread, which must get the processor.
        SetPlaybackPriority(platform::ThreadPriority::Highest);
        platform::IWaveControl* out = WaveOut();
        if (m_paused != 0) {
            // A paused thread waits on the device and would never see the stop request.
            m_paused = 0;
            if (out != nullptr) {
                out->Reset();
                out->Restart();
            }
        }
        args.stopRequest.store(1, std::memory_order_release);
        shared.m_mutex->Lock();
        if (args.loopLeft.load(std::memory_order_acquire) != 0) {
            shared.m_mutex->Unlock();
            // Past its loop the thread only tidies up, so it is waited for: the next playback
            // must not find the library still busy.
            m_thread.join();
        } else {
            args.stopRequest.store(1, std::memory_order_release);
            shared.m_mutex->Unlock();
            if (m_threadDone.wait_for(std::chrono::milliseconds(kStopWaitMs)) ==
                std::future_status::ready) {
                m_thread.join();
            } else {
                // A thread can't be ended from outside safely: it is left to finish on its own
                // with the block it shares, and the device is reset so it is not kept waiting.
                m_thread.detach();
                if (out != nullptr) {
                    out->Reset();
                }
            }
        }
    }
    m_threadDone = {};
    // The mutex goes with the block once no thread uses it any more.
    if (m_pShared.use_count() == 1) {
        shared.m_mutex.reset();
        args.mutex = nullptr;
    }
}

bool CModMusicPlayer::IsFinished() {
    const int length = m_pShared->m_lengthMs.load(std::memory_order_acquire);
    // The library reports a module's length as soon as it has loaded it, so music without a
    // length was never played: a module that can't be loaded stays silent. It is not
    // "finished", or looping would load and fail again on every poll for the rest of the show.
    if (length == 0) {
        return false;
    }
    if (length != 0 && m_pShared->m_positionMs.load(std::memory_order_acquire) >= length) {
        return true;
    }
    return m_pShared->m_finished.load(std::memory_order_acquire) != 0;
}

int CModMusicPlayer::GetLengthSeconds() {
    const int length = m_pShared->m_lengthMs.load(std::memory_order_acquire);
    return length == 0 ? -1 : (length + 500) / 1000;
}

int CModMusicPlayer::GetPositionSeconds() {
    return (m_pShared->m_positionMs.load(std::memory_order_acquire) + 500) / 1000;
}

void CModMusicPlayer::Seek(int seconds) {
    if (MusicLibrary() == nullptr) {
        return;
    }
    const int length = m_pShared->m_lengthMs.load(std::memory_order_acquire);
    const long long wanted = static_cast<long long>(seconds) * 1000;
    const int position = static_cast<int>(std::clamp<long long>(wanted, 0, length));
    m_pShared->m_positionMs.store(position, std::memory_order_release);
    if (m_bOpen != 0) {
        _MODARGS& args = m_pShared->m_args;
        args.seekTarget.store(position, std::memory_order_release);
        if (args.seekRequest.load(std::memory_order_acquire) == 0) {
            args.seekRequest.store(1, std::memory_order_release);
        }
    }
}

void CModMusicPlayer::Rewind() {
    if (m_bOpen != 0) {
        Seek(0);
    } else {
        m_pShared->m_positionMs.store(0);
    }
}

void CModMusicPlayer::GoToEnd() {
    const int length = m_pShared->m_lengthMs.load(std::memory_order_acquire);
    if (m_bOpen != 0) {
        Seek(length / 1000);
    } else {
        m_pShared->m_positionMs.store(length);
    }
}

std::string CModMusicPlayer::GetTitle() {
    if (MusicLibrary() == nullptr) {
        return {};
    }
    if (!m_strTitle.empty()) {
        return m_strTitle;
    }
    const MMPMODINFO* info = m_pShared->m_args.moduleInfo.load(std::memory_order_acquire);
    if (m_pShared->m_lengthMs.load(std::memory_order_acquire) == 0 || info == nullptr) {
        return {};
    }
    std::string title = info->name != nullptr ? info->name : "";
    if (title.empty()) {
        title = FileTitleWithoutExtension(m_strPath);
        if (!title.empty()) {
            title[0] = ToUpperAscii(title[0]);
        }
    }
    m_strTitle = title;
    return m_strTitle;
}

std::string CModMusicPlayer::GetInfo() {
    const std::shared_ptr<platform::IMusicLibrary> library = MusicLibrary();
    if (library == nullptr) {
        return {};
    }
    const MMPMODINFO* info = m_pShared->m_args.moduleInfo.load(std::memory_order_acquire);
    if (info != nullptr) {
        const std::string typeName = info->typeName != nullptr ? info->typeName : "";
        m_strInfo = typeName + " - " + std::to_string(library->GetMmpBpm()) + " Bpm";
    }
    return m_strInfo;
}

} // namespace showsaver
