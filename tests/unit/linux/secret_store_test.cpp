/*
 * Checks that SecretKeepingPreferenceStore, wrapped around an INI file store, sends the proxy
 * password to an ISecretStore and writes every other preference to the file. MemorySecretStore
 * keeps secrets in a map that tests can seed and inspect, and a flag says whether it runs. SetUp
 * resets the global preferences, app, package header and monitor table. SaveWithPassword then
 * installs a store in platform::Host().preferences before calling SavePreferences, and
 * LoadPreferences later reads back through that same pointer. That pointer must be set before any
 * save or load, or they go to another store.
 */
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "hosts/headless/headless_host.h"
#include "hosts/linux/ini_preference_store.h"
#include "hosts/linux/secret_store.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace showsaver::linux_host {
namespace {

// The hive, key and value name under which the password is kept; tests build MemorySecretStore ids
// from them to look into the map.
constexpr auto kMachine = platform::Hive::LocalMachine;
constexpr std::string_view kShared = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
constexpr std::string_view kPasswordName = "ProxyAuthenticationPassword";

// A secret store in memory: running or not, and what it keeps by key and name.
class MemorySecretStore final : public ISecretStore {
public:
    // When m_running is false, Available is false, Lookup finds nothing, and Store and Clear
    // return false without touching kept.
    explicit MemorySecretStore(bool running) : m_running(running) {}
    bool Available() override { return m_running; }
    std::optional<std::string> Lookup(std::string_view key, std::string_view name) override {
        const auto found = kept.find(Id(key, name));
        // A stopped store reports nothing even when kept holds the id, so seeded entries only show
        // while running.
        if (!m_running || found == kept.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    bool Store(std::string_view key, std::string_view name, std::string_view secret) override {
        if (!m_running) {
            return false;
        }
        // Assignment replaces any earlier secret, so saving again keeps a single entry per key and
        // name.
        kept[Id(key, name)] = std::string(secret);
        return true;
    }
    bool Clear(std::string_view key, std::string_view name) override {
        if (!m_running) {
            return false;
        }
        // Erasing an id that is not kept changes nothing and still reports success.
        kept.erase(Id(key, name));
        return true;
    }
    // Joins key and name with a bar, e.g. key "K" and name "N" give "K|N".
    static std::string Id(std::string_view key, std::string_view name) {
        return std::string(key) + "|" + std::string(name);
    }

    // Public so tests can seed secrets before a load and count them after a save.
    std::map<std::string, std::string> kept;

private:
    bool m_running;
};

// Reads the file in binary mode so the test searches exactly the bytes the store wrote.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals are reset so no test sees preferences or a header left by another.
        ThePreferences() = Preferences{};
        TheApp() = SaverApp{};
        ThePackageHeader() = PackageHeader{};
        ThePackageHeader().saverName = "Quiet Lake";
        TheMonitorTable() = MonitorTable{};
    }
    void TearDown() override {
        ThePreferences() = Preferences{};
        ThePackageHeader() = PackageHeader{};
    }

    // The preferences with a proxy and its password, saved through the store the player uses.
    void SaveWithPassword(platform::IPreferenceStore& store, std::string_view password) {
        // SavePreferences and LoadPreferences use this pointer, so it must name the store under
        // test first.
        platform::Host().preferences = &store;
        Preferences& prefs = ThePreferences();
        // Every proxy field is filled so the file has values besides the password to look for.
        prefs.useProxy = true;
        prefs.useProxyAuthentication = true;
        prefs.proxyAddress = "proxy.example";
        prefs.proxyPort = 8080;
        prefs.proxyLogin = "walker";
        prefs.proxyPassword = std::string(password);
        SavePreferences();
    }

    headless::HeadlessHost host;
    testing::TempFolder folder;
    // Members are initialised in declaration order, so folder exists before path is built from it
    // and path before file opens it.
    std::string path = (folder.Path() / "showsaver.conf").string();
    IniPreferenceStore file{path};
};

TEST_F(SecretStoreTest, ThePasswordGoesToTheSecretStoreOrNowhereNeverIntoTheFile) {
    struct Case {
        const char* what;
        bool running;
        const char* readBack;
    };
    const Case cases[] = {
        {"a secret store runs", true, "s3cret pass"},
        {"no secret store runs", false, ""},
    };
    for (const Case& c : cases) {
        // Each case starts without the file the previous case wrote.
        std::filesystem::remove(path);
        MemorySecretStore secrets(c.running);
        SecretKeepingPreferenceStore store(file, secrets);
        SaveWithPassword(store, "s3cret pass");

        const std::string text = FileText(path);
        // Neither the password nor its value name may reach the file, whether or not a secret
        // store runs.
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << c.what;
        EXPECT_EQ(text.find(kPasswordName), std::string::npos) << c.what;
        // Every other value is in the file.
        EXPECT_NE(text.find("proxy.example"), std::string::npos) << c.what;
        EXPECT_NE(text.find("walker"), std::string::npos) << c.what;

        // Preferences are cleared so what follows comes only from storage.
        ThePreferences() = Preferences{};
        LoadPreferences();
        // With no running secret store nothing was kept, so the password reads back empty.
        EXPECT_EQ(ThePreferences().proxyPassword, c.readBack) << c.what;
        EXPECT_EQ(ThePreferences().proxyLogin, "walker") << c.what;
        EXPECT_EQ(ThePreferences().proxyPort, 8080) << c.what;
    }
}

TEST_F(SecretStoreTest, TheSecretIsKeptUnderItsKeyAndAnEmptyOneIsForgotten) {
    MemorySecretStore secrets(true);
    SecretKeepingPreferenceStore store(file, secrets);
    SaveWithPassword(store, "first");
    // Only the password goes to the secret store; a second entry would mean another value leaked
    // there.
    ASSERT_EQ(secrets.kept.size(), 1u);
    EXPECT_EQ(secrets.kept[MemorySecretStore::Id(kShared, kPasswordName)], "first");

    SaveWithPassword(store, "second");
    EXPECT_EQ(secrets.kept[MemorySecretStore::Id(kShared, kPasswordName)], "second");

    // Saving an empty password removes the kept entry instead of storing an empty one.
    SaveWithPassword(store, "");
    EXPECT_TRUE(secrets.kept.empty());
}

TEST_F(SecretStoreTest, APasswordWrittenIntoTheFileByHandIsNotRead) {
    std::filesystem::create_directories(folder.Path());
    // The password name is written in lower case to show that a hand-written value is ignored
    // whatever its case.
    std::ofstream(path) << "[HKEY_LOCAL_MACHINE\\" << kShared << "]\n"
                        << "ProxyAddress=\"proxy.example\"\n"
                        << "proxyauthenticationpassword=\"in the clear\"\n";
    struct Case {
        const char* what;
        bool keeps;
        const char* expected;
    };
    const Case cases[] = {
        {"the secret store keeps one", true, "kept"},
        {"the secret store keeps none", false, ""},
    };
    for (const Case& c : cases) {
        // The store runs in both cases; only whether it holds a password differs.
        MemorySecretStore secrets(true);
        if (c.keeps) {
            secrets.kept[MemorySecretStore::Id(kShared, kPasswordName)] = "kept";
        }
        SecretKeepingPreferenceStore store(file, secrets);
        platform::Host().preferences = &store;
        LoadPreferences();
        EXPECT_EQ(ThePreferences().proxyAddress, "proxy.example") << c.what;
        // With nothing kept the password is empty, not the text from the file.
        EXPECT_EQ(ThePreferences().proxyPassword, c.expected) << c.what;
    }
}

TEST_F(SecretStoreTest, SecretNamesAreFoundWithoutRegardToCaseAndRefuseNumbers) {
    struct Case {
        const char* name;
        bool secret;
    };
    const Case cases[] = {
        {"ProxyAuthenticationPassword", true},   {"PROXYAUTHENTICATIONPASSWORD", true},
        {"proxyauthenticationpassword", true},   {"ProxyAuthenticationLogin", false},
        {"ProxyAuthenticationPassword2", false}, {"", false},
    };
    for (const Case& c : cases) {
        // Matching ignores case but needs the whole name, so a suffix or a different name is not
        // secret.
        EXPECT_EQ(IsSecretValueName(c.name), c.secret) << c.name;
    }
    MemorySecretStore secrets(true);
    SecretKeepingPreferenceStore store(file, secrets);
    // A number under a secret name is refused outright: no file is created and nothing is kept.
    EXPECT_FALSE(store.WriteDword(kMachine, kShared, "proxyAuthenticationPassword", 1234));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(secrets.kept.empty());
}

} // namespace
} // namespace showsaver::linux_host
