#pragma once

#include "core/media/music_player.h"
#include "platform/sound.h"

#include <memory>
#include <string>

namespace showsaver {

// Every kind of music that is not module music, through the host's control-based engine, a
// hidden child of the music window.
class CMediaMusicPlayer final : public CMusicPlayer {
public:
    explicit CMediaMusicPlayer(CMusicWnd* owner) : CMusicPlayer(owner) {}

    // Creates the engine, sets it to play once or endlessly by m_loop and opens the file; false
    // when there is no engine or it can't play the file.
    [[nodiscard]] bool Open(const std::string& path) override;
    void Rewind() override { Seek(0); }
    void GoToEnd() override { Seek(m_lengthSec); }
    void SkipForward() override;
    void SkipBack() override;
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
    void SetLoop(int flag) override;
    [[nodiscard]] virtual int GetLengthMs();
    [[nodiscard]] virtual int GetPositionMs();

    [[nodiscard]] int LengthMs() const { return m_lengthMs; }
    // Starts the engine again from the beginning (the end of looping music).
    void RestartFromBeginning();

private:
    int m_lengthSec = 0;
    int m_positionSec = 0;
    int m_lengthMs = 0;
    int m_positionMs = 0;
    std::unique_ptr<platform::IMusicEngine> m_pEngine;
};

} // namespace showsaver
