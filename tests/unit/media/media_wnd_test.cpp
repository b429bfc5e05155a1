#include "core/media/fli_wnd.h"
#include "core/media/media_wnd.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/saver_app.h"
#include "hosts/headless/headless_clip.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_screen.h"
#include "media_doubles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::NullShowWindow;

// A clip of no particular kind whose open result the test sets; it places itself at a natural
// size once created, as the engine kinds do.
class TestClip final : public CMediaWnd {
public:
    // Takes ownership of the clip window; MakeClip keeps a raw pointer to it in m_window so the
    // test can inspect it afterwards.
    explicit TestClip(std::unique_ptr<platform::IClipWindow> window)
        : CMediaWnd(std::move(window)) {}
    // Destroying here, while the object is still a TestClip, makes the hooks DestroyWindow reaches
    // resolve to this class's overrides, so closes is counted.
    ~TestClip() override { DestroyWindow(); }
    // Both open paths return the same flag; a non-empty path takes OpenFile and an empty one takes
    // OpenEmpty, as the m_noFile checks below show.
    bool OpenFile() override { return openResult; }
    bool OpenEmpty() override { return openResult; }
    // Counts calls so a test can tell whether destroying ran the close hook.
    void CloseFile() override { ++closes; }
    void Tick() override {}
    // A zero natural width skips Place, leaving the rectangle Create chose; the placement test
    // always sets a size so Place runs.
    void AfterCreate() override {
        if (naturalWidth != 0) {
            Place(naturalWidth, naturalHeight);
        }
    }
    void BeforeDestroy() override {}

    // Set by the test before Create; closes only ever grows.
    bool openResult = true;
    int naturalWidth = 0;
    int naturalHeight = 0;
    int closes = 0;
};

class MediaWndTest : public ::testing::Test {
protected:
    MediaWndTest() {
        // Clears any kept answers about engines, so each test starts by asking again.
        ResetEngineChecks();
        TheApp() = SaverApp{};
        // With the splash allowed, Create leaves the window hidden.
        ThePackageHeader().noSplash = 0;
        TheMonitorTable().count = 1;
        // This 1024 × 768 monitor is the area a covering or non-embedded window fills.
        TheMonitorTable().rectangles[0] = Rect{0, 0, 1024, 768};
        // Index 1 yields the English messages the language test expects for it.
        SetLanguageIndex(1);
    }
    ~MediaWndTest() override {
        TheApp() = SaverApp{};
        TheMonitorTable() = MonitorTable{};
        ResetEngineChecks();
        SetLanguageIndex(0);
    }

    // Each call replaces m_window, so only the window of the most recently made clip can be
    // inspected.
    std::unique_ptr<TestClip> MakeClip() {
        auto window = std::make_unique<headless::HeadlessClipWindow>(nullptr);
        m_window = window.get();
        return std::make_unique<TestClip>(std::move(window));
    }

    headless::HeadlessHost m_host;
    headless::SilentMediaEngines m_engines;
    NullShowWindow m_showWindow;
    headless::HeadlessClipWindow* m_window = nullptr;
};

TEST_F(MediaWndTest, PlacementFollowsTheIntegerRule) {
    struct Case {
        const char* what;
        int custom, relative, centerX, centerY, percentX, percentY, showWidth, showHeight;
        int naturalWidth, naturalHeight;
        bool preview;
        Rect expected;
    };
    const Case cases[] = {
        // Box 640 × 240 by the natural size; the fit 640 × 480 is too high, so 320 × 240;
        // centre 512, 384 minus half the size.
        {"200 % × 100 % of 320 × 240 in 1024 × 768", 1, 0, 320, 240, 200, 100, 1024, 768, 320, 240,
         false, Rect{352, 264, 672, 504}},
        // Box 320 × 240 of the show; 100 × 50 fits as 320 × 160 around (320, 240).
        {"50 % of the show area", 1, 1, 320, 240, 50, 50, 640, 480, 100, 50, false,
         Rect{160, 160, 480, 320}},
        // Half of 33 truncates to 16, so the window starts 16 pixels off the top left.
        {"centre in the corner", 1, 0, 0, 0, 100, 100, 640, 480, 33, 33, false,
         Rect{-16, -16, 17, 17}},
        // 320 × 240 at (160, 120) scaled into a 152 × 112 preview: 152 × 320 / 640 = 76,
        // 152 × 160 / 640 = 38, 112 × 240 / 480 = 56, 112 × 120 / 480 = 28.
        {"preview scaling", 1, 0, 320, 240, 100, 100, 640, 480, 320, 240, true,
         Rect{38, 28, 114, 84}},
        // -16 × 152 / 640 = -3.8 and 33 × 152 / 640 = 7.8 both truncate toward zero.
        {"preview scaling of a negative left", 1, 0, 0, 0, 100, 100, 640, 480, 33, 33, true,
         Rect{-3, -3, 4, 4}},
        {"custom placement off", 0, 0, 100, 100, 50, 50, 1024, 768, 320, 240, false,
         Rect{0, 0, 1024, 768}},
        {"custom placement off in the preview", 0, 0, 100, 100, 50, 50, 640, 480, 320, 240, true,
         Rect{0, 0, 152, 112}},
    };
    for (const Case& c : cases) {
        TheApp().previewMode = c.preview;
        // The preview area is 152 × 112 (652 − 500, 512 − 400), so preview cases scale show
        // coordinates into it, relative to the preview's own origin rather than (500, 400).
        TheApp().previewScreenRect = Rect{500, 400, 652, 512};
        std::unique_ptr<TestClip> clip = MakeClip();
        clip->m_customPlacement = c.custom;
        clip->m_sizeRelativeToScreen = c.relative;
        clip->m_centerX = c.centerX;
        clip->m_centerY = c.centerY;
        clip->m_percentX = c.percentX;
        clip->m_percentY = c.percentY;
        clip->m_showWidth = c.showWidth;
        clip->m_showHeight = c.showHeight;
        clip->naturalWidth = c.naturalWidth;
        clip->naturalHeight = c.naturalHeight;
        // Create is always called as embedded here; the non-empty path sends it through OpenFile.
        ASSERT_TRUE(clip->Create(&m_showWindow, "clip.avi", true)) << c.what;
        EXPECT_EQ(m_window->WindowRect(), c.expected) << c.what;
        // Place records the natural size it was given.
        EXPECT_EQ(clip->m_naturalWidth, c.naturalWidth) << c.what;
    }
}

TEST_F(MediaWndTest, CreateStartsOffScreenOrCoveringTheMonitorAndShowsOnlyWithoutSplash) {
    struct Case {
        const char* what;
        bool embedded;
        int custom;
        bool noSplash;
        bool preview;
        Rect expected;
        bool visible;
    };
    const Case cases[] = {
        // Embedded and custom-placed: a 10 × 10 window off the screen until Place moves it.
        {"embedded, custom", true, 1, false, false, Rect{-20, -20, -10, -10}, false},
        // Otherwise the first monitor's size at the origin.
        {"not embedded", false, 1, false, false, Rect{0, 0, 1024, 768}, false},
        {"embedded, covering", true, 0, true, false, Rect{0, 0, 1024, 768}, true},
        {"preview child", true, 1, true, true, Rect{-20, -20, -10, -10}, true},
    };
    for (const Case& c : cases) {
        // The splash flag is what decides whether the window becomes visible.
        ThePackageHeader().noSplash = c.noSplash ? 1 : 0;
        TheApp().previewMode = c.preview;
        std::unique_ptr<TestClip> clip = MakeClip();
        clip->m_customPlacement = c.custom;
        ASSERT_TRUE(clip->Create(&m_showWindow, "clip.swf", c.embedded)) << c.what;
        EXPECT_EQ(clip->m_embedded, c.embedded ? 1 : 0) << c.what;
        EXPECT_EQ(m_window->WindowRect(), c.expected) << c.what;
        EXPECT_EQ(m_window->Visible(), c.visible) << c.what;
        // The window is a child only in preview mode.
        EXPECT_EQ(m_window->Child(), c.preview) << c.what;
        EXPECT_EQ(clip->m_strPath, "clip.swf") << c.what;
        // A non-empty path means a file was given; compare the empty-path case in the next test,
        // where m_noFile is 1.
        EXPECT_EQ(clip->m_noFile, 0) << c.what;
    }
}

TEST_F(MediaWndTest, CreateFailsWithoutShowWindowOrWhenTheOpenFails) {
    std::unique_ptr<TestClip> orphan = MakeClip();
    // Without a show window Create fails and no window is left behind.
    EXPECT_FALSE(orphan->Create(nullptr, "clip.avi", true));
    EXPECT_FALSE(m_window->Exists());

    std::unique_ptr<TestClip> broken = MakeClip();
    broken->openResult = false;
    // The empty path takes the OpenEmpty route; its failure sets both flags and the window is
    // removed again.
    EXPECT_FALSE(broken->Create(&m_showWindow, "", true));
    EXPECT_EQ(broken->m_noFile, 1);
    EXPECT_EQ(broken->m_openFailed, 1);
    EXPECT_FALSE(m_window->Exists());
}

TEST_F(MediaWndTest, DestroyingRunsTheKindsCloseOnlyForAWindowOpenedWithAFile) {
    std::unique_ptr<TestClip> withFile = MakeClip();
    ASSERT_TRUE(withFile->Create(&m_showWindow, "clip.avi", true));
    // Opened with a file, destroying runs CloseFile once and marks the clip destroyed.
    withFile->DestroyWindow();
    EXPECT_EQ(withFile->m_destroyed, 1);
    EXPECT_EQ(withFile->closes, 1);

    std::unique_ptr<TestClip> empty = MakeClip();
    ASSERT_TRUE(empty->Create(&m_showWindow, "", true));
    // Opened without a file, the window is still destroyed but CloseFile is not called.
    empty->DestroyWindow();
    EXPECT_EQ(empty->m_destroyed, 1);
    EXPECT_EQ(empty->closes, 0);
}

TEST_F(MediaWndTest, FactoryChoosesTheWindowByKindAndAsksForEachEngineOnce) {
    // Audio and unknown kinds have no clip window and need no engine.
    for (const char* path : {"theme.mp3", "click.WAV", "tune.xm", "readme", ""}) {
        // Extensions are matched without regard to case, and a name without an extension also
        // gives no window.
        EXPECT_EQ(CreateMediaWindow(m_engines, path), nullptr) << path;
    }
    EXPECT_TRUE(m_engines.requests.empty());
    EXPECT_TRUE(m_host.messages.empty());

    // Animations need no engine: the window is the player's own.
    std::unique_ptr<CMediaWnd> flc = CreateMediaWindow(m_engines, "intro.FLC");
    // Each FLI/FLC window asks for a clip window once, hence the two recorded requests for the two
    // animations.
    EXPECT_NE(dynamic_cast<CFliWnd*>(flc.get()), nullptr);
    EXPECT_NE(dynamic_cast<CFliWnd*>(CreateMediaWindow(m_engines, "intro.fli").get()), nullptr);
    EXPECT_EQ(m_engines.requests,
              (std::vector<std::string>{"CreateClipWindow", "CreateClipWindow"}));
    // Cleared so the check below sees only the video kinds' requests.
    m_engines.requests.clear();

    // The engines present here have no clip windows in the headless host, so nothing is made,
    // and nothing is said; each engine is asked once.
    m_engines.presentEngines = {platform::MediaEngine::WindowsMediaPlayer};
    EXPECT_EQ(CreateMediaWindow(m_engines, "a.avi"), nullptr);
    EXPECT_EQ(CreateMediaWindow(m_engines, "b.WMV"), nullptr);
    EXPECT_EQ(CreateMediaWindow(m_engines, "c.asx"), nullptr);
    // A single presence check covers all three kinds, so the answer is kept between calls.
    EXPECT_EQ(m_engines.requests, (std::vector<std::string>{"IsEnginePresent 0"}));
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(MediaWndTest, MissingEngineFallsBackToTheSystemFrameworkForVideoKindsOnly) {
    // The system framework here renders every file whose name does not say otherwise.
    m_engines.systemWindows = [this](const std::string& path) -> std::unique_ptr<CMediaWnd> {
        if (path.find("unrenderable") != std::string::npos) {
            return nullptr;
        }
        return MakeClip();
    };
    struct Case {
        const char* path;
        bool framework; // the framework is asked
        bool window;    // a window comes back
        bool message;   // the missing-engine message is shown
    };
    const Case cases[] = {
        {"a.asf", true, true, false},
        {"b.ASX", true, true, false},
        {"c.avi", true, true, false},
        {"d.mpg", true, true, false},
        {"e.mpeg", true, true, false},
        {"f.wmv", true, true, false},
        {"g.mov", true, true, false},
        {"h.qt", true, true, false},
        {"unrenderable.avi", true, false, true},
        {"unrenderable.mov", true, false, true},
        // RealMedia and Flash have no route but their own engines.
        {"i.rm", false, false, true},
        {"j.smi", false, false, true},
        {"k.swf", false, false, true},
    };
    for (const Case& c : cases) {
        // Each case starts with no kept answer, so the engine is asked and the message can be
        // shown again.
        ResetEngineChecks();
        m_engines.requests.clear();
        m_host.messages.clear();
        const std::unique_ptr<CMediaWnd> clip = CreateMediaWindow(m_engines, c.path);
        EXPECT_EQ(clip != nullptr, c.window) << c.path;
        // The framework counts as asked only if a request naming this exact path was recorded.
        const bool asked =
            std::find(m_engines.requests.begin(), m_engines.requests.end(),
                      std::string("CreateSystemMediaWindow ") + c.path) != m_engines.requests.end();
        EXPECT_EQ(asked, c.framework) << c.path;
        // A message appears exactly when no window comes back, whether or not the framework was
        // tried.
        EXPECT_EQ(m_host.messages.size(), c.message ? 1u : 0u) << c.path;
    }

    // An engine that is present keeps the clip: the framework is not asked.
    ResetEngineChecks();
    m_engines.requests.clear();
    m_engines.presentEngines = {platform::MediaEngine::WindowsMediaPlayer};
    // The headless host still makes no window, but the present engine's answer stops the fallback.
    EXPECT_EQ(CreateMediaWindow(m_engines, "c.avi"), nullptr);
    EXPECT_EQ(m_engines.requests, (std::vector<std::string>{"IsEnginePresent 0"}));
}

TEST_F(MediaWndTest, MissingEngineIsNamedInTheUsersLanguageWithTheErrorIcon) {
    struct Case {
        int language;
        const char* path;
        // The message's first words in the language's ANSI code page.
        std::string_view begins;
    };
    const Case cases[] = {
        {1, "movie.mpeg", "Unable to play a video, sound or music file. Windows Media Player"},
        {1, "movie.qt", "Unable to play a QuickTime video file."},
        {1, "clip.rm", "Unable to play a RealMedia video file."},
        {1, "anim.swf", "Unable to play a Shockwave Flash animation file."},
        {2, "movie.avi", "Impossible de lire un fichier vid\xE9o, son ou musique."},
        {3, "movie.mov", "Eine QuickTime-Videodatei kann nicht abgespielt werden."},
        {4, "clip.ram",
         "No se puede reproducir un archivo de v\xED"
         "deo RealMedia."},
        {5, "anim.swf", "Impossibile riprodurre un file di animazione Shockwave Flash."},
        {6, "movie.asf", "Een video-, geluids- of muziekbestand"},
        {7, "movie.qt",
         "N\xE3o \xE9 poss\xEDvel reproduzir um arquivo de v\xED"
         "deo QuickTime."},
        // Russian in code page 1251: "Невозможно".
        {8, "clip.smi", "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE"},
    };
    for (const Case& c : cases) {
        // Cleared per case so every case gets its own message rather than reusing the last answer.
        ResetEngineChecks();
        // The language is switched before the call, so the message is built in that language's
        // text.
        SetLanguageIndex(c.language);
        m_host.messages.clear();
        EXPECT_EQ(CreateMediaWindow(m_engines, c.path), nullptr) << c.path;
        ASSERT_EQ(m_host.messages.size(), 1u) << c.path;
        const headless::RecordedMessage& message = m_host.messages[0];
        EXPECT_EQ(message.icon, platform::MessageIcon::Error) << c.path;
        EXPECT_EQ(message.text.substr(0, c.begins.size()), c.begins) << c.path;
        // Every message ends with where the engine is free to download.
        EXPECT_NE(message.text.find("(http://www."), std::string::npos) << c.path;
        // The last two characters close the parenthesised download note.
        EXPECT_EQ(message.text.substr(message.text.size() - 2), ").") << c.path;
    }
    // The answer is kept: a second clip of the same kind asks nothing and tells nothing new.
    m_host.messages.clear();
    m_engines.requests.clear();
    EXPECT_EQ(CreateMediaWindow(m_engines, "again.smi"), nullptr);
    EXPECT_TRUE(m_engines.requests.empty());
    // The message still appears once for the second clip, even though the engine was not asked
    // again.
    ASSERT_EQ(m_host.messages.size(), 1u);
}

TEST_F(MediaWndTest, BusyCursorIsKeptOnceAndPutBackInThePreviewOnly) {
    BeginBusyCursor(m_engines);
    EndBusyCursor(m_engines);
    // Outside the preview neither call asks the engines for anything.
    EXPECT_TRUE(m_engines.requests.empty());

    TheApp().previewMode = true;
    BeginBusyCursor(m_engines);
    BeginBusyCursor(m_engines);
    EndBusyCursor(m_engines);
    EndBusyCursor(m_engines);
    // The nested begins and ends produce only one set and one restore, so the cursor is changed
    // once for the whole nesting.
    EXPECT_EQ(m_engines.requests, (std::vector<std::string>{"SetBusyCursor", "RestoreCursor 1"}));
}

} // namespace
} // namespace showsaver
