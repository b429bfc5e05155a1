#include "support/local_tls_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace showsaver::testing {

namespace {

constexpr int kWaitMilliseconds = 10000;
constexpr std::size_t kMaxRequest = 64 * 1024;
// Bounds both sides of the stall handshake, so neither WaitUntilStalled nor a stalled Serve waits
// longer than 20 seconds.
constexpr auto kLongestStall = std::chrono::seconds(20);

bool WaitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, kWaitMilliseconds) == 1;
}

// A self-signed certificate for localhost and 127.0.0.1 with a fresh P-256 key, valid from an hour
// ago for a day.
std::pair<EVP_PKEY*, X509*> MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr) {
        throw std::runtime_error("key or certificate not made");
    }
    // A version value of 2 means an X.509 v3 certificate, which the extensions added below
    // require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The start is set an hour back, so small clock differences between client and server still
    // find the certificate valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equals subject, because the certificate is signed with its own key below.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The same certificate is passed as both issuer and subject, so the extensions are built
    // against itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            throw std::runtime_error("certificate extension not made");
        }
        X509_add_ext(cert, extension, -1);
        // X509_add_ext stores its own copy, so the extension made here is freed.
        X509_EXTENSION_free(extension);
    }
    if (X509_sign(cert, key, EVP_sha256()) == 0) {
        throw std::runtime_error("certificate not signed");
    }
    return {key, cert};
}

} // namespace

LocalTlsServer::LocalTlsServer(std::vector<std::string> replies, std::size_t stallAfter)
    : m_replies(std::move(replies)), m_stallAfter(stallAfter) {
    const auto [key, cert] = MakeCertificate();
    // m_folder is the first member, so its folder already exists when this body runs.
    m_certificateFile = (m_folder.Path() / "server.pem").string();
    if (FILE* file = std::fopen(m_certificateFile.c_str(), "w")) {
        PEM_write_X509(file, cert);
        std::fclose(file);
    }
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate(context, cert) != 1 ||
        SSL_CTX_use_PrivateKey(context, key) != 1) {
        throw std::runtime_error("TLS context not made");
    }
    // After the use calls the context holds its own references to the certificate and key, so the
    // local ones are released here.
    X509_free(cert);
    EVP_PKEY_free(key);
    m_context = context;

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port stays 0 in the zeroed address, so the system picks one and getsockname reports it.
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::listen(m_listener, 4) != 0) {
        throw std::runtime_error("listening socket not made");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LocalTlsServer::~LocalTlsServer() {
    // Release comes before the join, so a Serve stalled on the last reply wakes at once instead of
    // waiting out kLongestStall.
    Release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

bool LocalTlsServer::WaitUntilStalled() {
    std::unique_lock lock(m_mutex);
    // Returns false if 20 seconds pass without a stall, for example when the server never reached
    // its last reply.
    return m_changed.wait_for(lock, kLongestStall, [this] { return m_stalled; });
}

void LocalTlsServer::Release() {
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

const std::vector<std::string>& LocalTlsServer::Requests() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return m_requests;
}

void LocalTlsServer::Serve() {
    for (std::size_t index = 0; index < m_replies.size(); ++index) {
        if (!WaitReadable(m_listener)) {
            return;
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        SSL_set_fd(ssl, fd);
        std::string request;
        // A failed handshake still records an empty request, so Requests() keeps one entry per
        // accepted connection.
        if (SSL_accept(ssl) == 1) {
            char piece[512];
            // SSL_read here has no poll timeout around it; it returns only on data, close or
            // error.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest) {
                const int got = SSL_read(ssl, piece, sizeof piece);
                if (got <= 0) {
                    break;
                }
                request.append(piece, static_cast<std::size_t>(got));
            }
            const std::string& reply = m_replies[index];
            // Only the last reply stalls, and only when the stall point is shorter than it. With
            // kNoStall, the largest size_t, it never stalls. With a last reply of 100 bytes and
            // stallAfter 40, it sends 40 bytes and waits.
            const bool stall = index + 1 == m_replies.size() && m_stallAfter < reply.size();
            const std::size_t size = stall ? m_stallAfter : reply.size();
            // A stall point of 0 sends nothing, yet the handshake is done and the connection still
            // stalls.
            if (size > 0) {
                SSL_write(ssl, reply.data(), static_cast<int>(size));
            }
            if (stall) {
                std::unique_lock lock(m_mutex);
                m_stalled = true;
                // This wakes WaitUntilStalled. The same condition variable later carries Release's
                // signal, and the two predicates keep the two waits apart.
                m_changed.notify_all();
                m_changed.wait_for(lock, kLongestStall, [this] { return m_released; });
            }
            // SSL_shutdown sends close_notify, so the client sees a clean end of the stream.
            SSL_shutdown(ssl);
        }
        m_requests.push_back(std::move(request));
        SSL_free(ssl);
        ::close(fd);
    }
}

} // namespace showsaver::testing
