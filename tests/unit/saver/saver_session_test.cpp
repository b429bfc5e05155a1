/*
 * Drives SaverSession end to end against fakes. A package is built with the authoring writer and
 * written as the module file; then OnCreate, OnTimer, the key and mouse handlers, OnPaint and
 * OnDestroy are called and their effects read back. The desktop, window, show and news fakes all
 * append to one shared log, so tests can check which calls happened and in what order. The
 * headless host supplies the monitors, the preference store, the mixer and captured messages. Each
 * test gets a temporary folder as scratch space, and the process-wide saver state is reset before
 * and after each test.
 */
#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/imaging/dib.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "core/saver/master_mute.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/saver/saver_session.h"
#include "core/saver/saver_window.h"
#include "core/saver/show_interface.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_player.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::PackageContents;
using authoring::SideBlock;
using Log = std::vector<std::string>;

// Tests seed values under this shared key to steer what OnCreate loads.
constexpr std::string_view kShared = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
constexpr Rect kPrimary{0, 0, 800, 600};
// Together with kPrimary, its right edge 1824 and bottom 768 give a union of 1824 x 768.
constexpr Rect kRight{800, 0, 1824, 768};

// Formats a rectangle as left,top,right,bottom, so log entries compare as plain strings.
std::string Describe(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// The desktop outside the window, recording what the session asked of it.
class FakeDesktop final : public ISaverDesktop {
public:
    explicit FakeDesktop(Log& log) : m_log(log) {}
    // Matches the position the fixture stores as savedCursorPos.
    Point cursor{123, 45};
    Point CursorPos() override { return cursor; }
    void SetCursorPos(Point p) override {
        m_log.push_back("cursor to " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    bool SupportsVisualStyles() override { return true; }
    DesktopMetrics Metrics() override { return {120, 120, 6, 13}; }
    bool CreateUiFont(int index, std::string_view face, int height, int weight,
                      bool antialiased) override {
        m_log.push_back("font " + std::to_string(index) + " " + std::string(face) + " " +
                        std::to_string(height) + " " + std::to_string(weight) +
                        (antialiased ? "" : " sharp"));
        // Fails only for the face named in missingFace, which lets the start-up test exercise the
        // fallback face.
        return face != missingFace;
    }
    void DeleteUiFonts() override { m_log.emplace_back("delete fonts"); }
    std::string missingFace;

private:
    Log& m_log;
};

// The saver window, recording every call in the shared log.
class FakeWindow final : public ISaverWindow {
public:
    explicit FakeWindow(Log& log) : m_log(log) {}
    // Tests clear this to make ticks count as inactive.
    bool active = true;
    long DefaultCreate() override {
        m_log.emplace_back("DefaultCreate");
        return 0;
    }
    bool IsActive() override { return active; }
    void MakeActive() override { m_log.emplace_back("MakeActive"); }
    // A fixed rectangle that the preview test expects to find stored as previewScreenRect.
    Rect ScreenRect() override { return Rect{10, 20, 162, 132}; }
    void Place(const Rect& r) override { m_log.push_back("Place " + Describe(r)); }
    void InvalidateAndUpdate() override { m_log.emplace_back("InvalidateAndUpdate"); }
    // Always succeeds; tests expect a 50 ms period, which is 20 ticks per second.
    bool StartTimer(std::uint32_t periodMs) override {
        m_log.push_back("StartTimer " + std::to_string(periodMs));
        return true;
    }
    void KillTimer() override { m_log.emplace_back("KillTimer"); }
    void HideCursor() override { m_log.emplace_back("HideCursor"); }
    void CreateBlankWindow(const Rect& r) override {
        m_log.push_back("CreateBlankWindow " + Describe(r));
    }
    void DestroyBlankWindows() override { m_log.emplace_back("DestroyBlankWindows"); }
    void CreateSplash() override { m_log.emplace_back("CreateSplash"); }
    void DestroySplash() override { m_log.emplace_back("DestroySplash"); }
    void PaintStretched(const HDIB&, const Rect& source) override {
        m_log.push_back("PaintStretched " + Describe(source));
    }
    void PostQuit(int code) override { m_log.push_back("PostQuit " + std::to_string(code)); }

private:
    Log& m_log;
};

class FakeShow final : public IShowView {
public:
    explicit FakeShow(Log& log) : m_log(log) {}
    void OpenShow(CScreenSaverDoc&, int width, int height) override {
        m_log.push_back("OpenShow " + std::to_string(width) + "x" + std::to_string(height));
    }
    void BeginShow() override { m_log.emplace_back("BeginShow"); }
    void StepShow() override { m_log.emplace_back("StepShow"); }
    void PaintShow() override { m_log.emplace_back("PaintShow"); }
    void RealizeShowPalette() override { m_log.emplace_back("RealizeShowPalette"); }
    void CloseShow() override { m_log.emplace_back("CloseShow"); }
    void SetSpritesVisible(bool visible) override {
        m_log.push_back(visible ? "sprites on" : "sprites off");
    }

private:
    Log& m_log;
};

class FakeNews final : public ISessionNews {
public:
    explicit FakeNews(Log& log) : m_log(log) {}
    // When false, every key falls through, and the session then answers unhandled.
    bool handlesKeys = true;
    void ResetNewsBox() override { m_log.emplace_back("ResetNewsBox"); }
    void StartDownload(const std::optional<std::string>& addresses) override {
        // Distinguishes no list (nullopt, logged as "none") from an empty list ("StartDownload "
        // with nothing after it).
        m_log.push_back(addresses ? "StartDownload " + *addresses : "StartDownload none");
    }
    void TakeOverReadyNews() override { m_log.emplace_back("TakeOverReadyNews"); }
    bool HandleKey(SaverKey) override { return handlesKeys; }
    void ReleaseDownload() override { m_log.emplace_back("ReleaseDownload"); }
    void UnloadNetworkLibrary() override { m_log.emplace_back("UnloadNetworkLibrary"); }

private:
    Log& m_log;
};

class SaverSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // Create writes the built package to this path just before calling OnCreate.
        host.modulePath = (folder.Path() / "show.scr").string();
        scratch = folder.Slash() + "scratch/";
        fs::create_directory(scratch);
        // Scratch files the session extracts land in this folder, which ScratchFiles lists.
        TheScratchState().scratchFolder = scratch;
        host.monitors = {kPrimary};
        host.desktopRect = kPrimary;
        TheApp().savedCursorPos = Point{123, 45}; // as start-up recorded it
        contents.saverName = "Quiet Lake";
        // An empty document spec still yields a complete document for the package.
        contents.document = authoring::WriteDocument(authoring::DocumentSpec{});
    }
    void TearDown() override {
        Reset();
        TheScratchState() = ScratchState{};
    }
    static void Reset() {
        headless::ResetSaverState();
        SetLanguageIndex(1);
        // No picture decoder by default; the fixed-preview test installs one.
        SetPictureFileDecoder(nullptr);
    }
    void WritePackage() {
        ASSERT_TRUE(
            authoring::WriteBytesToFile(host.modulePath, authoring::BuildPackage(contents)));
    }
    // Creates the window from the package in contents.
    MessageAnswer Create(bool preview = false) {
        WritePackage();
        return session.OnCreate(preview);
    }
    // Runs ticks and returns, for every call named, the ticks on which it happened.
    std::vector<std::uint32_t> RunTicks(std::uint32_t count, std::string_view call) {
        std::vector<std::uint32_t> ticks;
        // Ticks are numbered from 1, and the log is cleared before each one, so a match belongs to
        // that tick alone.
        for (std::uint32_t tick = 1; tick <= count; ++tick) {
            log.clear();
            const MessageAnswer answer = session.OnTimer();
            EXPECT_TRUE(answer.handled);
            if (std::count(log.begin(), log.end(), std::string(call)) != 0) {
                ticks.push_back(tick);
            }
        }
        return ticks;
    }
    [[nodiscard]] bool Logged(std::string_view entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    [[nodiscard]] std::vector<std::string> ScratchFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t t = first; t <= last; ++t) {
            out.push_back(t);
        }
        return out;
    }

    showsaver::testing::TempFolder folder;
    headless::HeadlessHost host;
    std::string scratch;
    PackageContents contents;
    Log log;
    FakeDesktop desktop{log};
    FakeWindow window{log};
    FakeShow show{log};
    FakeNews news{log};
    // The news fake is passed by pointer; a session can also be built without one, as the key test
    // shows.
    SaverSession session{desktop, window, show, &news};
};

TEST_F(SaverSessionTest, ASplashOfNSecondsBeginsTheShowOnTick20NAndStepsFromTheNext) {
    for (const std::uint16_t seconds : {1, 2}) {
        SCOPED_TRACE(seconds);
        contents.noSplash = 0;
        // Each pass rebuilds the package and creates afresh after the previous pass's OnDestroy.
        contents.splashSeconds = seconds;
        log.clear();
        ASSERT_TRUE(Create().handled);
        EXPECT_TRUE(Logged("CreateSplash"));
        EXPECT_TRUE(Logged("StartTimer 50"));

        // At 50 ms per tick, a second is 20 ticks: 1 s begins on tick 20, 2 s on tick 40.
        const std::uint32_t end = 20u * seconds;
        std::vector<std::uint32_t> begins;
        std::vector<std::uint32_t> steps;
        // Three ticks past the end show that stepping starts on the tick right after BeginShow.
        for (std::uint32_t tick = 1; tick <= end + 3; ++tick) {
            log.clear();
            static_cast<void>(session.OnTimer());
            if (Logged("BeginShow")) {
                begins.push_back(tick);
                // The splash goes, the window is repainted, the show begins with its sprites
                // and the saver window takes the focus, in that order.
                EXPECT_EQ(log, (Log{"DestroySplash", "InvalidateAndUpdate", "BeginShow",
                                    "sprites on", "MakeActive"}));
            }
            if (Logged("StepShow")) {
                steps.push_back(tick);
            }
        }
        EXPECT_EQ(begins, (std::vector<std::uint32_t>{end}));
        // The splash ticks themselves never step the show.
        EXPECT_EQ(steps, Range(end + 1, end + 3));
        static_cast<void>(session.OnDestroy());
    }
}

TEST_F(SaverSessionTest, WithoutSplashTheShowBeginsOnTick4AndStepsFromTick1) {
    contents.noSplash = 1;
    // splashSeconds is ignored when noSplash is set.
    contents.splashSeconds = 5;
    ASSERT_TRUE(Create().handled);
    EXPECT_FALSE(Logged("CreateSplash"));
    log.clear();
    std::vector<std::uint32_t> begins;
    for (std::uint32_t tick = 1; tick <= 6; ++tick) {
        log.clear();
        static_cast<void>(session.OnTimer());
        if (Logged("BeginShow")) {
            begins.push_back(tick);
        }
        // Every step is followed by the news hand-over.
        EXPECT_EQ(log.back(), "TakeOverReadyNews");
        // Exactly one step per tick, including the tick on which BeginShow happens.
        EXPECT_EQ(std::count(log.begin(), log.end(), "StepShow"), 1) << tick;
    }
    // The show steps from tick 1, but BeginShow waits for the fourth tick.
    EXPECT_EQ(begins, (std::vector<std::uint32_t>{4}));
}

TEST_F(SaverSessionTest, ASplashOfZeroSecondsIsNoSplash) {
    contents.noSplash = 0;
    contents.splashSeconds = 0;
    ASSERT_TRUE(Create().handled);
    EXPECT_FALSE(Logged("CreateSplash"));
    // Zero seconds takes the same path as having no splash: the show begins on tick 4.
    EXPECT_EQ(RunTicks(6, "BeginShow"), (std::vector<std::uint32_t>{4}));
}

TEST_F(SaverSessionTest, ThePreviewHasNoSplashNoSoundAndOneMonitor) {
    contents.noSplash = 0;
    contents.splashSeconds = 3;
    // A music library and a splash picture are packaged, so the test can show that the preview
    // extracts neither.
    contents.SideFile(SideBlock::MusicLibrary) = Bytes(64, 0x4D);
    contents.SideFile(SideBlock::SplashPicture) = Bytes(16, 0x53);
    host.monitors = {kPrimary, kRight};
    // Multi-monitor is stored on and two monitors are present, yet the preview turns it off.
    ASSERT_TRUE(host.preferences.WriteString(platform::Hive::LocalMachine, kShared,
                                             "bMultiMonitorEnabled", "1"));
    host.mixer.muted = false;
    window.active = false; // the preview runs whether or not its window is active

    ASSERT_TRUE(Create(true).handled);
    // The preview forces mute on in the preferences without touching the mixer, as the checks
    // below show.
    EXPECT_TRUE(ThePreferences().muteSound);
    EXPECT_FALSE(ThePreferences().multiMonitorEnabled);
    // The preview show is 640x480, not the size of a monitor.
    EXPECT_TRUE(Logged("OpenShow 640x480"));
    EXPECT_EQ(TheApp().previewScreenRect, (Rect{10, 20, 162, 132}));
    EXPECT_TRUE(Logged("cursor to 123,45")) << "the pointer goes back where it was";
    for (const char* absent :
         {"CreateSplash", "Place 0,0,800,600", "CreateBlankWindow", "StartDownload none"}) {
        EXPECT_FALSE(Logged(absent)) << absent;
    }
    EXPECT_TRUE(host.mixer.calls.empty()) << "the preview never touches the mixer";
    EXPECT_TRUE(ScratchFiles().empty()) << "no music library, no splash picture";
    EXPECT_EQ(RunTicks(5, "BeginShow"), (std::vector<std::uint32_t>{4}));

    // Keys in the preview always go to the default handling.
    EXPECT_FALSE(session.OnKeyDown(SaverKey::Space).handled);
    // At x 0 the full-screen session consumes the move; the preview does not.
    EXPECT_FALSE(session.OnMouseMove(0).handled);
}

TEST_F(SaverSessionTest, InactiveTicksFreezeTheShow) {
    contents.noSplash = 1;
    ASSERT_TRUE(Create().handled);
    EXPECT_EQ(RunTicks(2, "StepShow"), Range(1, 2));

    window.active = false;
    // Inactive ticks neither step nor count: ShowTicks stays at 2.
    EXPECT_TRUE(RunTicks(10, "StepShow").empty());
    EXPECT_EQ(session.ShowTicks(), 2u);

    window.active = true;
    log.clear();
    static_cast<void>(session.OnTimer());
    EXPECT_EQ(session.ShowTicks(), 3u);
    // The window is active again, so the cursor is hidden after the step.
    EXPECT_EQ(log, (Log{"StepShow", "TakeOverReadyNews", "HideCursor"}));
    // BeginShow comes on the fourth counted tick, however long the freeze lasted.
    EXPECT_EQ(RunTicks(1, "BeginShow"), (std::vector<std::uint32_t>{1}));
}

TEST_F(SaverSessionTest, AMoveReportedAtXZeroIsConsumed) {
    ASSERT_TRUE(Create().handled);
    EXPECT_TRUE(session.OnMouseMove(0).handled);
    // Only an x of exactly 0 is swallowed; any other x goes to the default handling.
    EXPECT_FALSE(session.OnMouseMove(1).handled);
    EXPECT_FALSE(session.OnMouseMove(640).handled);
}

TEST_F(SaverSessionTest, KeysTheNewsBoxDoesNotTakeEndTheSaver) {
    ASSERT_TRUE(Create().handled);
    EXPECT_TRUE(session.OnKeyDown(SaverKey::Space).handled);
    news.handlesKeys = false;
    // A key the news box doesn't take is answered unhandled, which leaves it to the default
    // handling.
    EXPECT_FALSE(session.OnKeyDown(SaverKey::Space).handled);

    // Without a news subsystem every key goes to the default handling.
    SaverSession plain(desktop, window, show);
    EXPECT_FALSE(plain.OnKeyDown(SaverKey::F2).handled);
}

TEST_F(SaverSessionTest, AFailedPackageHeaderShowsTheMessageAndSetsNothingUp) {
    // Two bytes are too few for a package header, so loading fails.
    ASSERT_TRUE(authoring::WriteBytesToFile(host.modulePath, Bytes{1, 2}));
    host.mixer.muted = false;
    const MessageAnswer answer = session.OnCreate(false);
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.result, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Unable to load Screen Saver extended data. Aborting.");
    EXPECT_EQ(host.messages[0].icon, platform::MessageIcon::Error);
    for (const char* absent : {"DefaultCreate", "StartTimer 50", "CreateSplash", "ResetNewsBox",
                               "InvalidateAndUpdate"}) {
        EXPECT_FALSE(Logged(absent)) << absent;
    }
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& e) { return e.starts_with("OpenShow"); }));
    EXPECT_TRUE(host.mixer.calls.empty());
    // Nothing was set up, so the timer is not handled either.
    EXPECT_FALSE(session.OnTimer().handled);

    log.clear();
    EXPECT_FALSE(session.OnDestroy().handled);
    EXPECT_FALSE(Logged("CloseShow"));
    EXPECT_FALSE(Logged("KillTimer"));
    // Even after a failed start, OnDestroy still posts the quit, without closing a show or killing
    // a timer.
    EXPECT_EQ(log.back(), "PostQuit 0");
}

TEST_F(SaverSessionTest, ShutdownDeletesEveryScratchFileAndRestoresTheMute) {
    contents.noSplash = 0;
    contents.splashSeconds = 1;
    // Picture kind 0 puts the splash picture in scratch as splash.bmp, as checked below.
    contents.splashPictureKind = 0;
    contents.SideFile(SideBlock::SplashPicture) = Bytes(16, 0x53);
    ASSERT_TRUE(
        host.preferences.WriteString(platform::Hive::LocalMachine, kShared, "bMuteSound", "1"));
    host.mixer.muted = false;
    ASSERT_TRUE(Create().handled);
    // The stored bMuteSound of "1" makes OnCreate mute the mixer.
    EXPECT_TRUE(host.mixer.muted);
    EXPECT_EQ(ScratchFiles(), (std::vector<std::string>{"splash.bmp"}));

    // What the show makes while it runs: a numbered scratch file and the intro copy.
    const std::string sound = WriteBlockToScratchFile(Bytes{1, 2, 3}, "wav");
    ASSERT_FALSE(sound.empty());
    TheScratchState().introScratchPath = MakeScratchName("avi");
    ASSERT_TRUE(authoring::WriteBytesToFile(TheScratchState().introScratchPath, Bytes{4}));
    // splash.bmp, the numbered file and the intro copy.
    EXPECT_EQ(ScratchFiles().size(), 3u);

    log.clear();
    EXPECT_FALSE(session.OnDestroy().handled);
    EXPECT_TRUE(ScratchFiles().empty());
    EXPECT_FALSE(host.mixer.muted);
    EXPECT_FALSE(host.mixer.isOpen);
    // Shutdown order: release the download, put the pointer back, delete the fonts, stop the
    // timer, close the show, unload the network library, then post the quit.
    EXPECT_EQ(log, (Log{"ReleaseDownload", "cursor to 123,45", "delete fonts", "KillTimer",
                        "CloseShow", "UnloadNetworkLibrary", "PostQuit 0"}));
}

TEST_F(SaverSessionTest, TheFullScreenShowExtractsAndDeletesTheMusicLibrary) {
    contents.noSplash = 1;
    contents.SideFile(SideBlock::MusicLibrary) = Bytes(64, 0x4D);
    ASSERT_TRUE(Create().handled);
    // The full-screen session extracts the music library under a fixed name and deletes it on
    // destroy.
    EXPECT_EQ(ScratchFiles(), (std::vector<std::string>{"qvmmp.dll"}));
    EXPECT_TRUE(host.mixer.calls.empty()) << "without mute the mixer is left alone";
    static_cast<void>(session.OnDestroy());
    EXPECT_TRUE(ScratchFiles().empty());
}

TEST_F(SaverSessionTest, TheWindowCoversOneOrAllMonitors) {
    host.monitors = {kPrimary, kRight};
    ASSERT_TRUE(Create().handled);
    // Multi-monitor is on by default, so the show spans the union of both monitors and no blank
    // window is made.
    EXPECT_TRUE(Logged("OpenShow 1824x768"));
    EXPECT_TRUE(Logged("Place 0,0,1824,768"));
    EXPECT_FALSE(Logged("CreateBlankWindow 800,0,1824,768"));
    static_cast<void>(session.OnDestroy());
    EXPECT_FALSE(Logged("DestroyBlankWindows"));

    log.clear();
    ASSERT_TRUE(host.preferences.WriteString(platform::Hive::LocalMachine, kShared,
                                             "bMultiMonitorEnabled", "0"));
    ASSERT_TRUE(Create().handled);
    EXPECT_TRUE(Logged("OpenShow 800x600"));
    EXPECT_TRUE(Logged("Place 0,0,800,600"));
    EXPECT_TRUE(Logged("CreateBlankWindow 800,0,1824,768"));
    static_cast<void>(session.OnDestroy());
    EXPECT_TRUE(Logged("DestroyBlankWindows"));
}

TEST_F(SaverSessionTest, TheDownloadGetsTheUsersListOrTheShowsDefaults) {
    struct Case {
        const char* what;
        const char* webLink;
        std::optional<std::string> storedList;
        const char* useRss;
        const char* expected;
    };
    // The part of webLink after '|' is the show's feed list. Without a '|' the show has no feeds
    // and nothing is downloaded, whatever the user stored.
    const Case cases[] = {
        {"the show's defaults", "http://a/|http://f1/;http://f2/", std::nullopt, "1",
         "StartDownload http://f1/;http://f2/"},
        {"the user's own list", "http://a/|http://f1/", "http://mine/", "1",
         "StartDownload http://mine/"},
        {"a stored empty list", "http://a/|http://f1/", "", "1", "StartDownload "},
        {"news switched off", "http://a/|http://f1/", std::nullopt, "0", "StartDownload none"},
        {"a show without feeds", "http://a/", "http://mine/", "1", "StartDownload none"},
    };
    // The saver's own key, where the feed list and the news switch are stored.
    const std::string saverKey = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\Quiet Lake";
    for (const Case& c : cases) {
        // Each case starts from an empty store and runs its own create and destroy.
        host.preferences.Clear();
        contents.webLink = c.webLink;
        if (c.storedList) {
            ASSERT_TRUE(host.preferences.WriteString(platform::Hive::LocalMachine, saverKey,
                                                     "RssAddresses", *c.storedList));
        }
        ASSERT_TRUE(host.preferences.WriteString(platform::Hive::LocalMachine, saverKey, "UseRss",
                                                 c.useRss));
        log.clear();
        ASSERT_TRUE(Create().handled);
        EXPECT_TRUE(Logged(c.expected)) << c.what;
        static_cast<void>(session.OnDestroy());
    }
}

TEST_F(SaverSessionTest, TheFixedPreviewPaintsItsPictureAndRunsNoShow) {
    contents.useFixedPreview = 1;
    contents.previewPictureKind = 0;
    contents.SideFile(SideBlock::PreviewPicture) = Bytes(8, 0x50);
    // The decoder returns a 40 x 30 picture whatever file it is given.
    SetPictureFileDecoder([](const std::string&, std::uint16_t) { return DibCreate(40, 30, 24); });
    ASSERT_TRUE(Create(true).handled);
    // No timer is started: the fixed preview runs no show.
    EXPECT_FALSE(Logged("StartTimer 50"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& e) { return e.starts_with("OpenShow"); }));
    log.clear();
    // OnPaint draws the picture but still answers unhandled.
    EXPECT_FALSE(session.OnPaint().handled);
    // The source rectangle's right and bottom are width − 1 and height − 1: 40 x 30 gives
    // 0,0,39,29.
    EXPECT_EQ(log, (Log{"PaintStretched 0,0,39,29"}));
    EXPECT_FALSE(session.OnTimer().handled);

    log.clear();
    static_cast<void>(session.OnDestroy());
    // The extracted preview picture is removed at shutdown.
    EXPECT_TRUE(ScratchFiles().empty());
    EXPECT_FALSE(Logged("CloseShow"));
}

TEST_F(SaverSessionTest, StartUpParksThePointerAndMakesTheSharedFonts) {
    // kRight is enumerated first, yet the pointer is parked at 800,600, the bottom-right corner of
    // kPrimary.
    host.monitors = {kRight, kPrimary};
    // The scratch folder is offered as a candidate, so the start-up sweep reaches the leftover
    // file written next.
    host.scratchCandidates = {{scratch, false}};
    // A leftover from an earlier run, which start-up must remove.
    ASSERT_TRUE(authoring::WriteBytesToFile(scratch + "vrel0007.tmp", Bytes{1}));
    // The current user's theme setting, which start-up reads into themesActive.
    ASSERT_TRUE(host.preferences.WriteString(
        platform::Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager",
        "ThemeActive", "1"));
    // Makes one face fail, so that the fallback face is tried.
    desktop.missingFace = "Trebuchet MS";
    StartUpSaver(desktop);

    EXPECT_EQ(TheApp().savedCursorPos, (Point{123, 45}));
    EXPECT_TRUE(TheApp().themesActive);
    // The desktop fake reports 120, which scales the font heights below.
    EXPECT_EQ(TheApp().screenDpiY, 120);
    EXPECT_TRUE(ScratchFiles().empty()) << "an earlier run's scratch file is swept";
    // Heights at 120 dpi: −14 × 120 / 72 = −23, −12 × 120 / 72 = −20, −8 × 120 / 72 = −13,
    // −7 × 120 / 72 = −11; a face that can't be made is made again as Arial.
    EXPECT_EQ(
        log, (Log{"cursor to 800,600", "font 0 Tahoma -23 700", "font 1 Trebuchet MS -20 700 sharp",
                  "font 1 Arial -20 700 sharp", "font 2 Verdana -13 700 sharp",
                  "font 3 Tahoma -13 700", "font 4 Tahoma -13 400", "font 5 Tahoma -11 400"}));
}

} // namespace
} // namespace showsaver
