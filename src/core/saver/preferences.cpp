#include "core/saver/preferences.h"

#include "core/base/text.h"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/saver_app.h"
#include "platform/services.h"

#include <utility>

namespace showsaver {

namespace {

// The shared store of every user; a user who may not write there keeps the values under the
// same path of their own, which is then read first.
constexpr platform::Hive kMachineHive = platform::Hive::LocalMachine;
constexpr platform::Hive kUserHive = platform::Hive::CurrentUser;

SystemProxyReader& TheSystemProxyReader() {
    static SystemProxyReader reader;
    return reader;
}

// The base key text is the application's, set the first time the preferences are used.
const std::string& BaseKey() {
    std::string& key = TheApp().registryBaseKey;
    if (key.empty()) {
        key = kPreferencesBaseKey;
    }
    return key;
}

// A value of the current user's copy of the key, else of the local machine's key.
std::optional<std::string> ReadValue(platform::IPreferenceStore& store, const std::string& key,
                                     std::string_view name) {
    std::optional<std::string> value = store.ReadString(kUserHive, key, name);
    return value ? value : store.ReadString(kMachineHive, key, name);
}

// Reads a text value; a missing store, key or value gives the default. The text is taken
// whole: a feed list longer than one path buffer is still the user's whole list, and the
// field limits below cut only what the description limits.
std::string ReadText(platform::IPreferenceStore* store, const std::string& key,
                     std::string_view name, std::string_view fallback) {
    if (store == nullptr) {
        return std::string(fallback);
    }
    std::optional<std::string> value = ReadValue(*store, key, name);
    return value ? std::move(*value) : std::string(fallback);
}

int ReadNumber(platform::IPreferenceStore* store, const std::string& key, std::string_view name,
               int fallback) {
    if (store == nullptr) {
        return fallback;
    }
    const std::optional<std::string> value = ReadValue(*store, key, name);
    return value ? ParseDecimal(*value) : fallback;
}

bool ReadFlag(platform::IPreferenceStore* store, const std::string& key, std::string_view name,
              bool fallback) {
    return ReadNumber(store, key, name, fallback ? 1 : 0) != 0;
}

std::string Limited(std::string text, std::size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

// Writes to the local machine's key when the store allows it; otherwise (a standard user on a
// system that protects that key) to the same path under the current user's key, so that OK in
// the settings never silently stores nothing. A copy the user already has is kept up to date
// as well, since it is read first.
void WriteText(platform::IPreferenceStore& store, const std::string& key, std::string_view name,
               std::string_view value) {
    const bool machineWritten = store.WriteString(kMachineHive, key, name, value);
    if (!machineWritten || store.ReadString(kUserHive, key, name).has_value()) {
        static_cast<void>(store.WriteString(kUserHive, key, name, value));
    }
}

void WriteNumber(platform::IPreferenceStore& store, const std::string& key, std::string_view name,
                 int value) {
    WriteText(store, key, name, std::to_string(value));
}

} // namespace

void SetSystemProxyReader(SystemProxyReader reader) {
    TheSystemProxyReader() = std::move(reader);
}

std::string SharedPreferencesKey() {
    return BaseKey() + std::string(kSharedPreferencesSubkey);
}

std::string SaverPreferencesKey(std::string_view saverName) {
    std::string key = BaseKey() + std::string(saverName);
    // A nameless saver keeps its values on the base key itself, not on an empty subkey.
    if (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    return key;
}

void LoadPreferences() {
    platform::IPreferenceStore* store = platform::Host().preferences;
    // Every value not read below keeps the value an empty store gives.
    Preferences prefs;
    const std::string shared = SharedPreferencesKey();

    prefs.muteSound = ReadFlag(store, shared, "bMuteSound", false);
    prefs.multiMonitorEnabled = ReadFlag(store, shared, "bMultiMonitorEnabled", true);
    if (TheMonitorTable().count <= 1) {
        prefs.multiMonitorEnabled = false;
    }

    const std::string proxyAddress = ReadText(store, shared, "ProxyAddress", kNotStoredMarker);
    if (proxyAddress != kNotStoredMarker) {
        prefs.proxyAddress = Limited(proxyAddress, kMaxProxyAddressLength);
        prefs.useProxy = ReadFlag(store, shared, "bUseProxy", false);
        prefs.useProxyAuthentication = ReadFlag(store, shared, "bUseProxyAuthentication", false);
        prefs.proxyPort = ReadNumber(store, shared, "ProxyPort", 0);
        prefs.proxyLogin = Limited(ReadText(store, shared, "ProxyAuthenticationLogin", ""),
                                   kMaxProxyCredentialLength);
        prefs.proxyPassword = Limited(ReadText(store, shared, "ProxyAuthenticationPassword", ""),
                                      kMaxProxyCredentialLength);
    } else {
        // No proxy was ever stored: follow the system's settings; authentication stays off.
        const SystemProxySettings system =
            TheSystemProxyReader() ? TheSystemProxyReader()() : SystemProxySettings{};
        prefs.useProxy = system.useProxy;
        prefs.proxyAddress = Limited(system.proxyAddress, kMaxProxyAddressLength);
        prefs.proxyPort = system.proxyPort;
    }

    const std::string saver = SaverPreferencesKey(ThePackageHeader().saverName);
    prefs.storedFeeds = ReadText(store, saver, "RssAddresses", kNotStoredMarker);
    if (prefs.storedFeeds != kNotStoredMarker) {
        prefs.userFeeds = prefs.storedFeeds;
    }
    prefs.useRss = ReadFlag(store, saver, "UseRss", true);
    ThePreferences() = std::move(prefs);
}

void SavePreferences() {
    platform::IPreferenceStore* store = platform::Host().preferences;
    if (store == nullptr) {
        return;
    }
    const Preferences& prefs = ThePreferences();
    const std::string shared = SharedPreferencesKey();

    WriteNumber(*store, shared, "bMuteSound", prefs.muteSound ? 1 : 0);
    // With one monitor the choice is forced off on reading; the stored value stays untouched.
    if (TheMonitorTable().count > 1) {
        WriteNumber(*store, shared, "bMultiMonitorEnabled", prefs.multiMonitorEnabled ? 1 : 0);
    }
    WriteNumber(*store, shared, "bUseProxy", prefs.useProxy ? 1 : 0);
    WriteNumber(*store, shared, "bUseProxyAuthentication", prefs.useProxyAuthentication ? 1 : 0);
    WriteNumber(*store, shared, "ProxyPort", prefs.proxyPort);
    WriteText(*store, shared, "ProxyAddress", prefs.proxyAddress);
    WriteText(*store, shared, "ProxyAuthenticationLogin", prefs.proxyLogin);
    WriteText(*store, shared, "ProxyAuthenticationPassword", prefs.proxyPassword);

    const std::string saver = SaverPreferencesKey(ThePackageHeader().saverName);
    WriteText(*store, saver, "RssAddresses", prefs.storedFeeds);
    WriteNumber(*store, saver, "UseRss", prefs.useRss ? 1 : 0);
}

} // namespace showsaver
