#include "core/package/language.h"
#include "core/package/show_document.h"
#include "core/saver/scratch_files.h"
#include "core/show/show_view.h"
#include "stage_doubles.h"
#include "support/temp_folder.h"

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
    int loop = -1;
    int embedded = 0;
    int centerX = 0;
    int percentY = 0;
    int showWidth = 0;
    int showHeight = 0;
    int ticks = 0;
    bool hasWindow = false;
    bool destroyed = false;
};

// The real window behind the fake clip: it exists between Create and Destroy.
class FakeClipWindow final : public platform::IClipWindow {
public:
    explicit FakeClipWindow(ClipLog& log) : m_log(log) {}
    bool Create(platform::IClipWindowEvents& events, const Rect&, bool) override {
        m_events = &events;
        m_log.hasWindow = true;
        return true;
    }
    bool Exists() const override { return m_log.hasWindow; }
    void Move(const Rect&) override {}
    void Show(bool) override {}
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

class FakeClip final : public CMediaWnd {
public:
    explicit FakeClip(ClipLog& log)
        : CMediaWnd(std::make_unique<FakeClipWindow>(log)), m_log(log) {}
    ~FakeClip() override { DestroyWindow(); }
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
    bool OpenEmpty() override { return false; }
    void CloseFile() override {}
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
    std::vector<std::string> calls;

    bool IsEnginePresent(platform::MediaEngine) override { return haveEngine; }
    std::unique_ptr<platform::IClipWindow> CreateClipWindow() override { return nullptr; }
    std::unique_ptr<CMediaWnd> CreateEngineWindow(platform::MediaEngine) override {
        auto made = std::make_unique<FakeClip>(clip);
        live = made.get();
        return made;
    }
    // Sets the finished flag of the clip the show view holds, as the clip's engine would.
    void FinishClip() const {
        if (live != nullptr) {
            live->m_finished = 1;
        }
    }
    // The last clip made; the show view owns it.
    FakeClip* live = nullptr;
    platform::CursorToken SetBusyCursor() override { return 0; }
    void RestoreCursor(platform::CursorToken) override {}
    bool StartMusicFile(const std::string& path, bool loop, bool deletePrevious) override {
        calls.push_back("file " + path + (loop ? " loop" : "") + (deletePrevious ? " new" : ""));
        return true;
    }
    bool StartEmbeddedMusic(ByteView data, bool loop, std::string_view extension) override {
        calls.push_back("embedded " + std::to_string(data.size()) + (loop ? " loop " : " ") +
                        std::string(extension));
        return true;
    }
    void StopMusic() override { calls.emplace_back("stop"); }
    [[nodiscard]] bool MusicStarted() const {
        for (const std::string& call : calls) {
            if (call.rfind("file", 0) == 0 || call.rfind("embedded", 0) == 0) {
                return true;
            }
        }
        return false;
    }
};

class ShowViewTest : public ::testing::Test {
protected:
    ShowViewTest() : m_screen(32) {
        ResetEngineChecks();
        TheScratchState().scratchFolder = m_folder.Slash();
        m_document.m_backgroundType = kBackgroundSolid;
        m_document.m_musicPath = "C:\\Music\\theme.mp3";
        m_presenter.client = {0, 0, 64, 48};
    }
    ~ShowViewTest() override {
        TheScratchState().scratchFolder.clear();
        TheScratchState().introScratchPath.clear();
    }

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

TEST_F(ShowViewTest, ShowWithoutIntroStartsMusicAtOnceAndDrawsSpritesFromTheFirstStep) {
    ShowView& view = Open();
    EXPECT_NE(view.Frame(), nullptr);
    EXPECT_EQ(m_window.cursorHides, 2);
    EXPECT_EQ(m_window.captures, 1);
    EXPECT_FALSE(view.SpritesVisible());

    view.BeginShow();
    EXPECT_EQ(m_media.calls,
              (std::vector<std::string>{"stop", "file C:\\Music\\theme.mp3 loop new"}));
    EXPECT_TRUE(view.MusicStarted());
    // Music starts once only.
    view.BeginShow();
    EXPECT_EQ(m_media.calls.size(), 2u);

    view.StepShow();
    EXPECT_TRUE(view.SpritesVisible());
}

TEST_F(ShowViewTest, EmbeddedMusicIsHandedOverWithItsExtension) {
    m_document.m_musicPath = "tune.MOD";
    m_document.m_musicData = {3, Bytes{1, 2, 3}};
    m_document.m_musicLoop = 0;
    Open().BeginShow();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"stop", "embedded 3 mod"}));
}

TEST_F(ShowViewTest, MusicWithoutExtensionStopsOtherMusicAndStartsNothing) {
    m_document.m_musicPath = "noise";
    ShowView& view = Open();
    view.BeginShow();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"stop"}));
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
    EXPECT_FALSE(m_media.MusicStarted());

    Steps(5);
    EXPECT_FALSE(view.SpritesVisible());
    EXPECT_EQ(m_media.clip.ticks, 5);

    // The tick that sees the clip finished starts the 16-tick pause (800 ms at 50 ms).
    m_media.FinishClip();
    Steps(16);
    EXPECT_FALSE(m_media.clip.destroyed);
    EXPECT_FALSE(view.SpritesVisible());
    EXPECT_FALSE(m_media.MusicStarted());

    view.StepShow();
    EXPECT_TRUE(m_media.clip.destroyed);
    EXPECT_EQ(view.IntroWindow(), nullptr);
    EXPECT_TRUE(view.IntroPath().empty());
    EXPECT_TRUE(m_media.MusicStarted());
    EXPECT_TRUE(view.SpritesVisible());
    EXPECT_EQ(m_media.clip.ticks, 21);

    // From here the show runs; the clip is gone.
    Steps(3);
    EXPECT_EQ(m_media.clip.ticks, 21);
}

TEST_F(ShowViewTest, LoopingClipStartsWithMusicAndSpritesAndIsNeverDestroyed) {
    m_document.m_introMediaPath = "intro.swf";
    m_document.m_introFirst = 0;
    ShowView& view = Open(true);
    view.BeginShow();
    EXPECT_EQ(m_media.clip.loop, 1);
    // The preview's reference screen is 640 × 480.
    EXPECT_EQ(m_media.clip.showWidth, 640);
    EXPECT_EQ(m_media.clip.showHeight, 480);
    EXPECT_TRUE(m_media.MusicStarted());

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

    const std::string copy = view.IntroPath();
    EXPECT_EQ(copy, m_folder.Slash() + "vrel0001.avi");
    EXPECT_TRUE(view.DeletesIntroFile());
    EXPECT_EQ(TheScratchState().introScratchPath, copy);
    std::ifstream file(copy, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, "RIFF");
    file.close();

    view.BeginShow();
    EXPECT_EQ(m_media.clip.createdPath, copy);
    m_media.FinishClip();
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
    const std::string copy = view.IntroPath();
    ASSERT_TRUE(std::filesystem::exists(copy));

    SetLanguageIndex(1);
    view.BeginShow();
    // The user is told which engine is missing.
    ASSERT_EQ(m_screen.host.messages.size(), 1u);
    EXPECT_EQ(m_screen.host.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(m_screen.host.messages[0].text.rfind("Unable to play a QuickTime video file.", 0),
              0u);
    EXPECT_FALSE(view.IntroStarted());
    EXPECT_TRUE(view.IntroPath().empty());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(m_media.MusicStarted());
    view.StepShow();
    EXPECT_TRUE(view.SpritesVisible());
}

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
    EXPECT_EQ(m_media.calls.back(), "stop");
    EXPECT_TRUE(m_media.clip.destroyed);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(view.Frame(), nullptr);
    EXPECT_EQ(view.Background(), nullptr);
    EXPECT_TRUE(view.StagePalette().empty());
}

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
