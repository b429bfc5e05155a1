#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// What became of a request to open a web address.
enum class OpenLinkResult {
    // The system's opener was started with the address.
    Opened,
    // The address is not one the saver opens; nothing was started and nobody is told.
    Refused,
    // The opener could not be started.
    Failed,
};

// The message callers show when the opener could not be started.
inline constexpr std::string_view kBrowserFailedMessage =
    "Unspecified error when trying to open Internet browser.";

// The address as it is handed to the opener: surrounding white space removed, a "www." address
// completed with "http://"; nothing for any address that is not http, https, ftp or mailto or
// that holds control characters. Addresses come from feeds and packages, so nothing else (a
// local program, a file, a script scheme) is ever opened.
[[nodiscard]] std::optional<std::string> OpenableAddress(std::string_view address);

// Opens a web or mail address in the user's browser or mail program through the host's shell,
// as one argument and without waiting for it.
[[nodiscard]] OpenLinkResult OpenLink(std::string_view address);

} // namespace showsaver
