/*
 * Runs ShowView against fakes: a media layer whose clips log the settings the view gave them, a
 * recording presenter, a fake window and a screen host that records music calls. The fixture fills
 * a document with a solid background and MP3 music, and tests change its fields before calling
 * Open, which builds a fresh view and calls OpenShow. After that, tests drive the view in order:
 * BeginShow starts music or the intro clip, each StepShow advances one tick, and CloseShow tears
 * everything down. Scratch-file checks use a temporary folder that the fixture installs as the
 * shared scratch folder.
 */
#include "core/media/music.h"
#include "core/package/language.h"
#include "core/package/show_document.h"
#include "core/saver/saver_app.h"
#include "core/show/show_view.h"
#include "core/storage/scratch_files.h"
#include "stage_doubles.h"
#include "support/module_fixtures.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace showsaver {
namespace {

using testing::FakeShowWindow;
using testing::RecordingPresenter;
using testing::ScreenHost;

// A clip of an outside engine whose finished flag the test sets; it keeps what the show view
// set before creating it.
struct ClipLog {
    std::string createdPath;
    // Starts at -1, a value OpenFile always overwrites, so a test expecting 0 or 1 sees what the
    // show view set and not this default.
    int loop = -1;
    int embedded = 0;
    int centerX = 0;
    int percentY = 0;
    int showWidth = 0;
    int showHeight = 0;
    // Counts Tick calls, so a test can tell which show steps still reached the clip.
    int ticks = 0;
    // True only between Create and Destroy; FakeClipWindow::Exists reads it, so the window and the
    // log always agree.
    bool hasWindow = false;
    // Set only by a Destroy that found a live window.
    bool destroyed = false;
};

// The real window behind the fake clip: it exists between Create and Destroy.
class FakeClipWindow final : public platform::IClipWindow {
public:
    explicit FakeClipWindow(ClipLog& log) : m_log(log) {}
    // Keeps the events so Destroy can report OnDestroy; the rectangle and flag are ignored.
    bool Create(platform::IClipWindowEvents& events, const Rect&, bool) override {
        m_events = &events;
        m_log.hasWindow = true;
        return true;
    }
    bool Exists() const override { return m_log.hasWindow; }
    void Move(const Rect&) override {}
    void Show(bool) override {}
    // A second Destroy finds hasWindow false and does nothing, so OnDestroy fires once. m_events
    // is set whenever hasWindow is true, because only Create sets both.
    void Destroy() override {
        if (m_log.hasWindow) {
            m_events->OnDestroy();
            m_log.hasWindow = false;
            m_log.destroyed = true;
        }
    }
    bool StartFrameTimer(int) override { return true; }
    void KillFrameTimer() override {}
    void PostFrameMessage() override {}
    void InvalidateAndUpdate() override {}
    void DrawFrame(const HDIB&, bool) override {}

private:
    ClipLog& m_log;
    platform::IClipWindowEvents* m_events = nullptr;
};

// Opens nothing; OpenFile copies into the log the members the show view set before creating the
// clip.
class FakeClip final : public CMediaWnd {
public:
    explicit FakeClip(ClipLog& log)
        : CMediaWnd(std::make_unique<FakeClipWindow>(log)), m_log(log) {}
    ~FakeClip() override { DestroyWindow(); }
    // Returning true reports a successful open, so the view goes on to play the clip.
    bool OpenFile() override {
        m_log.createdPath = m_strPath;
        m_log.loop = m_loop;
        m_log.embedded = m_embedded;
        m_log.centerX = m_centerX;
        m_log.percentY = m_percentY;
        m_log.showWidth = m_showWidth;
        m_log.showHeight = m_showHeight;
        return true;
    }
    // Refusing an empty clip leaves the file path as the only way to open one.
    bool OpenEmpty() override { return false; }
    void CloseFile() override {}
    // Each call counts one show step that ticked the clip.
    void Tick() override { ++m_log.ticks; }
    void AfterCreate() override {}
    void BeforeDestroy() override {}

private:
    ClipLog& m_log;
};

class FakeMedia final : public platform::IMediaEngines {
public:
    bool haveEngine = true;
    ClipLog clip;

    // One switch for every engine; setting it to false lets a test reach the missing-engine path.
    bool IsEnginePresent(platform::MediaEngine) override { return haveEngine; }
    std::unique_ptr<platform::IClipWindow> CreateClipWindow() override { return nullptr; }
    // Keeps a raw pointer to the new clip for FinishClip; the pointer is valid only while the view
    // still holds the clip.
    std::unique_ptr<CMediaWnd> CreateEngineWindow(platform::MediaEngine) override {
        auto made = std::make_unique<FakeClip>(clip);
        live = made.get();
        return made;
    }
    // Sets the finished flag of the clip the show view holds, as the clip's engine would.
    void FinishClip() const {
        // Does nothing before any clip has been made.
        if (live != nullptr) {
            live->m_finished = 1;
        }
    }
    // The last clip made; the show view owns it.
    FakeClip* live = nullptr;
    // The token 7 comes back in "RestoreCursor 7", which shows that the view restores the very
    // cursor it was handed.
    platform::CursorToken SetBusyCursor() override {
        cursorCalls.emplace_back("SetBusyCursor");
        return 7;
    }
    void RestoreCursor(platform::CursorToken cursor) override {
        cursorCalls.push_back("RestoreCursor " + std::to_string(cursor));
    }
    std::vector<std::string> cursorCalls;
};

class ShowViewTest : public ::testing::Test {
protected:
    // Points the shared scratch folder at the temporary folder, so extracted files land there. The
    // presenter's 64 × 48 client area matches the size Open passes to OpenShow.
    ShowViewTest() : m_screen(32) {
        ResetEngineChecks();
        TheScratchState().scratchFolder = m_folder.Slash();
        m_document.m_backgroundType = kBackgroundSolid;
        m_document.m_musicPath = "C:\\Music\\theme.mp3";
        m_presenter.client = {0, 0, 64, 48};
    }
    // Clears the shared scratch paths, so the next test does not inherit paths into a folder that
    // has been deleted.
    ~ShowViewTest() override {
        TheScratchState().scratchFolder.clear();
        TheScratchState().introScratchPath.clear();
    }

    // Replacing m_view destroys any view a previous Open made. The 1024 × 768 primary screen is
    // also the show area and the only monitor, which the clip's show size reflects outside
    // preview.
    ShowView& Open(bool preview = false) {
        ShowEnvironment environment;
        environment.previewMode = preview;
        environment.primaryRect = {0, 0, 1024, 768};
        environment.showRect = environment.primaryRect;
        environment.monitors = {environment.primaryRect};
        m_view = std::make_unique<ShowView>(m_presenter, m_window, m_media, environment);
        m_view->OpenShow(m_document, 64, 48);
        return *m_view;
    }

    // What the music asked of the host's sound devices.
    [[nodiscard]] const std::vector<std::string>& MusicCalls() const {
        return m_screen.host.musicCalls;
    }
    // Music counts as started once the host saw a music window created, whatever engine followed.
    [[nodiscard]] bool MusicStarted() const {
        return std::find(MusicCalls().begin(), MusicCalls().end(), "CreateMusicWindow") !=
               MusicCalls().end();
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            m_view->StepShow();
        }
    }

    ScreenHost m_screen;
    testing::TempFolder m_folder;
    RecordingPresenter m_presenter;
    FakeShowWindow m_window;
    FakeMedia m_media;
    CScreenSaverDoc m_document;
    std::unique_ptr<ShowView> m_view;
};

// TheApp's preview flag is set only around Open and reset right after, so it cannot leak into the
// next pass or test.
TEST_F(ShowViewTest, BuildingTheSpritesShowsTheHourglassInThePreviewOnly) {
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "full screen");
        m_media.cursorCalls.clear();
        TheApp().previewMode = preview;
        Open(preview);
        TheApp().previewMode = false;
        // The pointer the hourglass replaced comes back once the sprites are built.
        EXPECT_EQ(m_media.cursorCalls,
                  preview ? (std::vector<std::string>{"SetBusyCursor", "RestoreCursor 7"})
                          : std::vector<std::string>{});
    }
}

TEST_F(ShowViewTest, ShowWithoutIntroStartsMusicAtOnceAndDrawsSpritesFromTheFirstStep) {
    ShowView& view = Open();
    EXPECT_NE(view.Frame(), nullptr);
    EXPECT_EQ(m_window.cursorHides, 2);
    EXPECT_EQ(m_window.captures, 1);
    EXPECT_FALSE(view.SpritesVisible());

    view.BeginShow();
    // An MP3 file plays through the control-based engine, endlessly as the document asks.
    const std::vector<std::string> started{"CreateMusicWindow",
                                           "StartMusicTimer 100",
                                           "CreateMusicEngine",
                                           "Engine Endless 1",
                                           "Engine Open C:\\Music\\theme.mp3",
                                           "Engine Start"};
    EXPECT_EQ(MusicCalls(), started);
    EXPECT_TRUE(view.MusicStarted());
    // Music starts once only.
    view.BeginShow();
    EXPECT_EQ(MusicCalls(), started);

    // Without an intro, the first step already shows the sprites.
    view.StepShow();
    EXPECT_TRUE(view.SpritesVisible());
}

TEST_F(ShowViewTest, EmbeddedMusicPlaysFromAScratchFileWithItsExtension) {
    m_document.m_musicPath = "tune.MOD";
    // The data block holds 3 bytes; the scratch copy must contain exactly those bytes, under the
    // path's extension in lower case.
    m_document.m_musicData = {3, Bytes{1, 2, 3}};
    m_document.m_musicLoop = 0;
    Open().BeginShow();
    EXPECT_EQ(ExtractedMusicPath(), m_folder.Slash() + "vrel0001.mod");
    std::ifstream file(ExtractedMusicPath(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, "\x01\x02\x03");
    // Module music goes to the module-music library.
    EXPECT_EQ(std::count(MusicCalls().begin(), MusicCalls().end(), "LoadMusicLibrary "), 1);
    EXPECT_EQ(std::count(MusicCalls().begin(), MusicCalls().end(), "CreateMusicEngine"), 0);
}

TEST_F(ShowViewTest, ModuleMusicPlaysUntilTheShowCloses) {
    m_document.m_musicPath = "theme.mod";
    m_document.m_musicData.data = authoring::WriteModModule(testing::TwoVoiceSong("theme", 64));
    m_document.m_musicData.size = static_cast<std::uint32_t>(m_document.m_musicData.data.size());
    headless::RecordingWaveOutput& output = m_screen.host.waveOutput;
    output.Clear();
    // The device takes nothing until the test has seen the music playing.
    output.Hold();
    ShowView& view = Open();
    view.BeginShow();
    // Waiting until the writer is held shows that the music thread reached the device before the
    // test reads the extracted path and closes.
    EXPECT_TRUE(output.WaitUntilWriterHeld());
    output.Release();

    const std::string extracted = ExtractedMusicPath();
    // Waiting for the output to go idle after closing makes the checks on the device calls and the
    // deleted file see the finished state.
    view.CloseShow();
    output.WaitUntilIdle();
    EXPECT_EQ(MusicCalls().back(), "DestroyMusicWindow");
    EXPECT_FALSE(std::filesystem::exists(extracted));
    EXPECT_TRUE(ExtractedMusicPath().empty());
    EXPECT_GT(output.SampleCount(), 0u);
}

// A path with no extension plays nothing, yet the start is marked as done, so BeginShow does not
// try again.
TEST_F(ShowViewTest, MusicWithoutExtensionStopsOtherMusicAndStartsNothing) {
    m_document.m_musicPath = "noise";
    ShowView& view = Open();
    view.BeginShow();
    EXPECT_TRUE(MusicCalls().empty());
    EXPECT_TRUE(view.MusicStarted());
}

TEST_F(ShowViewTest, PlayFirstClipHoldsTheShowUntil800MsAfterItFinished) {
    m_document.m_introMediaPath = "http://example.com/intro.avi";
    m_document.m_introFirst = 1;
    m_document.m_introCenterX = 100;
    m_document.m_introScaleY = 50;
    ShowView& view = Open();
    view.BeginShow();

    // An Internet address goes to the engine unchanged; the clip plays once.
    EXPECT_EQ(m_media.clip.createdPath, "http://example.com/intro.avi");
    EXPECT_EQ(m_media.clip.loop, 0);
    EXPECT_EQ(m_media.clip.embedded, 1);
    EXPECT_EQ(m_media.clip.centerX, 100);
    EXPECT_EQ(m_media.clip.percentY, 50);
    EXPECT_EQ(m_media.clip.showWidth, 1024);
    EXPECT_EQ(m_media.clip.showHeight, 768);
    EXPECT_TRUE(view.IntroStarted());
    EXPECT_FALSE(MusicStarted());

    Steps(5);
    EXPECT_FALSE(view.SpritesVisible());
    EXPECT_EQ(m_media.clip.ticks, 5);

    // The tick that sees the clip finished starts the 16-tick pause (800 ms at 50 ms).
    m_media.FinishClip();
    // Each of these 16 steps still ticks the clip, giving 5 + 16 = 21 ticks, while the clip stays
    // alive and the show stays held.
    Steps(16);
    EXPECT_FALSE(m_media.clip.destroyed);
    EXPECT_FALSE(view.SpritesVisible());
    EXPECT_FALSE(MusicStarted());

    // The next step ends the pause: it destroys the clip without ticking it, clears the intro
    // path, starts the music and shows the sprites. That makes 22 steps and 21 ticks.
    view.StepShow();
    EXPECT_TRUE(m_media.clip.destroyed);
    EXPECT_EQ(view.IntroWindow(), nullptr);
    EXPECT_TRUE(view.IntroPath().empty());
    EXPECT_TRUE(MusicStarted());
    EXPECT_TRUE(view.SpritesVisible());
    EXPECT_EQ(m_media.clip.ticks, 21);

    // From here the show runs; the clip is gone.
    Steps(3);
    EXPECT_EQ(m_media.clip.ticks, 21);
}

// A clip that is not played first loops, and music starts together with it. FinishClip changes
// nothing, since every one of the 30 steps ticks the clip and it is never destroyed.
TEST_F(ShowViewTest, LoopingClipStartsWithMusicAndSpritesAndIsNeverDestroyed) {
    m_document.m_introMediaPath = "intro.swf";
    m_document.m_introFirst = 0;
    ShowView& view = Open(true);
    view.BeginShow();
    EXPECT_EQ(m_media.clip.loop, 1);
    // The preview's reference screen is 640 × 480.
    EXPECT_EQ(m_media.clip.showWidth, 640);
    EXPECT_EQ(m_media.clip.showHeight, 480);
    EXPECT_TRUE(MusicStarted());

    m_media.FinishClip();
    Steps(30);
    EXPECT_TRUE(view.SpritesVisible());
    EXPECT_FALSE(m_media.clip.destroyed);
    EXPECT_EQ(m_media.clip.ticks, 30);
    // The preview neither hides nor captures the pointer.
    EXPECT_EQ(m_window.cursorHides, 0);
    EXPECT_EQ(m_window.captures, 0);
}

TEST_F(ShowViewTest, EmbeddedClipPlaysFromAScratchCopyDeletedWhenItEnds) {
    m_document.m_introMediaPath = "D:\\Shows\\Intro.AVI";
    m_document.m_introMediaData = {4, Bytes{'R', 'I', 'F', 'F'}};
    m_document.m_introFirst = 1;
    ShowView& view = Open();

    // An embedded clip is copied at OpenShow time, before BeginShow, into the scratch folder with
    // its extension in lower case, and the copy is recorded in the shared scratch state.
    const std::string copy = view.IntroPath();
    EXPECT_EQ(copy, m_folder.Slash() + "vrel0001.avi");
    EXPECT_TRUE(view.DeletesIntroFile());
    EXPECT_EQ(TheScratchState().introScratchPath, copy);
    std::ifstream file(copy, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, "RIFF");
    // Closing the stream before the show runs keeps the copy from being held open when the view
    // deletes it.
    file.close();

    view.BeginShow();
    EXPECT_EQ(m_media.clip.createdPath, copy);
    m_media.FinishClip();
    // 17 steps: the pause of 16 plus the step that destroys the clip and deletes its copy.
    Steps(17);
    EXPECT_TRUE(m_media.clip.destroyed);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(ShowViewTest, ClipWithoutEngineReleasesTheHoldAndStartsTheMusic) {
    m_media.haveEngine = false;
    m_document.m_introMediaPath = "intro.mov";
    m_document.m_introMediaData = {2, Bytes{1, 2}};
    m_document.m_introFirst = 1;
    ShowView& view = Open();
    // The copy exists before BeginShow, so the test can check that the failure path deletes it.
    const std::string copy = view.IntroPath();
    ASSERT_TRUE(std::filesystem::exists(copy));

    SetLanguageIndex(1);
    view.BeginShow();
    // The user is told which engine is missing.
    ASSERT_EQ(m_screen.host.messages.size(), 1u);
    EXPECT_EQ(m_screen.host.messages[0].icon, platform::MessageIcon::Error);
    // rfind from position 0 only checks that the message begins with this sentence.
    EXPECT_EQ(m_screen.host.messages[0].text.rfind("Unable to play a QuickTime video file.", 0),
              0u);
    EXPECT_FALSE(view.IntroStarted());
    EXPECT_TRUE(view.IntroPath().empty());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(MusicStarted());
    view.StepShow();
    EXPECT_TRUE(view.SpritesVisible());
}

// The clip plays first and is cut off after 2 steps, so closing must destroy it mid-play, delete
// its scratch copy, release the window once, and free the frame, background and palette.
TEST_F(ShowViewTest, ClosingStopsMusicDestroysTheClipAndFreesTheStage) {
    m_document.m_introMediaPath = "intro.mpg";
    m_document.m_introMediaData = {1, Bytes{7}};
    m_document.m_introFirst = 1;
    ShowView& view = Open();
    const std::string copy = view.IntroPath();
    view.BeginShow();
    Steps(2);

    view.CloseShow();
    EXPECT_EQ(m_window.releases, 1);
    // The clip played first, so no music had started and none is stopped.
    EXPECT_TRUE(MusicCalls().empty());
    EXPECT_TRUE(m_media.clip.destroyed);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(view.Frame(), nullptr);
    EXPECT_EQ(view.Background(), nullptr);
    EXPECT_TRUE(view.StagePalette().empty());
}

// Paint draws once over the whole 64 × 48 client area in the context it was given. The unchanged
// acquire count shows that it asks the presenter for no context of its own.
TEST_F(ShowViewTest, PaintPresentsTheWholeStageInThePaintContext) {
    ShowView& view = Open();
    m_presenter.transfers.clear();
    const int acquired = m_presenter.contextsAcquired;
    view.PaintShow(platform::DeviceContext{3});
    EXPECT_EQ(m_presenter.Destinations(), (std::vector<Rect>{{0, 0, 64, 48}}));
    EXPECT_EQ(m_presenter.contextsAcquired, acquired);
}

} // namespace
} // namespace showsaver
