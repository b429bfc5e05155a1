/*
 * Opens blocking IPv4 TCP connections and looks up service ports. Connect resolves the host
 * through LookUp, creates the socket and hands the descriptor to a PosixConnection at once, so any
 * later failure closes it; the connection owns the descriptor until it is destroyed. SendAll and
 * Receive repeat calls cut short by a signal.
 */
#include "hosts/posix/posix_sockets.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace showsaver::posix {

namespace {

class PosixConnection final : public platform::ISocketConnection {
public:
    explicit PosixConnection(int fd) : m_fd(fd) {}
    ~PosixConnection() override { ::close(m_fd); }
    PosixConnection(const PosixConnection&) = delete;
    PosixConnection& operator=(const PosixConnection&) = delete;

    bool SendAll(ByteView bytes) override {
        while (!bytes.empty()) {
            // send may take only part of the bytes; subspan moves past what went out. On failure
            // some bytes may already have been sent.
            const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent <= 0) {
                return false;
            }
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        }
        return true;
    }

    std::ptrdiff_t Receive(void* dst, std::size_t count) override {
        for (;;) {
            // The result of recv as it stands: the number of bytes, 0 once the peer has closed, or
            // -1 on any error other than an interruption.
            const ssize_t received = ::recv(m_fd, dst, count, 0);
            if (received < 0 && errno == EINTR) {
                continue;
            }
            return received;
        }
    }

private:
    int m_fd;
};

// The first IPv4 address of the host: a dotted text as it stands, any other name looked up.
bool LookUp(const std::string& host, in_addr& address) {
    // inet_pton takes only the dotted four-part form, so such text needs no lookup.
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    // Only the first result is used; it is copied before the list is freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

} // namespace

std::optional<std::uint16_t> PosixSockets::ServicePort(std::string_view service,
                                                       std::string_view protocol) {
    const std::string name(service);
    const std::string proto(protocol);
    servent entry{};
    servent* result = nullptr;
    std::array<char, 1024> buffer{};
    // The reentrant form writes into a local buffer. A nonzero return (such as a buffer too small)
    // or a null result (unknown service) both give nothing.
    if (::getservbyname_r(name.c_str(), proto.c_str(), &entry, buffer.data(), buffer.size(),
                          &result) != 0 ||
        result == nullptr) {
        return std::nullopt;
    }
    // s_port holds the port in network order inside an int; the cast and ntohs turn it into host
    // order.
    return ntohs(static_cast<std::uint16_t>(result->s_port));
}

std::unique_ptr<platform::ISocketConnection> PosixSockets::Connect(const std::string& host,
                                                                   std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (host.empty() || !LookUp(host, address.sin_addr)) {
        return nullptr;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    // Wrapped before connect, so a failed connect closes the descriptor when the pointer goes out
    // of scope.
    auto connection = std::make_unique<PosixConnection>(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return nullptr;
    }
    return connection;
}

} // namespace showsaver::posix
