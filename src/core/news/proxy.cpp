#include "core/news/proxy.h"

#include "core/base/text.h"
#include "core/saver/preferences.h"
#include "platform/services.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace showsaver {

namespace {

// The system's proxy text names at most this many entries that are looked at.
constexpr int kProxyEntries = 5;
constexpr std::size_t kMaxProxyAddress = 128;

// The index-th piece of text split at separator; empty when there are fewer pieces.
std::string_view Piece(std::string_view text, char separator, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) {
            return {};
        }
        text.remove_prefix(at + 1);
    }
    return text.substr(0, text.find(separator));
}

// The decimal number at the start of the text, 0 when it starts with no digit. Digits beyond
// what 32 bits hold keep the largest number.
std::int32_t LeadingNumber(std::string_view text) {
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = std::min<std::int64_t>(value * 10 + (c - '0'),
                                       std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(value);
}

void SplitHostPort(std::string_view text, std::string& host, std::int32_t& port) {
    const std::size_t colon = text.find(':');
    host = std::string(text.substr(0, colon));
    port = colon == std::string_view::npos ? 0 : LeadingNumber(text.substr(colon + 1));
}

} // namespace

void ParseProxyServer(std::string_view text, std::string& host, std::int32_t& port) {
    const std::string trimmed = TrimWhiteSpace(text);
    text = trimmed;
    host.clear();
    port = 0;
    if (text.empty()) {
        return;
    }
    for (int i = 0; i < kProxyEntries; ++i) {
        const std::string_view entry = Piece(text, ';', i);
        const std::size_t equals = entry.find('=');
        const std::string_view key = entry.substr(0, equals);
        if (key == "http") {
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
            SplitHostPort(value, host, port);
            return;
        }
    }
    SplitHostPort(text, host, port);
}

SystemProxySettings ReadSystemProxy() {
    platform::IPreferenceStore* store = platform::Host().preferences;
    std::optional<std::string> server;
    std::optional<std::uint32_t> enable;
    if (store != nullptr) {
        server =
            store->ReadString(platform::Hive::CurrentUser, kInternetSettingsKey, "ProxyServer");
        enable = store->ReadDword(platform::Hive::CurrentUser, kInternetSettingsKey, "ProxyEnable");
    }
    SystemProxySettings system;
    if (server && !server->empty()) {
        std::int32_t port = 0;
        ParseProxyServer(*server, system.proxyAddress, port);
        system.proxyPort = port;
        system.proxyAddress.resize(std::min(system.proxyAddress.size(), kMaxProxyAddress));
    }
    // An unreadable switch counts as set, as the system does, but only when a proxy is named:
    // a switch set without a proxy host would make every raw download fail.
    system.useProxy = enable ? *enable != 0 : !system.proxyAddress.empty();
    return system;
}

void UseSystemProxyAsFallback() {
    SetSystemProxyReader(ReadSystemProxy);
}

void ReadSystemProxySettings() {
    Preferences& prefs = ThePreferences();
    SystemProxySettings system = ReadSystemProxy();
    prefs.proxyAddress = std::move(system.proxyAddress);
    prefs.proxyPort = system.proxyPort;
    prefs.useProxy = system.useProxy;
}

} // namespace showsaver
