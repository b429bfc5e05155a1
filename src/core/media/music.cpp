/*
 * Runs the show's music through one process-wide music window. StartEmbeddedMusic writes the
 * document's block to a scratch file, records its path and hands it to StartMusicFile.
 * StartMusicFile stops earlier music, creates the window and lets StartPlayer pick the module
 * player or the engine player by file kind. StopMusic destroys the window, which stops the current
 * player, then deletes the scratch file. While sound is muted, the music entry points do nothing.
 * The window, the scratch path and the library state are function-local statics shared by all of
 * these.
 */
#include "core/media/music.h"

#include "core/media/file_kind.h"
#include "core/media/media_music_player.h"
#include "core/media/mod_music_player.h"
#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <algorithm>

namespace showsaver {

namespace {

// Guards LoadMusicLibrary: a failure is final for the process.
struct MusicLibraryState {
    // Once set, LoadMusicLibrary answers false at once, with no second attempt and no second
    // message; only ResetMusicState clears it.
    bool loadFailed = false;
    bool loaded = false;
    // MusicLibrary hands out copies of this pointer, so whoever holds one keeps the library alive
    // after FreeMusicLibrary drops this one.
    std::shared_ptr<platform::IMusicLibrary> library;
};

MusicLibraryState& TheMusicLibraryState() {
    static MusicLibraryState state;
    return state;
}

[[nodiscard]] bool IsModuleMusic(const std::string& path) {
    return IsModuleKind(GetFileKind(path));
}

} // namespace

std::string FileTitleOf(const std::string& path) {
    // Both separators count, so "a\\b/c.mod" gives "c.mod"; a path without either comes back
    // whole.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileTitleWithoutExtension(const std::string& path) {
    std::string title = FileTitleOf(path);
    // The dot is searched in the name only, so a dotted directory is ignored: "song.v2.mod" gives
    // "song.v2", "README" stays as it is and ".mod" gives "".
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos) {
        title.erase(dot);
    }
    return title;
}

CMusicWnd::CMusicWnd() {
    // The process-wide objects the destructor uses are made first, so they are destroyed after
    // the music window at process exit.
    (void)TheMusicLibraryState();
    (void)ExtractedMusicPath();
    (void)ThePreferences();
    (void)TheScratchState();
    (void)platform::Host();
}

CMusicWnd::~CMusicWnd() {
    // The players go first and m_pCurrent is cleared, so the OnDestroy that DestroyMusicWindow
    // runs finds no current player to stop.
    DeletePlayers();
    DeleteExtractedMusic();
    if (m_hasWindow) {
        DestroyMusicWindow();
    }
}

CMusicWnd& TheMusicWnd() {
    static CMusicWnd window;
    return window;
}

std::string& ExtractedMusicPath() {
    static std::string path;
    return path;
}

bool IsSoundMuted() {
    return ThePreferences().muteSound;
}

bool CMusicWnd::CreateMusicWindow() {
    if (m_hasWindow) {
        return true;
    }
    platform::ISound* sound = platform::Host().sound;
    if (sound == nullptr || !sound->CreateMusicWindow(*this)) {
        return false;
    }
    // The flag is set only after the host made the window, and the timer is started only after
    // that.
    m_hasWindow = true;
    OnCreate();
    return true;
}

void CMusicWnd::DestroyMusicWindow() {
    if (!m_hasWindow) {
        return;
    }
    // This runs while the window still exists, so the timer is killed and the current player
    // stopped before the host destroys it.
    OnDestroy();
    m_hasWindow = false;
    if (platform::ISound* sound = platform::Host().sound) {
        sound->DestroyMusicWindow();
    }
}

void CMusicWnd::OnCreate() {
    platform::ISound* sound = platform::Host().sound;
    if (sound != nullptr && sound->StartMusicTimer(kMusicPollMs)) {
        // The 1 only records that the timer runs, so OnDestroy kills it only then.
        m_timerId = 1;
    }
}

void CMusicWnd::OnDestroy() {
    if (m_timerId != 0) {
        if (platform::ISound* sound = platform::Host().sound) {
            sound->KillMusicTimer();
        }
        m_timerId = 0;
    }
    if (m_pCurrent != nullptr) {
        m_pCurrent->Stop();
    }
}

void CMusicWnd::OnMusicTimer() {
    // Only the module player that is the current one is restarted: a stopped module player
    // left from earlier music must not come back because other music has ended.
    if (m_pCurrent != nullptr && m_pModPlayer != nullptr && m_pCurrent == m_pModPlayer.get() &&
        m_loop != 0 && m_pCurrent->IsFinished()) {
        // Stop ends the playback thread and resets the position to 0, so Play starts a new thread
        // from the start.
        m_pModPlayer->Stop();
        (void)m_pModPlayer->Play();
    }
}

void CMusicWnd::OnMusicStopped() {
    if (m_pMediaPlayer != nullptr && m_loop != 0 &&
        m_pMediaPlayer->GetPositionMs() >= m_pMediaPlayer->LengthMs()) {
        m_pMediaPlayer->RestartFromBeginning();
    }
}

bool CMusicWnd::StartPlayer(const std::string& path, int loop) {
    // The player about to be replaced must not stay current once it is gone.
    m_pCurrent = nullptr;
    CMusicPlayer* player = nullptr;
    // Only the player of this kind is replaced; a player of the other kind from earlier music
    // stays until DeletePlayers.
    if (IsModuleMusic(path)) {
        m_pModPlayer = std::make_unique<CModMusicPlayer>(this);
        player = m_pModPlayer.get();
    } else {
        m_pMediaPlayer = std::make_unique<CMediaMusicPlayer>(this);
        player = m_pMediaPlayer.get();
    }
    player->SetInitialLoop(loop);
    if (!player->Open(path)) {
        // The new player is dropped and m_pCurrent stays null, so the timer and stop handler leave
        // it alone.
        if (player == m_pModPlayer.get()) {
            m_pModPlayer.reset();
        } else {
            m_pMediaPlayer.reset();
        }
        return false;
    }
    m_pCurrent = player;
    (void)m_pCurrent->Play();
    return true;
}

void CMusicWnd::DeletePlayers() {
    m_pCurrent = nullptr;
    m_pModPlayer.reset();
    m_pMediaPlayer.reset();
}

bool StartEmbeddedMusic(ByteView block, bool loop, std::string_view extension) {
    if (IsSoundMuted()) {
        // Muted counts as success, and earlier music is not stopped.
        return true;
    }
    StopMusic();
    if (block.data() == nullptr) {
        return false;
    }
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr) {
        return false;
    }
    // The extension comes from the document, so it is reduced to a harmless one first.
    const std::string name = MakeScratchName(SafeExtension(extension));
    if (name.empty()) {
        return false;
    }
    {
        // The file's scope ends before the music starts, so the writable is released before the
        // file is played.
        std::unique_ptr<platform::IWritableFile> file = files->CreateNewFile(name);
        if (file == nullptr) {
            return false;
        }
        // A 70000-byte block is written as 32767, 32767 and 4466 bytes; an empty block writes
        // nothing and leaves an empty file.
        for (std::size_t done = 0; done < block.size(); done += kMusicWritePiece) {
            const std::size_t piece = std::min(kMusicWritePiece, block.size() - done);
            // A failed write leaves the partly written file where it is.
            if (!file->Write(block.subspan(done, piece))) {
                return false;
            }
        }
    }
    // StopMusic deletes the old file only when a window existed, so one left behind goes here,
    // before the new name is recorded.
    DeleteExtractedMusic();
    ExtractedMusicPath() = name;
    // False, as the path just recorded is the file to play.
    return StartMusicFile(ExtractedMusicPath(), loop, false);
}

bool StartMusicFile(const std::string& path, bool loop, bool deletePrevious) {
    if (IsSoundMuted()) {
        return true;
    }
    StopMusic();
    if (deletePrevious) {
        DeleteExtractedMusic();
    }
    CMusicWnd& window = TheMusicWnd();
    if (!window.CreateMusicWindow()) {
        return false;
    }
    // Stored as 0 or 1; the timer and the stop handler read it.
    window.m_loop = loop ? 1 : 0;
    return window.StartPlayer(path, window.m_loop);
}

void StopMusic() {
    // Without a window nothing happens, and the extracted file is kept.
    if (IsSoundMuted() || !TheMusicWnd().HasWindow()) {
        return;
    }
    TheMusicWnd().DestroyMusicWindow();
    DeleteExtractedMusic();
}

void DeleteExtractedMusic() {
    if (IsSoundMuted()) {
        // While muted the file stays and its path is kept.
        return;
    }
    std::string& path = ExtractedMusicPath();
    if (!path.empty()) {
        DeleteFileIfPresent(path);
        path.clear();
    }
}

bool PlayMemorySound(ByteView wav) {
    if (IsSoundMuted()) {
        return true;
    }
    platform::ISound* sound = platform::Host().sound;
    if (sound == nullptr || wav.data() == nullptr) {
        return false;
    }
    return sound->PlayMemorySound(wav);
}

bool LoadMusicLibrary() {
    MusicLibraryState& state = TheMusicLibraryState();
    if (state.loadFailed) {
        return false;
    }
    if (state.loaded) {
        return true;
    }
    platform::ISound* sound = platform::Host().sound;
    std::unique_ptr<platform::IMusicLibrary> library =
        sound != nullptr ? sound->LoadMusicLibrary(ThePackageHeader().musicLibraryPath) : nullptr;
    if (library == nullptr) {
        state.loadFailed = true;
        if (platform::IShell* shell = platform::Host().shell) {
            shell->MessageBox(kMusicLibraryErrorText, platform::MessageIcon::Error);
        }
        return false;
    }
    state.library = std::move(library);
    state.loaded = true;
    // The library's file is deleted at shutdown; it is unloaded first.
    TheScratchState().unloadMusicLibrary = [] { (void)FreeMusicLibrary(); };
    return true;
}

bool FreeMusicLibrary() {
    MusicLibraryState& state = TheMusicLibraryState();
    if (state.loaded) {
        state.loaded = false;
        // Holders of copies from MusicLibrary keep the library until they let go.
        state.library.reset();
    }
    return true;
}

std::shared_ptr<platform::IMusicLibrary> MusicLibrary() {
    const MusicLibraryState& state = TheMusicLibraryState();
    return state.loaded ? state.library : nullptr;
}

void ResetMusicState() {
    CMusicWnd& window = TheMusicWnd();
    if (window.HasWindow()) {
        window.DestroyMusicWindow();
    }
    window.DeletePlayers();
    window.m_loop = 1;
    std::string& path = ExtractedMusicPath();
    if (!path.empty()) {
        DeleteFileIfPresent(path);
        path.clear();
    }
    // With both flags cleared, the next LoadMusicLibrary tries again and can show its message
    // again.
    TheMusicLibraryState() = MusicLibraryState{};
}

} // namespace showsaver
