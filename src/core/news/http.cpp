#include "core/news/http.h"

#include "core/news/base64.h"
#include "core/news/feed_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace showsaver {

namespace {

// The raw download receives in pieces of this size.
constexpr std::size_t kReceivePiece = 1024;
constexpr std::uint16_t kDefaultHttpPort = 80;

bool IsControl(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return byte < 0x20 || byte == 0x7F;
}

void AppendPercent(std::string& out, char c) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const auto byte = static_cast<std::uint8_t>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// The path as the request line carries it. Spaces become '+', so a literal '+' is sent as
// "%2B" to stay a plus sign for the server; a control character (a line end above all) would
// end the request line early and let the address add lines of its own, so it is
// percent-encoded too.
std::string EncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        if (c == ' ') {
            out += '+';
        } else if (c == '+' || IsControl(c)) {
            AppendPercent(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string BuildHttpRequest(std::string_view host, std::string_view path,
                             const platform::InternetProxy& proxy) {
    for (const char c : host) {
        // The host goes into the proxy's request line as it stands; one that could split or
        // end that line is no host name and is refused.
        if (c == ' ' || IsControl(c)) {
            return {};
        }
    }
    const std::string encodedPath = EncodePath(path);
    // A path too long for the request buffer is refused rather than cut: a cut path would ask
    // the server for another resource.
    if (encodedPath.size() > kMaxRequestPath) {
        return {};
    }
    std::string request = "GET ";
    if (proxy.use) {
        request += "http://";
        request += host;
    }
    request += '/';
    request += encodedPath;
    request += "\r\n";
    if (proxy.use && proxy.authenticate) {
        request += "Proxy-Authorization: Basic ";
        request += Base64Encode(proxy.login + ":" + proxy.password);
        request += "\r\n";
    }
    request += "\r\n";
    return request;
}

std::string HttpGet(platform::ISockets* sockets, const platform::InternetProxy& proxy,
                    const std::string& host, std::string_view path) {
    if (sockets == nullptr) {
        return {};
    }
    const std::string request = BuildHttpRequest(host, path, proxy);
    if (request.empty()) {
        return {};
    }
    std::string server = host;
    std::uint16_t port = kDefaultHttpPort;
    if (proxy.use) {
        // A port outside the TCP range can't be reached; it fails like an unreachable proxy
        // instead of being cut to 16 bits.
        if (proxy.port < 1 || proxy.port > 0xFFFF) {
            return {};
        }
        server = proxy.address;
        port = static_cast<std::uint16_t>(proxy.port);
    } else {
        port = sockets->ServicePort("http", "tcp").value_or(kDefaultHttpPort);
    }
    const std::unique_ptr<platform::ISocketConnection> connection = sockets->Connect(server, port);
    if (connection == nullptr || !connection->SendAll(AsBytes(request))) {
        return {};
    }
    FeedText text;
    std::array<char, kReceivePiece> piece{};
    for (;;) {
        const std::ptrdiff_t received = connection->Receive(piece.data(), piece.size());
        if (received <= 0) {
            break;
        }
        const auto count = std::min(static_cast<std::size_t>(received), piece.size());
        if (!text.Append(std::string_view(piece.data(), count))) {
            break;
        }
    }
    return text.Take();
}

} // namespace showsaver
