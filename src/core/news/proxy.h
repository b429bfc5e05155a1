#pragma once

#include "core/saver/preferences.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// Where the system keeps its Internet settings (current user).
inline constexpr std::string_view kInternetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The proxy host and port of a system proxy text: the "http=" entry among the first five
// ';'-separated entries ('http=proxy:8080;ftp=other:21'), or else the whole text
// ('proxy:3128'). An empty text gives an empty host and port 0.
void ParseProxyServer(std::string_view text, std::string& host, std::int32_t& port);

// The system's proxy from its Internet settings: the address and port of its proxy text and its
// switch. The preferences ask it when the user never stored a proxy.
[[nodiscard]] SystemProxySettings ReadSystemProxy();

// Makes the system's proxy settings the preferences' fallback, so the preferences follow the
// system when the user never stored a proxy. The hosts call it at start-up, for every mode: the
// settings dialog stores what it read, so it must read the same as the show.
void UseSystemProxyAsFallback();

// Fills the proxy address, port and switch of the preferences from the system's Internet
// settings; authentication keeps its defaults.
void ReadSystemProxySettings();

} // namespace showsaver
