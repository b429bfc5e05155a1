#pragma once

#include <cstdint>
#include <string>

namespace showsaver {

// The user's choices kept in the preferences store.
struct Preferences {
    bool muteSound = false;
    bool multiMonitorEnabled = false;
    // The HTTP proxy of the raw feed download: host name or dotted IPv4 address (at most 128
    // characters), its TCP port, and Basic authentication (login and password at most 64
    // characters each). The password is a secret: it never appears in a log or a message.
    std::string proxyAddress;
    std::int32_t proxyPort = 0;
    bool useProxy = false;
    bool useProxyAuthentication = false;
    std::string proxyLogin;
    std::string proxyPassword;
};

Preferences& ThePreferences();

} // namespace showsaver
