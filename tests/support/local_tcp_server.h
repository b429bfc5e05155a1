#pragma once

#include "hosts/posix/posix_sockets.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace showsaver::testing {

// A TCP server on 127.0.0.1 at a port the system picks, serving on a thread of its own. It
// answers one connection per reply, in order: it reads the request up to its empty line (or
// until the client stops sending), sends the reply and closes. It waits a bounded time for each
// connection and each request, so it always stops by itself.
class LocalTcpServer {
public:
    explicit LocalTcpServer(std::vector<std::string> replies);
    ~LocalTcpServer();
    LocalTcpServer(const LocalTcpServer&) = delete;
    LocalTcpServer& operator=(const LocalTcpServer&) = delete;

    [[nodiscard]] std::uint16_t Port() const { return m_port; }
    // Waits for the server to stop and returns the requests it received, byte for byte.
    [[nodiscard]] const std::vector<std::string>& Requests();

private:
    void Serve();

    std::vector<std::string> m_replies;
    std::vector<std::string> m_requests;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

// Sockets that record where the core asked to connect and connect every request to one port
// on 127.0.0.1 instead, so a local test server stands in for port 80 of any host. With target 0
// every connection fails.
class RedirectingSockets final : public posix::PosixSockets {
public:
    explicit RedirectingSockets(std::uint16_t target) : m_target(target) {}
    [[nodiscard]] std::unique_ptr<platform::ISocketConnection> Connect(const std::string& host,
                                                                       std::uint16_t port) override;

    std::vector<std::pair<std::string, std::uint16_t>> asked;

private:
    std::uint16_t m_target;
};

// A port on 127.0.0.1 where nothing listens (taken from the system and given back at once).
[[nodiscard]] std::uint16_t UnusedLocalPort();

} // namespace showsaver::testing
