/*
 * Checks how RssSettingsDialog is filled from the Preferences and the show's PackageHeader, which
 * controls it enables, how the port text is parsed, and what Ok writes back. Each test builds a
 * dialog with FromPreferences and sets its public fields as a user would. It then calls Ok on a
 * local Preferences, or RssSettingsOk on the global ThePreferences, which also reports problems
 * through the host's messages. A stored feed string of "@@@" stands for "no list of the user's
 * own", and only then is userFeeds left empty.
 */
#include "core/saver/preferences.h"
#include "core/ui/rss_settings_dialog.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace showsaver {
namespace {

// The stored form separates addresses with ';'.
constexpr std::string_view kShowList = "http://a.example/rss;http://b.example/rss";
// The same list as the dialog shows it: one address per line, with CRLF line breaks.
constexpr std::string_view kShowListShown = "http://a.example/rss\r\nhttp://b.example/rss";

// The editable value is passed through unchanged, so values other than 0 and 1 can be tested as
// well.
PackageHeader ShowWithFeeds(int editable) {
    PackageHeader header;
    header.saverName = "Quiet Lake";
    header.rssDefaultFeeds = std::string(kShowList);
    header.rssFeedsEditable = editable;
    return header;
}

TEST(RssSettingsDialogTest, TheShownListIsTheUsersStoredOneOrTheShowsOwn) {
    struct Case {
        const char* name;
        std::string storedFeeds;
        std::string shown;
        bool userListShown;
    };
    // Only the marker falls back to the show's list; any other stored string, even an empty one,
    // is shown with each ';' turned into a CRLF line break.
    const Case cases[] = {
        // Nothing stored: the show's list, one address per line.
        {"marker", "@@@", std::string(kShowListShown), false},
        // A stored list, even the empty one, is the user's.
        {"stored", "http://u.example/a;http://u.example/b;http://u.example/c",
         "http://u.example/a\r\nhttp://u.example/b\r\nhttp://u.example/c", true},
        {"stored empty", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.storedFeeds = c.storedFeeds;
        const RssSettingsDialog dialog =
            RssSettingsDialog::FromPreferences(prefs, ShowWithFeeds(1));
        EXPECT_EQ(dialog.feedList, c.shown);
        EXPECT_EQ(dialog.UserListShown(), c.userListShown);
    }
}

TEST(RssSettingsDialogTest, FillsTheProxyAndNewsValuesFromThePreferences) {
    Preferences prefs;
    prefs.useRss = false;
    prefs.useProxy = true;
    prefs.useProxyAuthentication = true;
    prefs.proxyAddress = "proxy.example";
    prefs.proxyPort = 3128;
    prefs.proxyLogin = "ann";
    prefs.proxyPassword = "s3cret";
    const RssSettingsDialog dialog = RssSettingsDialog::FromPreferences(prefs, ShowWithFeeds(1));
    EXPECT_FALSE(dialog.useRss);
    EXPECT_TRUE(dialog.useProxy);
    EXPECT_TRUE(dialog.useProxyAuthentication);
    EXPECT_EQ(dialog.proxyAddress, "proxy.example");
    // The port is held as text in the dialog, because the user edits it freely; its number is
    // checked only on Ok.
    EXPECT_EQ(dialog.proxyPortText, "3128");
    EXPECT_EQ(dialog.proxyLogin, "ann");
    EXPECT_EQ(dialog.proxyPassword, "s3cret");
}

// The same dialog is reused for every case: IsControlEnabled reads the current check-box fields,
// so changing them between cases is enough.
TEST(RssSettingsDialogTest, TheProxyCheckBoxesEnableTheirControls) {
    const int proxyControls[] = {5593, 1119, 1126, 1129, 1201};
    const int credentialControls[] = {1140, 1170, 1161, 1162};
    struct Case {
        bool useProxy;
        bool authentication;
        bool proxyEnabled;
        bool credentialsEnabled;
    };
    const Case cases[] = {
        // No proxy: everything off, whatever the authentication box says.
        {false, false, false, false},
        {false, true, false, false},
        // Proxy without authentication: address, port and the authentication box.
        {true, false, true, false},
        // Both: everything.
        {true, true, true, true},
    };
    RssSettingsDialog dialog = RssSettingsDialog::FromPreferences(Preferences{}, ShowWithFeeds(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useProxy << c.authentication);
        dialog.useProxy = c.useProxy;
        dialog.useProxyAuthentication = c.authentication;
        for (const int id : proxyControls) {
            // These controls follow the proxy box alone.
            EXPECT_EQ(dialog.IsControlEnabled(id), c.proxyEnabled) << id;
        }
        for (const int id : credentialControls) {
            // These controls need both boxes ticked.
            EXPECT_EQ(dialog.IsControlEnabled(id), c.credentialsEnabled) << id;
        }
        // The news switch and the buttons never change.
        EXPECT_TRUE(dialog.IsControlEnabled(5594));
        EXPECT_TRUE(dialog.IsControlEnabled(1));
        EXPECT_TRUE(dialog.IsControlEnabled(2));
    }
}

// Only the exact value 1 enables the list and its two controls; 2 is as good as 0.
TEST(RssSettingsDialogTest, TheListIsEditableOnlyWhenTheShowSaysOne) {
    // 1 allows editing; 0 and any other value do not.
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& [editable, enabled] : cases) {
        SCOPED_TRACE(editable);
        const RssSettingsDialog dialog =
            RssSettingsDialog::FromPreferences(Preferences{}, ShowWithFeeds(editable));
        EXPECT_EQ(dialog.FeedsEditable(), enabled);
        EXPECT_EQ(dialog.IsControlEnabled(5595), enabled);
        EXPECT_EQ(dialog.IsControlEnabled(5596), enabled);
    }
}

TEST(RssSettingsDialogTest, ThePortMustBeAnInteger) {
    // Accepted text is an optional single sign and decimal digits, with blanks allowed only around
    // them. The value must fit an int, so 2147483647 passes and 2147483648 fails.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"8080", 8080},
        // Blanks around the number are allowed.
        {" 3128 ", 3128},
        // Signs are part of an integer.
        {"-1", -1},
        {"+80", 80},
        {"0", 0},
        {"2147483647", 2147483647},
        // Letters, nothing at all, hexadecimal, two numbers, two signs.
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"-", std::nullopt},
        // Beyond the int range.
        {"2147483648", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParsePortText(text), expected);
    }
}

// Whether the list is stored depends on where the dialog started. Starting from the show's list,
// text that still matches the show's list keeps the marker. Any other text, even an empty one,
// becomes the user's list, joined with ';'. Starting from the user's own list, the text is always
// stored.
TEST(RssSettingsDialogTest, OkStoresTheListOnlyWhenItIsTheUsersOrDiffersFromTheShows) {
    struct Case {
        const char* name;
        std::string storedFeeds;           // before the dialog
        std::optional<std::string> edited; // the list as the user left it; none: untouched
        std::string expectedStored;
    };
    const Case cases[] = {
        // The show's list left alone keeps the marker.
        {"default untouched", "@@@", std::nullopt, "@@@"},
        // Edited: lines become ';'-separated.
        {"default edited", "@@@", "http://a.example/rss\r\nhttp://c.example/rss",
         "http://a.example/rss;http://c.example/rss"},
        // Edited into exactly the show's text: still not the user's own list.
        {"default retyped", "@@@", std::string(kShowListShown), "@@@"},
        // Cleared: an empty list is a list of its own (no news at all).
        {"default cleared", "@@@", "", ""},
        // The user's own list is stored again even when it equals the show's.
        {"user list equal to the show's", std::string(kShowList), std::nullopt,
         std::string(kShowList)},
        {"user list edited", "http://u.example/a", "http://u.example/a\r\nhttp://u.example/b",
         "http://u.example/a;http://u.example/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.storedFeeds = c.storedFeeds;
        RssSettingsDialog dialog = RssSettingsDialog::FromPreferences(prefs, ShowWithFeeds(1));
        if (c.edited) {
            dialog.feedList = *c.edited;
        }
        // Every case here is valid, so Ok must report Stored before the feeds can be checked.
        ASSERT_EQ(dialog.Ok(prefs), RssSettingsOkResult::Stored);
        EXPECT_EQ(prefs.storedFeeds, c.expectedStored);
        // The marker and an empty userFeeds go together; any real stored list is copied into
        // userFeeds too.
        if (c.expectedStored == "@@@") {
            EXPECT_FALSE(prefs.userFeeds.has_value());
        } else {
            EXPECT_EQ(prefs.userFeeds, c.expectedStored);
        }
    }
}

// With no default feeds the show's list is empty, so an untouched empty box matches it and keeps
// the marker. In "default cleared" the show's list was not empty, so "" differed from it.
TEST(RssSettingsDialogTest, AShowWithoutFeedsKeepsTheMarkerForAnUntouchedEmptyList) {
    Preferences prefs;
    PackageHeader header;
    const RssSettingsDialog dialog = RssSettingsDialog::FromPreferences(prefs, header);
    EXPECT_EQ(dialog.feedList, "");
    ASSERT_EQ(dialog.Ok(prefs), RssSettingsOkResult::Stored);
    EXPECT_EQ(prefs.storedFeeds, "@@@");
}

TEST(RssSettingsDialogTest, OkCopiesTheValuesWithinTheirLimits) {
    Preferences prefs;
    RssSettingsDialog dialog = RssSettingsDialog::FromPreferences(prefs, ShowWithFeeds(1));
    dialog.useRss = false;
    dialog.useProxy = true;
    dialog.useProxyAuthentication = true;
    // Every text is longer than its limit: 130 for an address cut to 128, 70 and 65 for a login
    // and password cut to 64.
    dialog.proxyAddress = std::string(130, 'p');
    dialog.proxyPortText = "8080";
    dialog.proxyLogin = std::string(70, 'l');
    dialog.proxyPassword = std::string(65, 'w');
    ASSERT_EQ(dialog.Ok(prefs), RssSettingsOkResult::Stored);
    EXPECT_FALSE(prefs.useRss);
    EXPECT_TRUE(prefs.useProxy);
    EXPECT_TRUE(prefs.useProxyAuthentication);
    EXPECT_EQ(prefs.proxyAddress, std::string(128, 'p'));
    EXPECT_EQ(prefs.proxyPort, 8080);
    EXPECT_EQ(prefs.proxyLogin, std::string(64, 'l'));
    EXPECT_EQ(prefs.proxyPassword, std::string(64, 'w'));
}

TEST(RssSettingsDialogTest, ARefusedPortShowsTheMessageAndStoresNothing) {
    headless::HeadlessHost host;
    // The global preferences are reset here and at the end, so values do not carry over between
    // tests.
    ThePreferences() = Preferences{};
    ThePreferences().proxyPort = 3128;
    RssSettingsDialog dialog =
        RssSettingsDialog::FromPreferences(ThePreferences(), ShowWithFeeds(1));
    dialog.useProxy = true;
    dialog.proxyAddress = "other.example";
    dialog.proxyPassword = "hunter2";
    dialog.proxyPortText = "12a";
    dialog.feedList = "http://c.example/rss";

    // A bad port makes the whole Ok fail: the message is shown, and none of the other edited
    // values reach the preferences.
    EXPECT_FALSE(RssSettingsOk(dialog));
    ASSERT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(host.messages[0].text, "Please enter an integer.");
    EXPECT_EQ(ThePreferences().proxyPort, 3128);
    EXPECT_FALSE(ThePreferences().useProxy);
    EXPECT_EQ(ThePreferences().proxyAddress, "");
    EXPECT_EQ(ThePreferences().proxyPassword, "");
    EXPECT_EQ(ThePreferences().storedFeeds, "@@@");

    // Corrected, the same dialog stores and closes without another message.
    dialog.proxyPortText = "8080";
    // True means the dialog can close; the earlier message is not repeated.
    EXPECT_TRUE(RssSettingsOk(dialog));
    EXPECT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(ThePreferences().proxyPort, 8080);
    EXPECT_EQ(ThePreferences().proxyPassword, "hunter2");
    EXPECT_EQ(ThePreferences().storedFeeds, "http://c.example/rss");
    ThePreferences() = Preferences{};
}

} // namespace
} // namespace showsaver
