#pragma once

#include "platform/internet.h"
#include "platform/sockets.h"

#include <string>
#include <string_view>

namespace showsaver {

// The longest request path the raw download sends, after encoding.
inline constexpr std::size_t kMaxRequestPath = 1023;

// The raw request for path on host: "GET /path" (or "GET http://host/path" through the proxy
// when it is on, then its Basic authorisation line when that is on) and an empty line.
// No protocol version and no further headers are sent. Spaces in the path become '+'; a
// literal '+' becomes "%2B" and control characters are percent-encoded. Empty when the host
// holds control characters or spaces, or the encoded path is longer than kMaxRequestPath.
[[nodiscard]] std::string BuildHttpRequest(std::string_view host, std::string_view path,
                                           const platform::InternetProxy& proxy);

// Fetches path from host (or through the proxy when it is on) with the raw request over a plain
// TCP socket and returns every byte the server sent, headers included, at most 8 MiB. Empty on
// any failure or without sockets. Sets no time-out.
[[nodiscard]] std::string HttpGet(platform::ISockets* sockets, const platform::InternetProxy& proxy,
                                  const std::string& host, std::string_view path);

} // namespace showsaver
