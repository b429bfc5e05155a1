#pragma once

#include "core/base/bytes.h"
#include "platform/sound.h"

#include <memory>
#include <string>
#include <string_view>

namespace showsaver {

class CMusicPlayer;
class CModMusicPlayer;
class CMediaMusicPlayer;

// The message shown once per process when the module-music library can't be loaded.
inline constexpr std::string_view kMusicLibraryErrorText =
    "Error while loading QVMMP.DLL. No MOD/S3M/XM support.";
// The music window's polling period: how soon looping module music restarts after its end.
inline constexpr std::uint32_t kMusicPollMs = 100;
// Embedded music goes to its scratch file in pieces of at most this many bytes.
inline constexpr std::size_t kMusicWritePiece = 0x7FFF;

// The owner of the music players, with the hidden window whose timer watches module music for
// its end. The object lives for the whole process; its window exists from StartMusicFile until
// StopMusic.
class CMusicWnd final : public platform::IMusicEvents {
public:
    CMusicWnd();
    ~CMusicWnd() override;
    CMusicWnd(const CMusicWnd&) = delete;
    CMusicWnd& operator=(const CMusicWnd&) = delete;

    // Creates the hidden window (and starts its timer); false when the host can't.
    [[nodiscard]] bool CreateMusicWindow();
    // Destroys the window, which stops the current player.
    void DestroyMusicWindow();
    [[nodiscard]] bool HasWindow() const { return m_hasWindow; }

    // The window's timer: restarts looping module music that has finished.
    void OnMusicTimer() override;
    // The engine stopped: rewinds and restarts looping music that stopped at its end.
    void OnMusicStopped() override;

    // Makes a player for the file's kind, opens it and plays it (StartMusicFile, step 5 on).
    [[nodiscard]] bool StartPlayer(const std::string& path, int loop);
    // Deletes both players (they are stopped first when open).
    void DeletePlayers();

    std::unique_ptr<CModMusicPlayer> m_pModPlayer;
    std::unique_ptr<CMediaMusicPlayer> m_pMediaPlayer;
    CMusicPlayer* m_pCurrent = nullptr;
    int m_loop = 1;
    int m_timerId = 0;

private:
    void OnCreate();
    void OnDestroy();

    bool m_hasWindow = false;
};

// The process's music window.
CMusicWnd& TheMusicWnd();
// The scratch file StartEmbeddedMusic wrote; empty when none.
std::string& ExtractedMusicPath();

// True while the master mute (the user's "mute sound" choice, forced in preview) keeps every
// sound of the show off.
[[nodiscard]] bool IsSoundMuted();

// Writes the document's embedded music to a new scratch file with the extension (lower case,
// without the dot) and plays it. Muted: true at once.
bool StartEmbeddedMusic(ByteView block, bool loop, std::string_view extension);
// Plays the music file, module music through the library and anything else through the host's
// engine. Muted: true at once.
bool StartMusicFile(const std::string& path, bool loop, bool deletePrevious);
// Destroys the music window (stopping the music) and deletes the extracted music file.
void StopMusic();
// Deletes the scratch file of embedded music, when there is one.
void DeleteExtractedMusic();
// Plays a whole WAV file held in memory through the host. Muted: true at once.
bool PlayMemorySound(ByteView wav);

// The module-music library, loaded at most once per process; a failure tells the user once.
[[nodiscard]] bool LoadMusicLibrary();
// Unloads the library when it is loaded. Always true.
bool FreeMusicLibrary();
// The loaded library, or null.
[[nodiscard]] std::shared_ptr<platform::IMusicLibrary> MusicLibrary();

// Puts the music back to what a new process starts with: no players, no window, no extracted
// file, the library neither loaded nor failed.
void ResetMusicState();

} // namespace showsaver
