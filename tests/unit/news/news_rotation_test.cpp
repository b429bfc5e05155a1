#include "authoring/package_writer.h"
#include "core/news/news_box.h"
#include "core/news/proxy.h"
#include "core/saver/open_link.h"
#include "core/saver/preferences.h"
#include "core/ui/settings_dialog.h"
#include "hosts/headless/headless_player.h"
#include "support/news_fixtures.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using testing::FeedItemSpec;

// A full-screen saver at 640 × 480 whose show carries one local feed, played on the headless
// host: the download runs at window creation and the first tick's step takes the news over.
class NewsRotationTest : public ::testing::Test {
protected:
    void Start(const std::vector<FeedItemSpec>& items) {
        const fs::path feed = folder.Path() / "feed.xml";
        std::ofstream(feed, std::ios::binary) << testing::RssFeedText("Local News", items);
        const std::string package = (folder.Path() / "news.pkg").string();
        ASSERT_TRUE(authoring::WriteBytesToFile(
            package, testing::NewsShowPackage(feed.string(), 0x402010, 0x806040)));
        fs::create_directory(folder.Path() / "scratch");
        headless::PlayerOptions options;
        options.modulePath = package;
        options.scratchFolder = folder.Slash() + "scratch/";
        player = std::make_unique<headless::HeadlessPlayer>(host, options);
        ASSERT_TRUE(player->Create());
        // Tick 1: the step, then the news are taken over and item 0's box stands at the head.
        player->Tick();
        ASSERT_EQ(News().g_newsIndex, 0);
        ASSERT_NE(Box(), nullptr);
        ASSERT_EQ(News().g_newsCounter, 0);
    }

    static NewsBoxState& News() { return TheNewsBox(); }
    static std::shared_ptr<CSprite> Box() { return TheNewsBox().box.lock(); }

    // Ticks until the box's counter reads c: the steps with counters below c have run.
    void RunToCounter(int c) {
        for (int guard = 0; News().g_newsCounter != c && guard < 2000; ++guard) {
            player->Tick();
        }
        ASSERT_EQ(News().g_newsCounter, c);
    }

    bool Key(SaverKey key) { return player->Session().OnKeyDown(key).handled; }

    static std::vector<FeedItemSpec> Items(int count) {
        std::vector<FeedItemSpec> items;
        for (int i = 0; i < count; ++i) {
            items.push_back({"Headline " + std::to_string(i),
                             "http://example.org/" + std::to_string(i),
                             "Story " + std::to_string(i), ""});
        }
        return items;
    }

    testing::TempFolder folder;
    headless::HeadlessHost host;
    std::unique_ptr<headless::HeadlessPlayer> player;
};

TEST_F(NewsRotationTest, ABoxSlidesInHoldsFadesAndGivesWayAfter550Ticks) {
    Start(Items(2));
    const std::shared_ptr<CSprite> first = Box();
    const int height = first->GetHeight();
    // Its right edge at 626 of 640.
    EXPECT_EQ(first->GetRect().right, 626);
    struct Case {
        int counterAfter; // the step with counter − 1 has run
        int top;          // the box's top edge
        int opacity;
        int busy;
        int boxState;
    };
    const int slid = 480 - (height + 20);
    const Case cases[] = {
        // Counter 0: the top edge at the bottom of the view.
        {1, 480, 100, 0, 0},
        // Counter 10: half way, (height + 20) × 10 / 20 up.
        {11, 480 - (height + 20) * 10 / 20, 100, 0, 0},
        // Counter 20: the bottom edge 20 above the view's bottom.
        {21, slid, 100, 0, 0},
        // Holding up to counter 499.
        {500, slid, 100, 0, 0},
        // Counter 500: the fade starts at (531 − 500) × 3.
        {501, slid, 93, 1, 0},
        // Counter 531: faded out; 532 stays at 0.
        {532, slid, 0, 1, 0},
        {533, slid, 0, 1, 0},
        // Counter 533: the box is finished, the pause runs to 550.
        {534, slid, 0, 1, 2},
        {549, slid, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counterAfter);
        RunToCounter(c.counterAfter);
        EXPECT_EQ(Box(), first);
        EXPECT_EQ(first->GetTop(), c.top);
        EXPECT_EQ(first->m_opacity, c.opacity);
        EXPECT_EQ(News().g_newsBusy, c.busy);
        EXPECT_EQ(first->m_boxState, c.boxState);
    }
    // The step that brings the counter to 550 replaces the box by item 1's.
    player->Tick();
    EXPECT_EQ(News().g_newsIndex, 1);
    EXPECT_EQ(News().g_newsCounter, 0);
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(Box(), first);
    // The old box is gone from the list; the new one is at its head.
    const auto& sprites = player->Show().View()->Sprites().Sprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites.front(), Box());
}

TEST_F(NewsRotationTest, AJumpFadesInFiveTicksAndTheNextBoxSlidesInFast) {
    Start(Items(3));
    RunToCounter(100);
    EXPECT_TRUE(Key(SaverKey::Right));
    EXPECT_EQ(News().g_newsTarget, 1);
    EXPECT_EQ(News().g_newsFast, 1);
    const std::shared_ptr<CSprite> first = Box();
    // The next tick starts the fade at 500: (504 − c) × 20.
    const int opacities[] = {80, 60, 40, 20, 0};
    for (const int opacity : opacities) {
        player->Tick();
        EXPECT_EQ(first->m_opacity, opacity);
        EXPECT_EQ(News().g_newsBusy, 1);
    }
    // Counter 505 finishes the box, and at 505 the requested item follows at once.
    player->Tick();
    EXPECT_EQ(News().g_newsIndex, 1);
    EXPECT_EQ(News().g_newsTarget, -1);
    EXPECT_EQ(News().g_newsFast, 1);
    const std::shared_ptr<CSprite> second = Box();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    const int height = second->GetHeight();
    // Slides in 5 ticks: top = 480 − (height + 20) × c / 5.
    for (int c = 0; c <= 5; ++c) {
        player->Tick();
        EXPECT_EQ(second->GetTop(), 480 - (height + 20) * c / 5) << c;
    }
    // Counter 6 turns it into a normal box holding at 20, counted on to 21.
    player->Tick();
    EXPECT_EQ(News().g_newsFast, 0);
    EXPECT_EQ(News().g_newsBusy, 0);
    EXPECT_EQ(News().g_newsCounter, 21);
}

TEST_F(NewsRotationTest, TheKeysSteerTheBoxOnlyWhenTheirConditionsHold) {
    Start(Items(3));
    RunToCounter(50);
    struct Case {
        const char* name;
        SaverKey key;
        int target; // −1: handled without a target, or refused
        bool handled;
    };
    // Item 0 of 3 is shown and the box holds.
    const Case cases[] = {
        {"End asks for the last item", SaverKey::End, 2, true},
        {"Home asks for the first", SaverKey::Home, 0, true},
        {"Left from 0 wraps to the last", SaverKey::Left, 2, true},
        {"Up too", SaverKey::Up, 2, true},
        {"Right asks for the next", SaverKey::Right, 1, true},
        {"Down too", SaverKey::Down, 1, true},
        {"any other key is left to the default procedure", SaverKey::Other, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        News().g_newsTarget = -1;
        News().g_newsFast = 0;
        EXPECT_EQ(Key(c.key), c.handled);
        EXPECT_EQ(News().g_newsTarget, c.target);
        EXPECT_EQ(News().g_newsFast, c.handled ? 1 : 0);
    }
    News().g_newsTarget = -1;
    News().g_newsFast = 0;
    // While fading, jumps are refused (the saver closes) and Space still toggles.
    RunToCounter(510);
    EXPECT_FALSE(Key(SaverKey::Right));
    EXPECT_FALSE(Key(SaverKey::Home));
    EXPECT_EQ(News().g_newsTarget, -1);
    EXPECT_TRUE(Key(SaverKey::Space));
    EXPECT_EQ(News().g_newsPaused, 1);
    // Pausing during the fade does not stop it.
    RunToCounter(520);
    EXPECT_EQ(Box()->m_opacity, (531 - 519) * 3);
}

TEST_F(NewsRotationTest, SpaceHoldsTheBoxUntilPressedAgain) {
    Start(Items(2));
    RunToCounter(300);
    EXPECT_TRUE(Key(SaverKey::Space));
    RunToCounter(499);
    for (int i = 0; i < 200; ++i) {
        player->Tick();
    }
    EXPECT_EQ(News().g_newsCounter, 499);
    EXPECT_EQ(Box()->m_opacity, 100);
    EXPECT_EQ(News().g_newsIndex, 0);
    EXPECT_TRUE(Key(SaverKey::Space));
    player->Tick();
    EXPECT_EQ(News().g_newsCounter, 500);
    player->Tick();
    EXPECT_EQ(Box()->m_opacity, (531 - 500) * 3);
}

TEST_F(NewsRotationTest, WithOneItemLeftAndRightShowTheSameItemAgain) {
    Start(Items(1));
    for (const SaverKey key : {SaverKey::Right, SaverKey::Left}) {
        RunToCounter(30);
        const std::shared_ptr<CSprite> before = Box();
        EXPECT_TRUE(Key(key));
        EXPECT_EQ(News().g_newsTarget, 0);
        for (int i = 0; i < 6; ++i) {
            player->Tick();
        }
        EXPECT_EQ(News().g_newsIndex, 0);
        EXPECT_NE(Box(), before);
        EXPECT_EQ(News().g_newsCounter, 0);
    }
}

TEST_F(NewsRotationTest, F2OpensTheItemsLinkOrGuidAndRefusesOtherSchemesSilently) {
    struct Case {
        const char* name;
        std::string link;
        bool openerStarts;
        std::vector<std::string> opened;
        std::size_t messages;
    };
    const Case cases[] = {
        {"a web link", "http://example.org/story", true, {"http://example.org/story"}, 0},
        {"a www. address gets its scheme",
         "www.example.org/a",
         true,
         {"http://www.example.org/a"},
         0},
        {"another scheme is refused without a word", "file:///etc/passwd", true, {}, 0},
        {"a failing opener is reported",
         "https://example.org/",
         false,
         {"https://example.org/"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        host.openedAddresses.clear();
        host.messages.clear();
        host.openerStarts = c.openerStarts;
        Start({{"Headline", c.link, "Story", ""}});
        EXPECT_TRUE(Key(SaverKey::F2));
        EXPECT_EQ(host.openedAddresses, c.opened);
        ASSERT_EQ(host.messages.size(), c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(host.messages[0].text, kBrowserFailedMessage);
            // A plain message with its OK button: no error icon.
            EXPECT_EQ(host.messages[0].icon, platform::MessageIcon::None);
        }
    }
}

TEST(NewsKeys, BeforeTheFirstItemArrivesEveryNewsKeyClosesTheSaver) {
    testing::TempFolder folder;
    // A feed file that does not exist: the download finds nothing.
    const std::string package = (folder.Path() / "news.pkg").string();
    ASSERT_TRUE(authoring::WriteBytesToFile(
        package, testing::NewsShowPackage((folder.Path() / "missing.xml").string(), 0, 0)));
    fs::create_directory(folder.Path() / "scratch");
    headless::HeadlessHost host;
    headless::PlayerOptions options;
    options.modulePath = package;
    options.scratchFolder = folder.Slash() + "scratch/";
    headless::HeadlessPlayer player(host, options);
    ASSERT_TRUE(player.Create());
    player.Tick();
    EXPECT_EQ(TheNewsBox().g_newsIndex, -1);
    for (const SaverKey key : {SaverKey::Space, SaverKey::Right, SaverKey::F2}) {
        EXPECT_FALSE(player.Session().OnKeyDown(key).handled);
    }
}

TEST_F(NewsRotationTest, AnItemWhoseBoxCantBeMadeKeepsTheRotationTimeWithoutTakingAnotherSprite) {
    // Without the skin no box is made; the rotation still moves on after the usual 550 ticks.
    host.resources.erase({std::string(kRssBoxResourceType), std::string(kRssBoxResourceName)});
    const fs::path feed = folder.Path() / "feed.xml";
    std::ofstream(feed, std::ios::binary) << testing::RssFeedText("Local News", Items(2));
    const std::string package = (folder.Path() / "news.pkg").string();
    ASSERT_TRUE(
        authoring::WriteBytesToFile(package, testing::NewsShowPackage(feed.string(), 0, 0)));
    fs::create_directory(folder.Path() / "scratch");
    headless::PlayerOptions options;
    options.modulePath = package;
    options.scratchFolder = folder.Slash() + "scratch/";
    player = std::make_unique<headless::HeadlessPlayer>(host, options);
    // The player offers the skin itself; take it away again before the window is made.
    host.resources.erase({std::string(kRssBoxResourceType), std::string(kRssBoxResourceName)});
    ASSERT_TRUE(player->Create());
    player->Tick();
    EXPECT_EQ(News().g_newsIndex, 0);
    EXPECT_EQ(Box(), nullptr);
    RunToCounter(549);
    player->Tick();
    EXPECT_EQ(News().g_newsIndex, 1);
    EXPECT_EQ(News().g_newsCounter, 0);
    // Keys steer it as they would a box.
    RunToCounter(40);
    EXPECT_TRUE(Key(SaverKey::Home));
    for (int i = 0; i < 6; ++i) {
        player->Tick();
    }
    EXPECT_EQ(News().g_newsIndex, 0);
}

TEST(NewsReaderStart, TheSettingsDialogStoresTheSystemsProxyItRead) {
    // The settings mode: the process starts (the host is made), the preferences are read and
    // OK writes them back; no show window and no news reader are ever made.
    SetSystemProxyReader(nullptr);
    headless::HeadlessHost host;
    ASSERT_TRUE(host.preferences.WriteString(platform::Hive::CurrentUser, kInternetSettingsKey,
                                             "ProxyServer", "http=cache.example:8080;ftp=x:21"));
    ASSERT_TRUE(host.preferences.WriteDword(platform::Hive::CurrentUser, kInternetSettingsKey,
                                            "ProxyEnable", 1));
    LoadPreferences();
    SettingsDialogOk(SettingsDialogChoices{});
    // What OK stored is the system's proxy, not "no proxy": the next run reads it back.
    ThePreferences() = Preferences{};
    SetSystemProxyReader(nullptr);
    LoadPreferences();
    EXPECT_EQ(ThePreferences().proxyAddress, "cache.example");
    EXPECT_EQ(ThePreferences().proxyPort, 8080);
    EXPECT_TRUE(ThePreferences().useProxy);
    ThePreferences() = Preferences{};
}

} // namespace
} // namespace showsaver
