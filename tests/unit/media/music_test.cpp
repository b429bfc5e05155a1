#include "core/media/media_music_player.h"
#include "core/media/mod_music_player.h"
#include "core/media/music.h"
#include "core/saver/preferences.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "music_doubles.h"
#include "support/forwarding_file_system.h"
#include "support/module_fixtures.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace showsaver {
namespace {

// Files as the host writes them, with the size of every piece written and an optional failure
// from a given piece on.
class PieceRecordingFileSystem final : public testing::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    std::vector<std::size_t> pieces;
    // The number of the first piece that fails (from 1); 0 never fails.
    std::size_t failAtPiece = 0;

    [[nodiscard]] std::unique_ptr<platform::IWritableFile>
    CreateNewFile(const std::string& path) override {
        std::unique_ptr<platform::IWritableFile> file = m_real.CreateNewFile(path);
        return file != nullptr ? std::make_unique<File>(*this, std::move(file)) : nullptr;
    }

private:
    class File final : public platform::IWritableFile {
    public:
        File(PieceRecordingFileSystem& owner, std::unique_ptr<platform::IWritableFile> real)
            : m_owner(owner), m_real(std::move(real)) {}
        [[nodiscard]] bool Write(ByteView bytes) override {
            m_owner.pieces.push_back(bytes.size());
            if (m_owner.failAtPiece != 0 && m_owner.pieces.size() >= m_owner.failAtPiece) {
                return false;
            }
            return m_real->Write(bytes);
        }

    private:
        PieceRecordingFileSystem& m_owner;
        std::unique_ptr<platform::IWritableFile> m_real;
    };
};

[[nodiscard]] std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class MusicTest : public ::testing::Test {
protected:
    MusicTest() {
        ResetMusicState();
        ThePreferences() = Preferences{};
        TheScratchState().scratchFolder = m_folder.Slash();
    }
    ~MusicTest() override {
        ResetMusicState();
        ThePreferences() = Preferences{};
        TheScratchState() = ScratchState{};
    }

    // Module music plays through a library whose every playback ends at once.
    void UseScriptedLibrary() {
        m_host.musicLibraryFactory = [log = m_library] {
            return std::make_unique<testing::ScriptedMusicLibrary>(log);
        };
    }
    [[nodiscard]] long Count(const std::string& call) const {
        return std::count(m_host.musicCalls.begin(), m_host.musicCalls.end(), call);
    }
    [[nodiscard]] bool FolderIsEmpty() const { return std::filesystem::is_empty(m_folder.Path()); }

    headless::HeadlessHost m_host;
    testing::TempFolder m_folder;
    std::shared_ptr<testing::ScriptedLibraryLog> m_library =
        std::make_shared<testing::ScriptedLibraryLog>();
};

TEST_F(MusicTest, MutedSoundMakesEveryCallSucceedWithoutAnySoundWindowOrFile) {
    ThePreferences().muteSound = true;
    const Bytes block(1000, 7);
    EXPECT_TRUE(StartMusicFile("tune.mod", true, true));
    EXPECT_TRUE(StartEmbeddedMusic(block, true, "mod"));
    StopMusic();
    EXPECT_TRUE(PlayMemorySound(block));

    EXPECT_TRUE(m_host.musicCalls.empty());
    EXPECT_TRUE(m_host.playedSounds.empty());
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_FALSE(TheMusicWnd().HasWindow());
    EXPECT_EQ(TheMusicWnd().m_pModPlayer, nullptr);
    EXPECT_TRUE(ExtractedMusicPath().empty());
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(MusicTest, TheFileKindChoosesTheModulePlayerOrTheEngine) {
    UseScriptedLibrary();
    struct Case {
        const char* path;
        bool module;
    };
    const Case cases[] = {
        {"tune.XM", true},   // the kind ignores case
        {"a.mod", true},     // ProTracker
        {"b.S3m", true},     // Scream Tracker 3
        {"song.ogg", false}, // a kind the table does not know goes to the engine
        {"c.wav", false},    // wave files are not module music
        {"d.MID", false},    // nor are MIDI files
        {"no-extension", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(StartMusicFile(c.path, false, true)) << c.path;
        CMusicWnd& window = TheMusicWnd();
        if (c.module) {
            ASSERT_NE(window.m_pModPlayer, nullptr) << c.path;
            EXPECT_EQ(window.m_pCurrent, window.m_pModPlayer.get()) << c.path;
        } else {
            ASSERT_NE(window.m_pMediaPlayer, nullptr) << c.path;
            EXPECT_EQ(window.m_pCurrent, window.m_pMediaPlayer.get()) << c.path;
            EXPECT_EQ(m_host.musicCalls.back(), "Engine Start") << c.path;
        }
        EXPECT_EQ(window.m_pCurrent->Path(), c.path);
        StopMusic();
        EXPECT_FALSE(window.HasWindow()) << c.path;
    }
    // The library was loaded by the first module player only.
    EXPECT_EQ(Count("LoadMusicLibrary "), 1);
}

TEST_F(MusicTest, MissingLibraryIsToldOnceAndLeavesModuleMusicSilent) {
    m_host.musicLibraryAvailable = false;
    EXPECT_TRUE(StartMusicFile("one.mod", true, true));
    EXPECT_FALSE(TheMusicWnd().m_pModPlayer->Play());
    EXPECT_TRUE(StartMusicFile("two.xm", true, true));

    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].text, "Error while loading QVMMP.DLL. No MOD/S3M/XM support.");
    EXPECT_EQ(m_host.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(Count("LoadMusicLibrary "), 1);
    EXPECT_EQ(Count("ProbeWaveOutput"), 0);
    // Other music still plays through the engine.
    EXPECT_TRUE(StartMusicFile("three.mp3", true, true));
    EXPECT_EQ(m_host.musicCalls.back(), "Engine Start");
}

TEST_F(MusicTest, EmbeddedMusicIsWrittenInPiecesOf32767Bytes) {
    PieceRecordingFileSystem files(m_host.files);
    platform::Host().files = &files;
    Bytes block(100000);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i % 251);
    }
    EXPECT_TRUE(StartEmbeddedMusic(block, false, "wav"));

    EXPECT_EQ(files.pieces, (std::vector<std::size_t>{32767, 32767, 32767, 1699}));
    const std::string path = m_folder.Slash() + "vrel0001.wav";
    EXPECT_EQ(ExtractedMusicPath(), path);
    EXPECT_EQ(ReadAll(path), std::string(block.begin(), block.end()));
    EXPECT_EQ(Count("Engine Open " + path), 1);

    // Stopping the music deletes its scratch file.
    StopMusic();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ExtractedMusicPath().empty());
    platform::Host().files = &m_host.files;
}

TEST_F(MusicTest, FailedWriteOfEmbeddedMusicLeavesThePartFileAndPlaysNothing) {
    PieceRecordingFileSystem files(m_host.files);
    files.failAtPiece = 2;
    platform::Host().files = &files;
    EXPECT_FALSE(StartEmbeddedMusic(Bytes(70000, 1), true, "mid"));

    const std::string path = m_folder.Slash() + "vrel0001.mid";
    EXPECT_EQ(std::filesystem::file_size(path), 32767u);
    EXPECT_TRUE(ExtractedMusicPath().empty());
    EXPECT_FALSE(TheMusicWnd().HasWindow());
    platform::Host().files = &m_host.files;
}

TEST_F(MusicTest, FinishedModuleRestartsOnTheNextPollOnlyWhenLooping) {
    UseScriptedLibrary();
    struct Case {
        bool loop;
        int playsAfterPoll;
    };
    const Case cases[] = {
        {true, 2},  // looping music starts again from its beginning
        {false, 1}, // music that plays once simply ends
    };
    for (const Case& c : cases) {
        m_library->plays = 0;
        ASSERT_TRUE(StartMusicFile("theme.mod", c.loop, true));
        m_library->WaitForPlays(1);
        EXPECT_TRUE(TheMusicWnd().m_pModPlayer->IsFinished());
        EXPECT_TRUE(m_host.FireMusicTimer());
        if (c.loop) {
            m_library->WaitForPlays(2);
        }
        StopMusic();
        EXPECT_EQ(m_library->plays, c.playsAfterPoll) << "loop " << c.loop;
    }
}

TEST_F(MusicTest, RenderedShowsPollTheMusicEveryHundredMillisecondsOfShowTime) {
    UseScriptedLibrary();
    ASSERT_TRUE(StartMusicFile("theme.mod", true, true));
    m_library->WaitForPlays(1);
    // One show tick (50 ms) is half the poll's period: the finished module waits.
    m_host.AdvanceMusicTime(50);
    EXPECT_EQ(m_library->plays, 1);
    // The second tick ends the period; the poll restarts the looping module.
    m_host.AdvanceMusicTime(50);
    m_library->WaitForPlays(2);
    StopMusic();
    EXPECT_EQ(m_library->plays, 2);
}

TEST_F(MusicTest, PlayAfterTheModuleEndedByItselfPlaysItAgain) {
    UseScriptedLibrary();
    // Played once: the module ends and its thread with it, while the player stays "playing".
    ASSERT_TRUE(StartMusicFile("theme.mod", false, true));
    m_library->WaitForPlays(1);
    CModMusicPlayer& player = *TheMusicWnd().m_pModPlayer;
    ASSERT_TRUE(player.IsPlaying());
    ASSERT_TRUE(player.HasThread());

    // Playing again without a stop first ends the old thread before a new one is made.
    EXPECT_TRUE(player.Play());
    m_library->WaitForPlays(2);
    EXPECT_TRUE(player.Play());
    m_library->WaitForPlays(3);
    StopMusic();
    EXPECT_EQ(m_library->plays, 3);
    EXPECT_FALSE(player.HasThread());
}

TEST_F(MusicTest, ModuleThatCannotBeLoadedStaysSilentAndIsNotTriedAgain) {
    const std::string noise =
        testing::WriteFileBytes(m_folder.Path() / "noise.mod", Bytes(600, 0x55));
    struct Case {
        const char* what;
        bool scripted;
    };
    const Case cases[] = {
        // Our library: the file is no module, nothing plays and nothing ends.
        {"the linked library", false},
        // A library that reports a failed load as a module played to its end, without a length.
        {"a library that says finished", true},
    };
    for (const Case& c : cases) {
        ResetMusicState();
        m_host.musicCalls.clear();
        m_host.waveOutput.Clear();
        m_library->plays = 0;
        m_library->lengthMs = 0;
        if (c.scripted) {
            UseScriptedLibrary();
        } else {
            m_host.musicLibraryFactory = nullptr;
        }
        ASSERT_TRUE(StartMusicFile(noise, true, true)) << c.what;
        if (c.scripted) {
            m_library->WaitForPlays(1);
        } else {
            // No buffer is ever written, so this returns once the playback has ended.
            ASSERT_FALSE(m_host.waveOutput.WaitUntilWriterHeld()) << c.what;
        }
        CModMusicPlayer& player = *TheMusicWnd().m_pModPlayer;
        EXPECT_FALSE(player.IsFinished()) << c.what;
        // A whole second of show time: ten polls, none of which tries the file again.
        m_host.AdvanceMusicTime(1000);
        EXPECT_EQ(Count("ProbeWaveOutput"), 1) << c.what;
        EXPECT_EQ(m_host.waveOutput.SampleCount(), 0u) << c.what;
        StopMusic();
        if (c.scripted) {
            EXPECT_EQ(m_library->plays, 1) << c.what;
        }
        EXPECT_TRUE(m_host.messages.empty()) << c.what;
    }
}

TEST_F(MusicTest, ModulePlayerReportsWhatTheLibraryKeepsCurrent) {
    UseScriptedLibrary();
    m_library->info.name = "Fanfare";
    m_library->info.typeName = "Protracker M.K.";
    ASSERT_TRUE(StartMusicFile("/music/theme.mod", false, true));
    CModMusicPlayer& player = *TheMusicWnd().m_pModPlayer;
    m_library->WaitForPlays(1);

    // 7,680 ms round to 8 seconds.
    EXPECT_EQ(player.GetLengthSeconds(), 8);
    EXPECT_EQ(player.GetPositionSeconds(), 8);
    EXPECT_EQ(player.GetTitle(), "Fanfare");
    EXPECT_EQ(player.GetInfo(), "Protracker M.K. - 125 Bpm");
    EXPECT_EQ(player.GetFileTitle(), "theme.mod");

    struct Case {
        int seconds;
        int positionMs;
    };
    const Case cases[] = {
        {3, 3000},   // inside the module
        {100, 7680}, // past the end: the end
        {-5, 0},     // before the start: the start
    };
    for (const Case& c : cases) {
        player.Seek(c.seconds);
        EXPECT_EQ(player.Args().seekTarget.load(), c.positionMs) << c.seconds;
        EXPECT_EQ(player.Args().seekRequest.load(), 1) << c.seconds;
        EXPECT_EQ(player.GetPositionSeconds(), (c.positionMs + 500) / 1000) << c.seconds;
    }
}

TEST_F(MusicTest, ModulePlayerKnowsNothingBeforeTheLibraryHasPlayed) {
    UseScriptedLibrary();
    CModMusicPlayer player(&TheMusicWnd());
    ASSERT_TRUE(player.Open("quiet.xm"));
    EXPECT_TRUE(player.IsStopped());
    EXPECT_EQ(player.GetLengthSeconds(), -1);
    EXPECT_EQ(player.GetTitle(), "");
    EXPECT_EQ(player.GetInfo(), "");
    EXPECT_FALSE(player.IsFinished());
    // A stopped player has no thread to end.
    player.Stop();
    EXPECT_EQ(m_library->plays, 0);
}

TEST_F(MusicTest, StopWhilePausedEndsThePlaybackThread) {
    const std::string path = testing::WriteFileBytes(
        m_folder.Path() / "theme.mod", authoring::WriteModModule(testing::TwoVoiceSong("t", 64)));
    headless::RecordingWaveOutput& output = m_host.waveOutput;
    output.Clear();
    output.Hold();
    ASSERT_TRUE(StartMusicFile(path, true, true));
    ASSERT_TRUE(output.WaitUntilWriterHeld());
    CModMusicPlayer& player = *TheMusicWnd().m_pModPlayer;
    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    // The device would take the buffer now, but it is paused.
    output.Release();

    StopMusic();
    EXPECT_TRUE(player.IsStopped());
    EXPECT_FALSE(player.HasThread());
    EXPECT_EQ(MusicLibrary()->IsInMMPlay(), 0);
    EXPECT_EQ(player.Args().loopLeft.load(), 1);
    // The device was paused, then reset and restarted so the thread could see the stop.
    EXPECT_EQ(output.Calls(), (std::vector<std::string>{"Pause", "Reset", "Restart"}));
}

TEST_F(MusicTest, PausedModuleGoesOnWhereItStopped) {
    const std::string path = testing::WriteFileBytes(
        m_folder.Path() / "theme.s3m", authoring::WriteS3mModule(testing::TwoVoiceSong("", 64)));
    headless::RecordingWaveOutput& output = m_host.waveOutput;
    output.Clear();
    output.Hold();
    ASSERT_TRUE(StartMusicFile(path, false, true));
    ASSERT_TRUE(output.WaitUntilWriterHeld());
    CModMusicPlayer& player = *TheMusicWnd().m_pModPlayer;
    player.Pause();
    output.Release();
    EXPECT_TRUE(player.Play());
    output.WaitUntilIdle();

    EXPECT_EQ(output.Calls(), (std::vector<std::string>{"Pause", "Restart"}));
    EXPECT_TRUE(player.IsFinished());
    // The whole module was played once: 64 rows of 6 ticks of 882 stereo frames.
    EXPECT_EQ(output.SampleCount(), 64u * 6 * 882 * 2);
    EXPECT_EQ(player.GetLengthSeconds(), 8);
    // A module without a name takes its title from the file name.
    EXPECT_EQ(player.GetTitle(), "Theme");
}

TEST_F(MusicTest, EngineMusicThatStopsAtItsEndRestartsOnlyWhenLooping) {
    const std::vector<std::string> restart{"Engine Position 0.000", "Engine Start"};
    struct Case {
        const char* what;
        bool loop;
        double positionSeconds;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"looping, at the end: rewound and started again", true, 60.0, restart},
        {"looping, stopped before the end: left alone", true, 30.0, {}},
        {"played once, at the end: left alone", false, 60.0, {}},
    };
    for (const Case& c : cases) {
        m_host.musicPositionSeconds = 0.0;
        ASSERT_TRUE(StartMusicFile("song.wma", c.loop, true)) << c.what;
        EXPECT_EQ(Count(c.loop ? "Engine Endless 1" : "Engine Endless 0"), 1) << c.what;
        m_host.musicCalls.clear();
        m_host.musicPositionSeconds = c.positionSeconds;
        EXPECT_TRUE(m_host.FireMusicStopped()) << c.what;
        EXPECT_EQ(m_host.musicCalls, c.calls) << c.what;
        StopMusic();
        m_host.musicCalls.clear();
    }
}

TEST_F(MusicTest, MusicThatCannotBeOpenedLeavesNoPlayer) {
    struct Case {
        const char* what;
        bool window;
        bool engine;
        bool opens;
    };
    const Case cases[] = {
        {"no music window", false, true, true},
        {"no engine", true, false, true},
        {"the engine refuses the file", true, true, false},
    };
    for (const Case& c : cases) {
        m_host.musicWindowAvailable = c.window;
        m_host.musicEngineAvailable = c.engine;
        m_host.musicOpenFails = !c.opens;
        EXPECT_FALSE(StartMusicFile("song.wav", true, true)) << c.what;
        EXPECT_EQ(TheMusicWnd().m_pMediaPlayer, nullptr) << c.what;
        EXPECT_EQ(TheMusicWnd().m_pCurrent, nullptr) << c.what;
        StopMusic();
    }
}

TEST_F(MusicTest, StopMusicStopsThePlayerAndDestroysTheWindow) {
    ASSERT_TRUE(StartMusicFile("song.mid", true, true));
    m_host.musicCalls.clear();
    StopMusic();
    // The engine is stopped and rewound; the window's timer goes with the window.
    EXPECT_EQ(m_host.musicCalls,
              (std::vector<std::string>{"KillMusicTimer", "Engine Stop", "Engine Position 0.000",
                                        "DestroyMusicWindow"}));
    EXPECT_FALSE(m_host.FireMusicTimer());
    // A second stop finds no window and does nothing.
    m_host.musicCalls.clear();
    StopMusic();
    EXPECT_TRUE(m_host.musicCalls.empty());
}

TEST_F(MusicTest, MemorySoundsGoToTheHost) {
    const Bytes first{'R', 'I', 'F', 'F', 1};
    const Bytes second{'R', 'I', 'F', 'F', 2};
    EXPECT_TRUE(PlayMemorySound(first));
    EXPECT_TRUE(PlayMemorySound(second));
    EXPECT_EQ(m_host.playedSounds, (std::vector<Bytes>{first, second}));
}

} // namespace
} // namespace showsaver
