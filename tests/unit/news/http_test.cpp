/*
 * Tests the raw feed download path: Base64 encoding, building the request with and without a
 * proxy, reading the system proxy text and settings, and real fetches against a local TCP server.
 * Each test starts and ends with default preferences, and the fixture helpers change only the
 * proxy fields of those global preferences. The free helpers read CurrentFeedServices on every
 * call, so a preference change made mid-test applies to the next request. Network tests either
 * redirect the sockets to the local server or name that server as the proxy.
 */
#include "core/news/base64.h"
#include "core/news/feed_download.h"
#include "core/news/http.h"
#include "core/news/proxy.h"
#include "core/saver/preferences.h"
#include "hosts/headless/headless_host.h"
#include "support/local_tcp_server.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

class HttpTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps one test's proxy settings and password out of the next test,
    // since ThePreferences() is shared global state.
    void SetUp() override { ThePreferences() = Preferences{}; }
    void TearDown() override { ThePreferences() = Preferences{}; }

    // Loopback, so the network tests can make a LocalTcpServer act as the proxy.
    void UseProxy(std::uint16_t port) {
        ThePreferences().useProxy = true;
        ThePreferences().proxyAddress = "127.0.0.1";
        ThePreferences().proxyPort = port;
    }
    void UseAuthentication() {
        ThePreferences().useProxyAuthentication = true;
        ThePreferences().proxyLogin = "reader";
        // The password itself holds a colon, so the Basic credentials "login:password" contain two
        // colons and must be encoded whole, not split.
        ThePreferences().proxyPassword = "s3cret:pw";
    }

    // Its preference store is written directly by the system proxy tests.
    headless::HeadlessHost host;
};

// The raw request and download with the proxy the preferences hold, as a download takes it.
std::string BuildRequest(std::string_view host, std::string_view path) {
    // The proxy is taken from the preferences at call time, not captured by the fixture.
    return BuildHttpRequest(host, path, CurrentFeedServices().proxy);
}
std::string Get(const std::string& host, std::string_view path) {
    const FeedServices services = CurrentFeedServices();
    // The services value stays alive for the whole call, so the raw socket pointer handed over
    // does not outlive its owner.
    return HttpGet(services.sockets.get(), services.proxy, host, path);
}

// "reader:s3cret:pw" in Base64, worked out by hand from the 6-bit groups.
constexpr std::string_view kReaderCredentials = "cmMyCTItMiDsI0UvhHqkxl==";

// One input byte gives two characters and "==", two bytes give three and "=". For 0xFF 0xFE the
// bits 11111111 11111110 plus two zero pad bits split into the groups 63, 63 and 56, i.e. '/',
// '/', '4', then one '='.
TEST_F(HttpTest, Base64FollowsTheStandardAlphabetAndPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="}, // the last two letters of the alphabet
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(Base64Encode(bytes), encoded) << encoded;
    }
}

// The request line carries no HTTP version and no Host header. '+' is percent-encoded so that it
// cannot be read back as a space, and CR LF become %0D%0A so a path cannot start a header line.
TEST_F(HttpTest, ARequestWithoutProxyIsTheBarePathAndTwoLineEnds) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"news/feed.xml", "GET /news/feed.xml\r\n\r\n"},
        {"my feeds/top news.xml", "GET /my+feeds/top+news.xml\r\n\r\n"}, // spaces become '+'
        {"a+b", "GET /a%2Bb\r\n\r\n"}, // a literal '+' stays one for the server
        {"x\r\nHost: evil", "GET /x%0D%0AHost:+evil\r\n\r\n"}, // no line of its own
        {"", "GET /\r\n\r\n"},
    };
    for (const auto& [path, request] : cases) {
        EXPECT_EQ(BuildRequest("example.com", path), request) << path;
    }
}

// Through a proxy the request line carries the scheme, the host and the encoded path.
TEST_F(HttpTest, ThroughTheProxyTheRequestLineCarriesTheWholeAddress) {
    UseProxy(8080);
    EXPECT_EQ(BuildRequest("example.com", "rss feed.xml"),
              "GET http://example.com/rss+feed.xml\r\n\r\n");
    // Authentication counts only together with the proxy.
    ThePreferences().useProxy = false;
    // The login and password are set while the proxy is off, and they add no line.
    UseAuthentication();
    EXPECT_EQ(BuildRequest("example.com", "f"), "GET /f\r\n\r\n");
}

TEST_F(HttpTest, ProxyAuthenticationAddsTheBasicLineAfterTheRequestLine) {
    UseProxy(8080);
    UseAuthentication();
    const std::string expected = "GET http://example.com/f\r\nProxy-Authorization: Basic " +
                                 std::string(kReaderCredentials) + "\r\n\r\n";
    // Compared without printing: the line carries the proxy password.
    EXPECT_TRUE(BuildRequest("example.com", "f") == expected);
}

// A request is "GET /" (5 characters), the encoded path and "\r\n\r\n" (4), so 341 × 3 = 1023 path
// characters give 1032. 342 × 3 = 1026 is over the limit, and so is 1024 unencoded characters. A
// refusal yields an empty string.
TEST_F(HttpTest, RequestsThatCannotBeSentSafelyAreRefused) {
    // 341 plus signs encode to exactly 1023 characters, one more is too long.
    EXPECT_EQ(BuildRequest("h", std::string(341, '+')).size(), 1023u + 9u);
    EXPECT_EQ(BuildRequest("h", std::string(342, '+')), "");
    EXPECT_EQ(BuildRequest("h", std::string(1024, 'a')), "");
    UseProxy(8080);
    // A proxy host with CR LF or a space would break the request line, so it is refused as well.
    EXPECT_EQ(BuildRequest("evil\r\nX: y", "f"), "");
    EXPECT_EQ(BuildRequest("a b", "f"), "");
}

TEST_F(HttpTest, TheSystemProxyTextNamesTheHttpProxy) {
    struct Case {
        const char* text;
        const char* host;
        std::int32_t port;
        const char* why;
    };
    const Case cases[] = {
        {"http=proxy:8080;ftp=other:21", "proxy", 8080, "the http entry"},
        {"ftp=other:21;http=web:3128", "web", 3128, "the http entry in second place"},
        {"proxy:3128", "proxy", 3128, "no entries: the whole text"},
        {"  proxy:80  ", "proxy", 80, "white space at both ends is trimmed"},
        {"proxy", "proxy", 0, "no port"},
        {"proxy:80x", "proxy", 80, "the number at the start of the port text"},
        {"proxy:x", "proxy", 0, "no number"},
        {"a=1;b=2;c=3;d=4;e=5;http=late:1", "a=1;b=2;c=3;d=4;e=5;http=late", 1,
         "only the first five entries are looked at"},
        {"HTTP=proxy:1", "HTTP=proxy", 1, "the key is compared exactly"},
        {"", "", 0, "empty"},
    };
    for (const auto& c : cases) {
        // The "stale" and -1 starting values show that both outputs are overwritten in every case,
        // even for empty text or a missing port.
        std::string proxyHost = "stale";
        std::int32_t port = -1;
        ParseProxyServer(c.text, proxyHost, port);
        EXPECT_EQ(proxyHost, c.host) << c.why;
        EXPECT_EQ(port, c.port) << c.why;
    }
}

TEST_F(HttpTest, SystemProxySettingsComeFromTheInternetSettingsKey) {
    auto& store = host.preferences;
    ASSERT_TRUE(store.WriteString(platform::Hive::CurrentUser, kInternetSettingsKey, "ProxyServer",
                                  "http=cache:3128;ftp=x:21"));
    ASSERT_TRUE(
        store.WriteDword(platform::Hive::CurrentUser, kInternetSettingsKey, "ProxyEnable", 0));
    // ProxyEnable 0 leaves the proxy off, but the address and port are still copied from
    // ProxyServer.
    ReadSystemProxySettings();
    EXPECT_EQ(ThePreferences().proxyAddress, "cache");
    EXPECT_EQ(ThePreferences().proxyPort, 3128);
    EXPECT_FALSE(ThePreferences().useProxy);

    // An unreadable switch counts as set when a proxy is named...
    store.Clear();
    ASSERT_TRUE(store.WriteString(platform::Hive::CurrentUser, kInternetSettingsKey, "ProxyServer",
                                  "cache:" + std::string(200, '9')));
    ReadSystemProxySettings();
    EXPECT_TRUE(ThePreferences().useProxy);
    // A port of 200 nines stops at the largest 32-bit signed value instead of wrapping.
    EXPECT_EQ(ThePreferences().proxyPort, 2147483647);
    // ...and as clear without one, which would make every raw download fail.
    store.Clear();
    ReadSystemProxySettings();
    EXPECT_EQ(ThePreferences().proxyAddress, "");
    EXPECT_EQ(ThePreferences().proxyPort, 0);
    EXPECT_FALSE(ThePreferences().useProxy);
}

TEST_F(HttpTest, ALongSystemProxyNameKeeps128Characters) {
    ASSERT_TRUE(host.preferences.WriteString(platform::Hive::CurrentUser, kInternetSettingsKey,
                                             "ProxyServer", std::string(300, 'p') + ":1"));
    ReadSystemProxySettings();
    // 300 characters before the colon are cut to the first 128.
    EXPECT_EQ(ThePreferences().proxyAddress, std::string(128, 'p'));
}

TEST_F(HttpTest, TheRawRequestReachesTheServerAndTheWholeReplyComesBack) {
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<rss/>";
    testing::LocalTcpServer server({reply});
    // The redirecting sockets connect to the local server whatever host is asked for, and record
    // the name they were asked for.
    const auto sockets = std::make_shared<testing::RedirectingSockets>(server.Port());
    platform::Host().sockets = sockets;
    EXPECT_EQ(Get("www.example.com", "feeds/top news.xml"), reply);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Without a proxy the request line holds only the path, and the server name is seen only by
    // the socket layer.
    EXPECT_EQ(server.Requests()[0], "GET /feeds/top+news.xml\r\n\r\n");
    ASSERT_EQ(sockets->asked.size(), 1u);
    EXPECT_EQ(sockets->asked[0].first, "www.example.com");
}

TEST_F(HttpTest, TheProxyGetsTheFullAddressInTheRequestLine) {
    testing::LocalTcpServer server({"proxied"});
    // No redirection here: the local server is reached only because it is named as the proxy.
    UseProxy(server.Port());
    EXPECT_EQ(Get("www.example.com", "a b/feed.xml"), "proxied");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET http://www.example.com/a+b/feed.xml\r\n\r\n");
}

TEST_F(HttpTest, TheProxyGetsTheCredentialsInBase64) {
    testing::LocalTcpServer server({"proxied"});
    UseProxy(server.Port());
    UseAuthentication();
    EXPECT_EQ(Get("www.example.com", "f"), "proxied");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string expected = "GET http://www.example.com/f\r\nProxy-Authorization: Basic " +
                                 std::string(kReaderCredentials) + "\r\n\r\n";
    // Compared without printing: the line carries the proxy password.
    EXPECT_TRUE(server.Requests()[0] == expected);
}

TEST_F(HttpTest, AReplyKeepsEveryByteAfterAZero) {
    // Zero bytes are dealt with when the text is decoded (a UTF-16 feed is full of them).
    const std::string reply("<rss>abc\0def</rss>", 18);
    testing::LocalTcpServer server({reply});
    UseProxy(server.Port());
    EXPECT_EQ(Get("h", "f"), reply);
}

TEST_F(HttpTest, AReplyIsCutAtEightMebibytes) {
    // 8 << 20 = 8,388,608 bytes. The server sends 5000 more, and only the first 8,388,608 are
    // kept.
    constexpr std::size_t kLimit = std::size_t{8} << 20;
    testing::LocalTcpServer server({std::string(kLimit + 5000, 'r')});
    UseProxy(server.Port());
    const std::string text = Get("h", "f");
    EXPECT_EQ(text.size(), kLimit);
    EXPECT_EQ(text.find_first_not_of('r'), std::string::npos);
}

// The settings accumulate from step to step. The last step turns the proxy off, so the missing
// sockets are the only cause of failure there.
TEST_F(HttpTest, FailuresToConnectGiveEmptyText) {
    UseProxy(testing::UnusedLocalPort());
    EXPECT_EQ(Get("h", "f"), ""); // nothing listens
    // 70000 is above the largest TCP port, 65535.
    ThePreferences().proxyPort = 70000;
    EXPECT_EQ(Get("h", "f"), ""); // no TCP port
    ThePreferences().proxyAddress = "";
    ThePreferences().proxyPort = 80;
    EXPECT_EQ(Get("h", "f"), ""); // no proxy host
    platform::Host().sockets = nullptr;
    ThePreferences().useProxy = false;
    EXPECT_EQ(Get("h", "f"), ""); // a host without sockets
}

} // namespace
} // namespace showsaver
