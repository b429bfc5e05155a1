/*
 * Plays non-module music through the host's music engine. Open creates the engine and caches the
 * length in seconds and milliseconds. Transport calls reach the engine only when one exists. Seek
 * clamps to the cached length and pauses at the end. Each skip moves a tenth of the cached length
 * from the engine's live position.
 */
#include "core/media/media_music_player.h"

#include "platform/services.h"

#include <algorithm>

namespace showsaver {

bool CMediaMusicPlayer::Open(const std::string& path) {
    m_strPath = path;
    // Set before the engine exists, so it stays set even when Open fails.
    m_bOpen = 1;
    platform::ISound* sound = platform::Host().sound;
    m_pEngine = sound != nullptr ? sound->CreateMusicEngine() : nullptr;
    // Without an engine nothing could ever play or report the music, so the player is not
    // kept.
    if (m_pEngine == nullptr) {
        return false;
    }
    m_pEngine->SetEndless(m_loop != 0);
    if (!m_pEngine->Open(path)) {
        return false;
    }
    const double duration = m_pEngine->DurationSeconds();
    m_lengthSec = static_cast<int>(duration);
    // Both truncate: a duration of 12.7 s caches 12 s and 12700 ms.
    m_lengthMs = static_cast<int>(duration * 1000);
    return true;
}

bool CMediaMusicPlayer::Play() {
    if (m_pEngine != nullptr) {
        m_pEngine->Start();
    }
    return true;
}

void CMediaMusicPlayer::Pause() {
    if (m_pEngine != nullptr) {
        m_pEngine->Pause();
    }
}

void CMediaMusicPlayer::Stop() {
    if (m_pEngine != nullptr) {
        m_pEngine->Stop();
    }
    Seek(0);
}

void CMediaMusicPlayer::Seek(int seconds) {
    m_positionSec = seconds;
    const long long wanted = static_cast<long long>(seconds) * 1000;
    // With a length of 12700 ms, Seek(20) wants 20000 and gets 12700, and Seek(-3) gets 0.
    // m_positionSec keeps the unclamped value.
    m_positionMs = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(m_lengthMs, 0)));
    if (m_pEngine != nullptr) {
        m_pEngine->SetPositionSeconds(m_positionMs * 0.001);
    }
    // A cached length of 0 makes every seek pause.
    if (m_positionMs >= m_lengthMs) {
        Pause();
    }
}

void CMediaMusicPlayer::SkipForward() {
    m_positionMs = GetPositionMs();
    m_positionSec = m_positionMs / 1000;
    // With a 125 s length at 61.4 s, the position truncates to 61 and the seek goes to 61 + 12 =
    // 73.
    Seek(m_positionSec + m_lengthSec / 10);
}

void CMediaMusicPlayer::SkipBack() {
    m_positionMs = GetPositionMs();
    m_positionSec = m_positionMs / 1000;
    Seek(m_positionSec - m_lengthSec / 10);
}

int CMediaMusicPlayer::GetLengthSeconds() {
    const double duration = m_pEngine != nullptr ? m_pEngine->DurationSeconds() : 0.0;
    // Never below 1, even without an engine or for a track shorter than a second.
    return duration > 1 ? static_cast<int>(duration) : 1;
}

int CMediaMusicPlayer::GetPositionSeconds() {
    return m_pEngine != nullptr ? static_cast<int>(m_pEngine->PositionSeconds()) : 0;
}

int CMediaMusicPlayer::GetLengthMs() {
    return m_pEngine != nullptr ? static_cast<int>(m_pEngine->DurationSeconds() * 1000) : 0;
}

int CMediaMusicPlayer::GetPositionMs() {
    return m_pEngine != nullptr ? static_cast<int>(m_pEngine->PositionSeconds() * 1000) : 0;
}

bool CMediaMusicPlayer::IsFinished() {
    m_positionMs = GetPositionMs();
    m_positionSec = m_positionMs / 1000;
    // The cached length comes from Open, so a length of 0 reports the music finished at once.
    return m_positionMs >= m_lengthMs;
}

std::string CMediaMusicPlayer::GetTitle() {
    std::string title = m_pEngine != nullptr ? m_pEngine->Title() : std::string();
    // An empty engine title falls back to the file name without its extension.
    return title.empty() ? FileTitleWithoutExtension(m_strPath) : title;
}

std::string CMediaMusicPlayer::GetInfo() {
    return m_pEngine != nullptr ? m_pEngine->Info() : std::string();
}

void CMediaMusicPlayer::SetLoop(int flag) {
    m_loop = flag;
    if (m_pEngine != nullptr) {
        m_pEngine->SetEndless(flag != 0);
    }
}

void CMediaMusicPlayer::RestartFromBeginning() {
    if (m_pEngine != nullptr) {
        m_pEngine->SetPositionSeconds(0.0);
        m_pEngine->Start();
    }
}

} // namespace showsaver
