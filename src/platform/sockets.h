#pragma once

#include "core/base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {

// One connected TCP stream. Destroying it closes the connection (and, where the system needs
// it, releases the socket library again).
class ISocketConnection {
public:
    virtual ~ISocketConnection() = default;
    // Sends every byte, retrying short sends; false when the connection failed.
    [[nodiscard]] virtual bool SendAll(ByteView bytes) = 0;
    // Waits for the next piece of at most count bytes. Returns the number of bytes received,
    // 0 when the peer closed the connection, or a negative number on an error. No time-out.
    [[nodiscard]] virtual std::ptrdiff_t Receive(void* dst, std::size_t count) = 0;
};

// Plain TCP sockets (POSIX sockets, or WinSock 1.1 on Windows).
class ISockets {
public:
    virtual ~ISockets() = default;
    // The port of a service in the system's services list ("http" over "tcp"), or nothing when
    // it is not listed.
    [[nodiscard]] virtual std::optional<std::uint16_t> ServicePort(std::string_view service,
                                                                   std::string_view protocol) = 0;
    // Starts the socket library when needed, looks the host up (a dotted IPv4 text by address,
    // any other by name; the first IPv4 address of the entry) and connects a TCP stream to
    // port. Null when any of it fails.
    [[nodiscard]] virtual std::unique_ptr<ISocketConnection> Connect(const std::string& host,
                                                                     std::uint16_t port) = 0;
};

} // namespace showsaver::platform
