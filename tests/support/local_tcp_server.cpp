/*
 * Runs a loopback test server on its own thread and redirects the core's socket connections to it.
 * BindLoopback takes a port the system picks on 127.0.0.1. The constructor listens there and
 * starts Serve, which handles one client per queued reply: it accepts the client, reads its
 * request with ReadRequest, sends the reply with SendAll and closes the connection. The server
 * thread fills m_requests, and Requests() and the destructor join that thread first.
 * RedirectingSockets records each host and port it is asked for and connects to the test port
 * instead.
 */
#include "support/local_tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace showsaver::testing {

namespace {

// How long the server waits for a connection or for the next part of a request.
constexpr int kWaitMilliseconds = 10000;
// A request longer than this is read no further.
constexpr std::size_t kMaxRequest = 64 * 1024;

bool WaitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    // poll returns 1 only when the descriptor is readable; a timeout (0) and an error (-1) both
    // count as not ready, which ends the caller's loop.
    return ::poll(&entry, 1, kWaitMilliseconds) == 1;
}

int BindLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname then reads back the one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string ReadRequest(int fd) {
    std::string request;
    char piece[512];
    // Reading stops at the blank line that ends the headers, at kMaxRequest, after a wait with no
    // data, or when the client closes; body bytes are kept only if they came in the same pieces as
    // the headers.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest &&
           WaitReadable(fd)) {
        const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
        if (got <= 0) {
            break;
        }
        request.append(piece, static_cast<std::size_t>(got));
    }
    return request;
}

void SendAll(int fd, const std::string& reply) {
    std::size_t done = 0;
    while (done < reply.size()) {
        // The client may stop reading early (it cuts long replies); that ends the sending.
        const ssize_t sent = ::send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        // With MSG_NOSIGNAL a closed peer makes send fail instead of raising SIGPIPE, so the reply
        // is just cut short.
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

} // namespace

LocalTcpServer::LocalTcpServer(std::vector<std::string> replies) : m_replies(std::move(replies)) {
    m_listener = BindLoopback(m_port);
    if (::listen(m_listener, 4) != 0) {
        ::close(m_listener);
        throw std::runtime_error("listen failed");
    }
    // The thread starts last, after m_listener is listening and m_replies is filled, since Serve
    // reads both.
    m_thread = std::thread([this] { Serve(); });
}

LocalTcpServer::~LocalTcpServer() {
    // Joining waits until Serve has used up its replies or timed out, up to kWaitMilliseconds for
    // each missing connection; only then is the listener closed.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_listener);
}

const std::vector<std::string>& LocalTcpServer::Requests() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return m_requests;
}

void LocalTcpServer::Serve() {
    // Each reply takes one connection, so three replies need three separate client connects.
    for (const std::string& reply : m_replies) {
        if (!WaitReadable(m_listener)) {
            return;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        // The request is recorded even when it is empty or cut short, so Requests() holds one
        // entry for each accepted connection.
        m_requests.push_back(ReadRequest(client));
        SendAll(client, reply);
        ::close(client);
    }
}

std::unique_ptr<platform::ISocketConnection> RedirectingSockets::Connect(const std::string& host,
                                                                         std::uint16_t port) {
    asked.emplace_back(host, port);
    // The call is added to asked before the target is checked, so failed connections are recorded
    // too.
    if (m_target == 0) {
        return nullptr;
    }
    return PosixSockets::Connect("127.0.0.1", m_target);
}

std::uint16_t UnusedLocalPort() {
    std::uint16_t port = 0;
    ::close(BindLoopback(port));
    return port;
}

} // namespace showsaver::testing
