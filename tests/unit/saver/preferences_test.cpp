/*
 * Tests loading and saving the saver's preferences through the host's preference store. The shared
 * values live under one key, while each saver's feed list and news switch live under a key named
 * after the saver. A fixture resets the process-wide preferences, app, package header and monitor
 * table around each test and clears the system proxy reader. Tests then seed the headless memory
 * store, call LoadPreferences or SavePreferences, and check the resulting fields or stored text.
 * Two wrapper stores, one logging the local machine's accesses and one refusing its writes, pin
 * down the read order and the per-user copy.
 */
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

// The keys as the Windows settings know them, written out by hand.
constexpr std::string_view kShared = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
// Ends in the saver name that Reset puts into the package header, so this is that saver's own key.
constexpr std::string_view kQuiet = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\Quiet Lake";
constexpr auto kMachine = platform::Hive::LocalMachine;
constexpr auto kUser = platform::Hive::CurrentUser;

// A store that keeps its values in the headless memory store and logs every access to the local
// machine's key in order (the current user's copy is tested on its own).
class LoggingStore final : public platform::IPreferenceStore {
public:
    // Holds references only: the inner store and the log must outlive this wrapper.
    explicit LoggingStore(headless::MemoryPreferenceStore& inner, std::vector<std::string>& log)
        : m_inner(inner), m_log(log) {}
    std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                          std::string_view name) override {
        // Logged before forwarding, so a read is recorded even when the value turns out to be
        // missing.
        Log(hive, "read ", name);
        return m_inner.ReadString(hive, key, name);
    }
    std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                           std::string_view name) override {
        Log(hive, "read dword ", name);
        return m_inner.ReadDword(hive, key, name);
    }
    bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                     std::string_view value) override {
        Log(hive, "write ", name);
        return m_inner.WriteString(hive, key, name, value);
    }
    bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                    std::uint32_t value) override {
        Log(hive, "write dword ", name);
        return m_inner.WriteDword(hive, key, name, value);
    }

private:
    // Current-user accesses are dropped, so the expected logs list only the local machine's order.
    void Log(platform::Hive hive, std::string_view what, std::string_view name) {
        if (hive == kMachine) {
            m_log.push_back(std::string(what) + std::string(name));
        }
    }

    headless::MemoryPreferenceStore& m_inner;
    std::vector<std::string>& m_log;
};

class PreferencesTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps process-wide state from leaking into this suite
    // or out of it.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ThePreferences() = Preferences{};
        TheApp() = SaverApp{};
        ThePackageHeader() = PackageHeader{};
        // This name selects the saver's own key, kQuiet; one test switches it to show the effect.
        ThePackageHeader().saverName = "Quiet Lake";
        // Two monitors by default, so multi-monitor isn't forced off except in the test that sets
        // one.
        SetMonitorCount(2);
        // No system reader by default; the tests that need one install their own.
        SetSystemProxyReader(nullptr);
    }
    // Lays out count monitors of 800 x 600 side by side; for example, a count of 2 gives
    // (0,0,800,600) and (800,0,1600,600).
    static void SetMonitorCount(int count) {
        MonitorTable table;
        table.count = count;
        for (int i = 0; i < count; ++i) {
            table.rectangles[i] = Rect{800 * i, 0, 800 * (i + 1), 600};
        }
        TheMonitorTable() = table;
    }
    // Writes into the local machine's hive, as an administrator would. ASSERT_TRUE in this void
    // helper returns only from the helper, not from the test.
    void Store(std::string_view key, std::string_view name, std::string_view value) {
        ASSERT_TRUE(host.preferences.WriteString(kMachine, key, name, value));
    }
    std::optional<std::string> Stored(std::string_view key, std::string_view name) {
        return host.preferences.ReadString(kMachine, key, name);
    }

    headless::HeadlessHost host;
};

TEST_F(PreferencesTest, AnEmptyStoreGivesTheDefaultsAndTheSystemsProxy) {
    // The reader is consulted only when no proxy address is stored, which an empty store
    // guarantees.
    SetSystemProxyReader([] { return SystemProxySettings{true, "sys.example", 3128}; });
    LoadPreferences();
    const Preferences& prefs = ThePreferences();
    EXPECT_FALSE(prefs.muteSound);
    EXPECT_TRUE(prefs.multiMonitorEnabled);
    EXPECT_TRUE(prefs.useProxy);
    EXPECT_EQ(prefs.proxyAddress, "sys.example");
    EXPECT_EQ(prefs.proxyPort, 3128);
    EXPECT_FALSE(prefs.useProxyAuthentication);
    // "@@@" stands for "no list stored", and userFeeds stays empty in that case.
    EXPECT_EQ(prefs.storedFeeds, "@@@");
    EXPECT_FALSE(prefs.userFeeds.has_value());
    EXPECT_TRUE(prefs.useRss);
}

TEST_F(PreferencesTest, SavedPreferencesReadBackUnchanged) {
    Preferences& prefs = ThePreferences();
    prefs.muteSound = true;
    prefs.multiMonitorEnabled = false;
    prefs.useProxy = true;
    prefs.useProxyAuthentication = true;
    prefs.proxyAddress = "proxy.example";
    prefs.proxyPort = 8080;
    prefs.proxyLogin = "ann";
    prefs.proxyPassword = "s3cret";
    prefs.storedFeeds = "http://a.example/rss;http://b.example/rss";
    prefs.useRss = false;
    SavePreferences();

    // The stored form is decimal text, under the shared and the saver's own key.
    EXPECT_EQ(Stored(kShared, "bMuteSound"), "1");
    EXPECT_EQ(Stored(kShared, "bMultiMonitorEnabled"), "0");
    EXPECT_EQ(Stored(kShared, "ProxyPort"), "8080");
    EXPECT_EQ(Stored(kShared, "ProxyAuthenticationPassword"), "s3cret");
    // The feed list and the news switch go under the saver's own key, not the shared one.
    EXPECT_EQ(Stored(kQuiet, "RssAddresses"), "http://a.example/rss;http://b.example/rss");
    EXPECT_EQ(Stored(kQuiet, "UseRss"), "0");

    // Clearing the in-memory copy proves the values come back from the store, not from what was
    // set above.
    ThePreferences() = Preferences{};
    LoadPreferences();
    const Preferences& read = ThePreferences();
    EXPECT_TRUE(read.muteSound);
    EXPECT_FALSE(read.multiMonitorEnabled);
    EXPECT_TRUE(read.useProxy);
    EXPECT_TRUE(read.useProxyAuthentication);
    EXPECT_EQ(read.proxyAddress, "proxy.example");
    EXPECT_EQ(read.proxyPort, 8080);
    EXPECT_EQ(read.proxyLogin, "ann");
    EXPECT_EQ(read.proxyPassword, "s3cret");
    EXPECT_EQ(read.storedFeeds, "http://a.example/rss;http://b.example/rss");
    // A stored list that isn't the marker also becomes the user's list.
    EXPECT_EQ(read.userFeeds, "http://a.example/rss;http://b.example/rss");
    EXPECT_FALSE(read.useRss);
}

TEST_F(PreferencesTest, ValuesAreReadAndWrittenInTheDocumentedOrder) {
    std::vector<std::string> log;
    LoggingStore store(host.preferences, log);
    platform::Host().preferences = &store;
    // The reader logs into the same vector, so its position among the reads shows when it is
    // consulted.
    SetSystemProxyReader([&log] {
        log.emplace_back("system proxy");
        return SystemProxySettings{};
    });

    LoadPreferences(); // nothing stored: the marker sends the proxy to the system
    // With no stored ProxyAddress, none of the other proxy values is read; the system reader takes
    // their place right after the address.
    EXPECT_EQ(log, (std::vector<std::string>{"read bMuteSound", "read bMultiMonitorEnabled",
                                             "read ProxyAddress", "system proxy",
                                             "read RssAddresses", "read UseRss"}));

    log.clear();
    // Saving writes every value, including the proxy ones, so the address gets stored even though
    // it is empty.
    SavePreferences();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "write bMuteSound", "write bMultiMonitorEnabled", "write bUseProxy",
                       "write bUseProxyAuthentication", "write ProxyPort", "write ProxyAddress",
                       "write ProxyAuthenticationLogin", "write ProxyAuthenticationPassword",
                       "write RssAddresses", "write UseRss"}));

    log.clear();
    LoadPreferences(); // now a (empty) proxy address is stored: the stored proxy values follow
    // A stored address, even an empty one, leads to reading bUseProxy, bUseProxyAuthentication,
    // ProxyPort, the login and the password, in that order.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "read bMuteSound", "read bMultiMonitorEnabled", "read ProxyAddress",
                       "read bUseProxy", "read bUseProxyAuthentication", "read ProxyPort",
                       "read ProxyAuthenticationLogin", "read ProxyAuthenticationPassword",
                       "read RssAddresses", "read UseRss"}));
}

TEST_F(PreferencesTest, AStoredEmptyProxyAddressKeepsTheSystemsSettingsOut) {
    bool systemAsked = false;
    SetSystemProxyReader([&systemAsked] {
        systemAsked = true;
        return SystemProxySettings{true, "sys.example", 3128};
    });
    // An empty string counts as a stored value, distinct from a missing one.
    Store(kShared, "ProxyAddress", "");
    Store(kShared, "bUseProxy", "0");
    Store(kShared, "ProxyPort", "81");
    LoadPreferences();
    // Once an address is stored, the system reader must not be called at all.
    EXPECT_FALSE(systemAsked);
    EXPECT_EQ(ThePreferences().proxyAddress, "");
    EXPECT_FALSE(ThePreferences().useProxy);
    EXPECT_EQ(ThePreferences().proxyPort, 81);
}

TEST_F(PreferencesTest, WithoutAStoredProxyTheStoredCredentialsAreNotRead) {
    Store(kShared, "bUseProxyAuthentication", "1");
    Store(kShared, "ProxyAuthenticationLogin", "ann");
    Store(kShared, "ProxyAuthenticationPassword", "s3cret");
    // No ProxyAddress is stored, so these credentials are never read and the fields keep their
    // empty defaults.
    LoadPreferences();
    EXPECT_FALSE(ThePreferences().useProxyAuthentication);
    EXPECT_EQ(ThePreferences().proxyLogin, "");
    EXPECT_EQ(ThePreferences().proxyPassword, "");
}

TEST_F(PreferencesTest, TheFeedMarkerDecidesWhetherTheUserHasAList) {
    struct Case {
        std::optional<std::string> stored;
        std::string storedFeeds;
        std::optional<std::string> userFeeds;
    };
    const Case cases[] = {
        {std::nullopt, "@@@", std::nullopt}, // never stored: the show's defaults apply
        {"@@@", "@@@", std::nullopt},        // the marker itself stored: the same
        {"", "", ""},                        // a stored empty list means no news at all
        {"http://a/;http://b/", "http://a/;http://b/", "http://a/;http://b/"}, // the user's own
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, so an earlier case's list can't carry over.
        host.preferences.Clear();
        if (c.stored) {
            Store(kQuiet, "RssAddresses", *c.stored);
        }
        LoadPreferences();
        EXPECT_EQ(ThePreferences().storedFeeds, c.storedFeeds);
        EXPECT_EQ(ThePreferences().userFeeds, c.userFeeds);
    }
}

TEST_F(PreferencesTest, LongTextsAreCutToTheirLimits) {
    Store(kShared, "ProxyAddress", std::string(200, 'p'));
    Store(kShared, "ProxyAuthenticationLogin", std::string(100, 'l'));
    Store(kShared, "ProxyAuthenticationPassword", std::string(65, 'w'));
    // A feed list is the user's whole list, however long (no path-sized buffer cuts it).
    const std::string feeds = std::string(300, 'f') + ";http://last.example/";
    Store(kQuiet, "RssAddresses", feeds);
    LoadPreferences();
    // The limits, traced: address 200 → 128, login 100 → 64, password 65 → 64; the feed list has
    // no limit.
    EXPECT_EQ(ThePreferences().proxyAddress, std::string(128, 'p'));
    EXPECT_EQ(ThePreferences().proxyLogin, std::string(64, 'l'));
    EXPECT_EQ(ThePreferences().proxyPassword, std::string(64, 'w'));
    EXPECT_EQ(ThePreferences().userFeeds, feeds);

    host.preferences.Clear();
    // The address limit also applies to the system's proxy: 130 → 128.
    SetSystemProxyReader([] { return SystemProxySettings{true, std::string(130, 's'), 1}; });
    LoadPreferences();
    EXPECT_EQ(ThePreferences().proxyAddress, std::string(128, 's'));
}

TEST_F(PreferencesTest, OneMonitorForcesMultiMonitorOffAndSavingLeavesItAlone) {
    SetMonitorCount(1);
    Store(kShared, "bMultiMonitorEnabled", "1");
    // With one monitor, the loaded flag is forced off even though "1" is stored.
    LoadPreferences();
    EXPECT_FALSE(ThePreferences().multiMonitorEnabled);
    // Saving doesn't write the forced value back: the stored "1" survives.
    SavePreferences();
    EXPECT_EQ(Stored(kShared, "bMultiMonitorEnabled"), "1");

    host.preferences.Clear();
    // On an empty store, saving writes no flag at all, so the value stays absent rather than
    // becoming "0".
    SavePreferences();
    EXPECT_FALSE(Stored(kShared, "bMultiMonitorEnabled").has_value());
}

TEST_F(PreferencesTest, NumbersAreReadAsDecimalText) {
    struct Case {
        std::string text;
        int port;
        bool flag;
    };
    const Case cases[] = {
        {"8080", 8080, true}, // a plain number
        {"abc", 0, false},    // no number reads as 0
        {" 12x", 12, true},   // blanks before and text after the digits are ignored
        {"0", 0, false},      // zero is off
        {"2", 2, true},       // any non-zero number is on
    };
    for (const Case& c : cases) {
        // A stored ProxyAddress is needed, otherwise ProxyPort would not be read. The same text
        // also goes into a flag, so each case checks both parsings.
        Store(kShared, "ProxyAddress", "p");
        Store(kShared, "ProxyPort", c.text);
        Store(kShared, "bMuteSound", c.text);
        LoadPreferences();
        EXPECT_EQ(ThePreferences().proxyPort, c.port) << c.text;
        EXPECT_EQ(ThePreferences().muteSound, c.flag) << c.text;
    }
}

// The store a standard user meets: the local machine's key reads but refuses every write.
class MachineKeyRefusingStore final : public platform::IPreferenceStore {
public:
    explicit MachineKeyRefusingStore(headless::MemoryPreferenceStore& inner) : m_inner(inner) {}
    std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                          std::string_view name) override {
        return m_inner.ReadString(hive, key, name);
    }
    std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                           std::string_view name) override {
        return m_inner.ReadDword(hive, key, name);
    }
    bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                     std::string_view value) override {
        // Short-circuit: a local-machine write returns false without reaching the inner store;
        // writes to any other hive pass through.
        return hive != kMachine && m_inner.WriteString(hive, key, name, value);
    }
    bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                    std::uint32_t value) override {
        return hive != kMachine && m_inner.WriteDword(hive, key, name, value);
    }

private:
    headless::MemoryPreferenceStore& m_inner;
};

TEST_F(PreferencesTest, AUserWhoMayNotWriteTheMachinesKeyKeepsTheValuesUnderTheirOwn) {
    // What an administrator stored for everybody.
    Store(kShared, "bMuteSound", "0");
    Store(kQuiet, "UseRss", "1");
    MachineKeyRefusingStore store(host.preferences);
    platform::Host().preferences = &store;

    Preferences& prefs = ThePreferences();
    prefs.muteSound = true;
    prefs.proxyAddress = "proxy.example";
    prefs.proxyPassword = "s3cret";
    prefs.useRss = false;
    SavePreferences();

    // The machine's values stay; the user's choices sit under the same paths of their own.
    EXPECT_EQ(Stored(kShared, "bMuteSound"), "0");
    EXPECT_EQ(Stored(kQuiet, "UseRss"), "1");
    // Even a value that had never been stored doesn't land in the machine's key.
    EXPECT_FALSE(Stored(kShared, "ProxyAddress").has_value());
    // Each refused value is written again under the current user's hive, at the same key and name.
    EXPECT_EQ(host.preferences.ReadString(kUser, kShared, "bMuteSound"), "1");
    EXPECT_EQ(host.preferences.ReadString(kUser, kShared, "ProxyAddress"), "proxy.example");
    EXPECT_EQ(host.preferences.ReadString(kUser, kShared, "ProxyAuthenticationPassword"), "s3cret");
    EXPECT_EQ(host.preferences.ReadString(kUser, kQuiet, "UseRss"), "0");

    // And they are what the next start reads.
    ThePreferences() = Preferences{};
    LoadPreferences();
    // Each of these comes from the user's copy, which is read before the machine's.
    EXPECT_TRUE(ThePreferences().muteSound);
    EXPECT_EQ(ThePreferences().proxyAddress, "proxy.example");
    EXPECT_EQ(ThePreferences().proxyPassword, "s3cret");
    EXPECT_FALSE(ThePreferences().useRss);
}

TEST_F(PreferencesTest, EachValueComesFromTheUsersCopyFirstThenFromTheMachine) {
    Store(kShared, "bMuteSound", "0");
    Store(kShared, "ProxyAddress", "machine.example");
    Store(kShared, "ProxyPort", "3128");
    ASSERT_TRUE(host.preferences.WriteString(kUser, kShared, "bMuteSound", "1"));
    ASSERT_TRUE(host.preferences.WriteString(kUser, kShared, "ProxyPort", "8080"));
    // The lookup is per value: the user's copy wins wherever it has the name, and the machine's
    // key fills each gap.
    LoadPreferences();
    EXPECT_TRUE(ThePreferences().muteSound) << "the user's copy";
    EXPECT_EQ(ThePreferences().proxyPort, 8080) << "the user's copy";
    EXPECT_EQ(ThePreferences().proxyAddress, "machine.example") << "the user has none";
}

TEST_F(PreferencesTest, WhereTheMachinesKeyTakesTheValuesTheUsersOldCopyFollows) {
    // An earlier save by the same user went to their own key; now the machine's key is writable
    // (an elevated run). The user's copy is read first, so it must not keep the old value.
    ASSERT_TRUE(host.preferences.WriteString(kUser, kShared, "bMuteSound", "1"));
    ThePreferences().muteSound = false;
    // Here the machine's key is writable, so the save goes there; the user's existing bMuteSound
    // is overwritten as well, so that a later load can't pick up the stale "1".
    SavePreferences();
    EXPECT_EQ(Stored(kShared, "bMuteSound"), "0");
    EXPECT_EQ(host.preferences.ReadString(kUser, kShared, "bMuteSound"), "0");
    // Values the user never had stay the machine's alone.
    EXPECT_FALSE(host.preferences.ReadString(kUser, kShared, "ProxyPort").has_value());
    EXPECT_FALSE(host.preferences.ReadString(kUser, kQuiet, "UseRss").has_value());
    LoadPreferences();
    EXPECT_FALSE(ThePreferences().muteSound);
}

TEST_F(PreferencesTest, SaversShareTheCommonValuesButKeepTheirOwnNews) {
    Store(kShared, "bMuteSound", "1");
    Store(kQuiet, "RssAddresses", "http://quiet/");
    Store(kQuiet, "UseRss", "0");
    // The new name moves the own-key lookups to a key where nothing is stored, while the shared
    // key stays the same.
    ThePackageHeader().saverName = "Stormy Sea";
    LoadPreferences();
    EXPECT_TRUE(ThePreferences().muteSound);
    // So the feed list and the news switch fall back to their defaults, while muteSound still
    // comes from the shared key.
    EXPECT_FALSE(ThePreferences().userFeeds.has_value());
    EXPECT_TRUE(ThePreferences().useRss);
}

} // namespace
} // namespace showsaver
