#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// Where the preferences live in the local machine's store, or, for a user who may not write
// there, under the same path in the current user's store. Shared values sit under the subkey
// "prefs", the news settings of one screen saver under a subkey named after it.
inline constexpr std::string_view kPreferencesBaseKey = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\";
inline constexpr std::string_view kSharedPreferencesSubkey = "prefs";
// Stands for "never stored" in ProxyAddress and RssAddresses.
inline constexpr std::string_view kNotStoredMarker = "@@@";
inline constexpr std::size_t kMaxProxyAddressLength = 128;
inline constexpr std::size_t kMaxProxyCredentialLength = 64;

// The user's choices kept in the preferences store. The members start at the values an empty
// store gives.
struct Preferences {
    bool muteSound = false;
    bool multiMonitorEnabled = true;
    bool useProxy = false;
    bool useProxyAuthentication = false;
    std::string proxyAddress;
    int proxyPort = 0;
    std::string proxyLogin;
    // A secret: it is kept in the store's plain text form because the settings read it back,
    // but it is never written to any output or message.
    std::string proxyPassword;
    // The stored feed list as read, the marker when the user never stored one.
    std::string storedFeeds{kNotStoredMarker};
    // The user's own feed list (possibly empty); absent when none was stored.
    std::optional<std::string> userFeeds;
    bool useRss = true;
};

Preferences& ThePreferences();

// The proxy settings of the system, read by the news download when the user never stored any.
struct SystemProxySettings {
    bool useProxy = false;
    std::string proxyAddress;
    int proxyPort = 0;
};
using SystemProxyReader = std::function<SystemProxySettings()>;
// Installs the reader LoadPreferences asks; without one the system is taken to have no proxy.
void SetSystemProxyReader(SystemProxyReader reader);

// The key of the shared values and the key of one screen saver's own values.
[[nodiscard]] std::string SharedPreferencesKey();
[[nodiscard]] std::string SaverPreferencesKey(std::string_view saverName);

// Reads ThePreferences() from the host's store in the documented order: shared values, the
// proxy (the stored one, or the system's when none was ever stored), the saver's feed list and
// news switch. Each value comes from the current user's copy of its key when there is one,
// else from the local machine's. Multi-monitor display is off whenever the monitor table holds
// one monitor.
void LoadPreferences();

// Writes ThePreferences() back; the multi-monitor choice only when there is more than one
// monitor. Each value goes to the local machine's key, or to the current user's when the
// machine's refuses it (and to the user's copy too when there is one).
void SavePreferences();

} // namespace showsaver
