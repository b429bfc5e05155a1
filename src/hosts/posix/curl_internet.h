#pragma once

#include "platform/internet.h"

#include <string>

namespace showsaver::posix {

// The Internet client library of the Linux and headless hosts, on libcurl: http, https and ftp,
// redirects followed (to http and https only), the server's certificate and name always
// checked against the system's trusted authorities, and the user's proxy of the preferences
// (never one from the environment). These hosts have no URL download-to-cache service and no
// automatic dial-up: those calls report failure.
class CurlInternet final : public platform::IInternet {
public:
    // trustedCertificates names a PEM file of the authorities to trust instead of the system's;
    // empty uses the system's.
    explicit CurlInternet(std::string trustedCertificates = {});

    [[nodiscard]] std::optional<std::string>
    DownloadToCacheFile(const std::string& address) override;
    [[nodiscard]] std::unique_ptr<platform::IUrlReader>
    OpenUrl(const std::string& address, std::string_view userAgent,
            const platform::InternetProxy& proxy) override;
    [[nodiscard]] std::int32_t GetAutodial() override { return -1; }
    void SetAutodial(std::int32_t) override {}

private:
    std::string m_trustedCertificates;
};

} // namespace showsaver::posix
