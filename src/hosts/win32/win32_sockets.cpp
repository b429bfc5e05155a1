// Plain TCP streams through WinSock 1.1: the library is started for each connection and
// cleaned up when the connection ends, so nothing stays running between downloads.
#include "hosts/win32/win32_services.h"

#include <cstring>
#include <winsock2.h>

namespace showsaver::win32 {

namespace {

// Starts WinSock asking for version 1.1; false (and nothing left running) when it can't be had.
[[nodiscard]] bool StartWinSock() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        return false;
    }
    if (data.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
        return false;
    }
    return true;
}

class WinSockConnection final : public platform::ISocketConnection {
public:
    explicit WinSockConnection(SOCKET socket) : m_socket(socket) {}
    ~WinSockConnection() override {
        closesocket(m_socket);
        WSACleanup();
    }
    WinSockConnection(const WinSockConnection&) = delete;
    WinSockConnection& operator=(const WinSockConnection&) = delete;

    [[nodiscard]] bool SendAll(ByteView bytes) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const std::size_t left = bytes.size() - sent;
            const int piece = left > 0x10000 ? 0x10000 : static_cast<int>(left);
            const int result =
                send(m_socket, reinterpret_cast<const char*>(bytes.data() + sent), piece, 0);
            if (result <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(result);
        }
        return true;
    }

    [[nodiscard]] std::ptrdiff_t Receive(void* dst, std::size_t count) override {
        const int asked = count > 0x10000 ? 0x10000 : static_cast<int>(count);
        const int result = recv(m_socket, static_cast<char*>(dst), asked, 0);
        return result == SOCKET_ERROR ? -1 : result;
    }

private:
    SOCKET m_socket;
};

} // namespace

std::optional<std::uint16_t> Win32Sockets::ServicePort(std::string_view service,
                                                       std::string_view protocol) {
    if (!StartWinSock()) {
        return std::nullopt;
    }
    const std::string serviceName(service);
    const std::string protocolName(protocol);
    const servent* entry = getservbyname(serviceName.c_str(), protocolName.c_str());
    std::optional<std::uint16_t> port;
    if (entry != nullptr) {
        port = ntohs(static_cast<u_short>(entry->s_port));
    }
    WSACleanup();
    return port;
}

std::unique_ptr<platform::ISocketConnection> Win32Sockets::Connect(const std::string& host,
                                                                   std::uint16_t port) {
    if (!StartWinSock()) {
        return nullptr;
    }
    // A dotted IPv4 text is looked up by address, any other name by name.
    const unsigned long dotted = inet_addr(host.c_str());
    const hostent* entry =
        dotted != INADDR_NONE
            ? gethostbyaddr(reinterpret_cast<const char*>(&dotted), sizeof dotted, AF_INET)
            : gethostbyname(host.c_str());
    in_addr address{};
    if (entry != nullptr && entry->h_addrtype == AF_INET && entry->h_length == 4 &&
        entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr) {
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    } else if (dotted != INADDR_NONE) {
        // A dotted address with no name behind it still names the machine to connect to.
        address.s_addr = dotted;
    } else {
        WSACleanup();
        return nullptr;
    }
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        WSACleanup();
        return nullptr;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr = address;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        closesocket(socket);
        WSACleanup();
        return nullptr;
    }
    return std::make_unique<WinSockConnection>(socket);
}

} // namespace showsaver::win32
