#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {

// An address opened through the system's Internet client library. Destroying it closes the
// address handle and then the library session it was opened in.
class IUrlReader {
public:
    virtual ~IUrlReader() = default;
    // Reads the next piece of at most count bytes; 0 at the end or when a read fails.
    [[nodiscard]] virtual std::size_t Read(void* dst, std::size_t count) = 0;
};

// The proxy a download goes through: the user's own settings, copied when the download starts.
struct InternetProxy {
    bool use = false;
    std::string address;
    std::int32_t port = 0;
    bool authenticate = false;
    std::string login;
    // A secret: never written to any output.
    std::string password;
};

// The system's own ways to the Internet (URLMon, WinInet and the dial-up switches on Windows).
// A host without them reports every call as failed. One object may be used from several threads.
class IInternet {
public:
    virtual ~IInternet() = default;
    // Downloads address through the system's URL download-to-cache service and returns the
    // name of the cache file it wrote; nothing when the service is missing or fails. The caller
    // reads the file and deletes it.
    [[nodiscard]] virtual std::optional<std::string>
    DownloadToCacheFile(const std::string& address) = 0;
    // Opens address (http, https or ftp) through the system's Internet client library with the
    // given user agent, checking the server's certificate. A library that has a proxy
    // configuration of its own (the system's) uses that one, any other the given proxy. Null
    // when the library is missing, the open fails or the server answers with an error status.
    [[nodiscard]] virtual std::unique_ptr<IUrlReader>
    OpenUrl(const std::string& address, std::string_view userAgent, const InternetProxy& proxy) = 0;
    // The system's automatic dial-up switch: 1 on, 0 off, -1 when it cannot be read.
    [[nodiscard]] virtual std::int32_t GetAutodial() = 0;
    // Sets the automatic dial-up switch (0 off, anything else on); failures are ignored.
    virtual void SetAutodial(std::int32_t enabled) = 0;
};

} // namespace showsaver::platform
