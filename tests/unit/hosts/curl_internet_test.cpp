#include "core/news/feed_download.h"
#include "hosts/headless/headless_host.h"
#include "hosts/posix/curl_internet.h"
#include "support/local_tcp_server.h"
#include "support/local_tls_server.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::LocalTcpServer;
using testing::LocalTlsServer;

// Reads everything an opened address gives.
std::string ReadAll(platform::IUrlReader& reader) {
    std::string text;
    char piece[1024];
    for (std::size_t n; (n = reader.Read(piece, sizeof piece)) > 0;) {
        text.append(piece, n);
    }
    return text;
}

std::string Reply(std::string_view status, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

std::string Address(std::string_view scheme, std::uint16_t port, std::string_view path) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + std::string(path);
}

TEST(CurlInternet, AnHttpsFeedComesWithTheUserAgentFromAServerItTrusts) {
    const std::string body = "<rss version=\"2.0\">caf\xC3\xA9</rss>";
    LocalTlsServer server({Reply("200 OK", body)});
    posix::CurlInternet internet(server.CertificateFile());
    const auto reader = internet.OpenUrl(Address("https", server.Port(), "/news/feed.xml"),
                                         "BrenvikVREL/1.0", platform::InternetProxy{});
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), body);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string& request = server.Requests()[0];
    EXPECT_TRUE(request.starts_with("GET /news/feed.xml HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: BrenvikVREL/1.0\r\n"), std::string::npos) << request;
}

TEST(CurlInternet, AServerThatIsNotTrustedOrAnswersWithAnErrorGivesNothing) {
    {
        // The system's authorities know nothing of the test's certificate.
        LocalTlsServer server({Reply("200 OK", "secret feed")});
        posix::CurlInternet internet;
        EXPECT_EQ(
            internet.OpenUrl(Address("https", server.Port(), "/f"), "a", platform::InternetProxy{}),
            nullptr);
    }
    {
        LocalTlsServer server({Reply("404 Not Found", "<html>no such page</html>")});
        posix::CurlInternet internet(server.CertificateFile());
        EXPECT_EQ(
            internet.OpenUrl(Address("https", server.Port(), "/f"), "a", platform::InternetProxy{}),
            nullptr);
    }
    posix::CurlInternet internet;
    for (const char* address : {"file:///etc/passwd", "gopher://127.0.0.1/", ""}) {
        EXPECT_EQ(internet.OpenUrl(address, "a", platform::InternetProxy{}), nullptr) << address;
    }
    EXPECT_EQ(internet.DownloadToCacheFile("http://example.com/"), std::nullopt);
    EXPECT_EQ(internet.GetAutodial(), -1);
}

TEST(CurlInternet, TheUsersProxyCarriesTheRequestWithItsCredentials) {
    LocalTcpServer proxyServer({Reply("200 OK", "through the proxy")});
    posix::CurlInternet internet;
    platform::InternetProxy proxy;
    proxy.use = true;
    proxy.address = "127.0.0.1";
    proxy.port = proxyServer.Port();
    proxy.authenticate = true;
    proxy.login = "reader";
    proxy.password = "s3cret:pw";
    const auto reader = internet.OpenUrl("http://feeds.example/rss.xml", "a", proxy);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), "through the proxy");
    ASSERT_EQ(proxyServer.Requests().size(), 1u);
    const std::string& request = proxyServer.Requests()[0];
    EXPECT_TRUE(request.starts_with("GET http://feeds.example/rss.xml HTTP/1.1\r\n"));
    // "reader:s3cret:pw" in Base64, worked out by hand. Compared without printing the request.
    EXPECT_TRUE(request.find("\r\nProxy-Authorization: Basic cmVhZGVyOnMzY3JldDpwdw==\r\n") !=
                std::string::npos);
}

TEST(CurlInternet, WithoutTheUsersProxyNoProxyFromTheEnvironmentIsUsed) {
    LocalTcpServer server({Reply("200 OK", "direct")});
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(testing::UnusedLocalPort());
    ::setenv("http_proxy", deadProxy.c_str(), 1);
    ::setenv("ALL_PROXY", deadProxy.c_str(), 1);
    posix::CurlInternet internet;
    const auto reader =
        internet.OpenUrl(Address("http", server.Port(), "/f"), "a", platform::InternetProxy{});
    ::unsetenv("http_proxy");
    ::unsetenv("ALL_PROXY");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), "direct");
}

TEST(CurlInternet, TheHeadlessHostFetchesAnHttpsAtomFeedInUtf8) {
    const std::string atom =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
        "<title>Caf\xC3\xA9 \xE2\x80\x94 News</title><entry><title>\xD0\x9F\xD1\x80\xD0\xB8"
        "\xD0\xB2\xD0\xB5\xD1\x82</title><link href=\"https://n.example/1\"/>"
        "<updated>2026-12-13T08:00:00Z</updated><summary>\xE6\x97\xA5\xE6\x9C\xAC</summary>"
        "</entry></feed>";
    LocalTlsServer server({Reply("200 OK", atom)});
    headless::HeadlessHost host;
    platform::Host().internet = std::make_shared<posix::CurlInternet>(server.CertificateFile());
    auto job = std::make_shared<DownloadJob>();
    job->m_pszAddresses = Address("https", server.Port(), "/atom.xml");
    job->m_pChannel = std::make_shared<CRssChannel>();
    job->m_services = CurrentFeedServices();
    RssDownloadThread(job);
    ASSERT_EQ(job->m_state.load(), 1);
    const CRssItem& item = *job->m_pChannel->GetAt(0);
    EXPECT_EQ(item.m_strFeedTitle, "Caf\xC3\xA9 \xE2\x80\x94 News");
    EXPECT_EQ(item.m_strTitle, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(item.m_strLink, "https://n.example/1");
    EXPECT_EQ(item.m_strDescription, "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(item.m_strDate, "December 13, 2026");
}

} // namespace
} // namespace showsaver
