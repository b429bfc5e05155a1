#pragma once

#include "support/temp_folder.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace showsaver::testing {

// An https server on 127.0.0.1 for the tests, with a certificate made when it starts (a fresh
// key, the names "localhost" and 127.0.0.1) and written to a PEM file a client can trust for the
// test only. It answers one connection per reply, in order, like LocalTcpServer. With a stall
// point it sends only that many bytes of the last reply, then holds the connection open until
// Release() (or a bounded time) before it closes it.
class LocalTlsServer {
public:
    static constexpr std::size_t kNoStall = static_cast<std::size_t>(-1);

    explicit LocalTlsServer(std::vector<std::string> replies, std::size_t stallAfter = kNoStall);
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    [[nodiscard]] std::uint16_t Port() const { return m_port; }
    // The server's certificate as a PEM file.
    [[nodiscard]] const std::string& CertificateFile() const { return m_certificateFile; }
    // True once the stalled reply's first part has been sent.
    [[nodiscard]] bool WaitUntilStalled();
    // Lets a stalled reply end (the connection closes).
    void Release();
    // Waits for the server to stop and returns the requests it received.
    [[nodiscard]] const std::vector<std::string>& Requests();

private:
    void Serve();

    TempFolder m_folder;
    std::vector<std::string> m_replies;
    std::size_t m_stallAfter;
    std::vector<std::string> m_requests;
    std::string m_certificateFile;
    void* m_context = nullptr; // SSL_CTX
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stalled = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace showsaver::testing
