#pragma once

#include "platform/sockets.h"

namespace showsaver::posix {

// TCP sockets through the POSIX calls: IPv4 only, blocking, no time-outs, and no SIGPIPE when
// the peer has gone.
class PosixSockets : public platform::ISockets {
public:
    [[nodiscard]] std::optional<std::uint16_t> ServicePort(std::string_view service,
                                                           std::string_view protocol) override;
    [[nodiscard]] std::unique_ptr<platform::ISocketConnection> Connect(const std::string& host,
                                                                       std::uint16_t port) override;
};

} // namespace showsaver::posix
