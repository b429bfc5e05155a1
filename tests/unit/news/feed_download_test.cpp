#include "authoring/package_writer.h"
#include "core/news/feed_download.h"
#include "core/saver/preferences.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_player.h"
#include "support/local_tcp_server.h"
#include "support/local_tls_server.h"
#include "support/news_fixtures.h"
#include "support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace showsaver {
namespace {

namespace fs = std::filesystem;

// An address opened through the pretended Internet client library: the text in pieces of 700.
class FakeUrlReader final : public platform::IUrlReader {
public:
    explicit FakeUrlReader(std::string text) : m_text(std::move(text)) {}
    [[nodiscard]] std::size_t Read(void* dst, std::size_t count) override {
        const std::size_t n = std::min({count, std::size_t{700}, m_text.size() - m_at});
        std::copy_n(m_text.data() + m_at, n, static_cast<char*>(dst));
        m_at += n;
        return n;
    }

private:
    std::string m_text;
    std::size_t m_at = 0;
};

// The system's Internet services as a test sets them, recording every call in order.
class FakeInternet final : public platform::IInternet {
public:
    [[nodiscard]] std::optional<std::string>
    DownloadToCacheFile(const std::string& address) override {
        calls.push_back("cache " + address);
        return cacheFile;
    }
    [[nodiscard]] std::unique_ptr<platform::IUrlReader>
    OpenUrl(const std::string& address, std::string_view userAgent,
            const platform::InternetProxy&) override {
        calls.push_back("open " + address + " as " + std::string(userAgent));
        return urlText ? std::make_unique<FakeUrlReader>(*urlText) : nullptr;
    }
    [[nodiscard]] std::int32_t GetAutodial() override {
        calls.emplace_back("get autodial");
        return autodial;
    }
    void SetAutodial(std::int32_t enabled) override {
        calls.push_back("set autodial " + std::to_string(enabled));
    }

    std::optional<std::string> cacheFile;
    std::optional<std::string> urlText;
    std::int32_t autodial = -1;
    std::vector<std::string> calls;
};

std::string Feed(const std::string& title, const std::string& itemTitle) {
    return "<rss version=\"2.0\"><channel><title>" + title + "</title><item><title>" + itemTitle +
           "</title></item></channel></rss>";
}

class FeedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThePreferences() = Preferences{};
        platform::Host().internet = internet;
        platform::Host().sockets = noNetwork;
    }
    void TearDown() override { ThePreferences() = Preferences{}; }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const fs::path path = temp.Path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::shared_ptr<DownloadJob> MakeJob(std::optional<std::string> addresses) {
        auto job = std::make_shared<DownloadJob>();
        job->m_pszAddresses = std::move(addresses);
        job->m_pChannel = std::make_shared<CRssChannel>();
        job->m_services = CurrentFeedServices();
        return job;
    }

    headless::HeadlessHost host;
    testing::TempFolder temp;
    std::shared_ptr<FakeInternet> internet = std::make_shared<FakeInternet>();
    std::shared_ptr<testing::RedirectingSockets> noNetwork =
        std::make_shared<testing::RedirectingSockets>(0);
};

// One address fetched with the host's services, as a download started now would.
std::string Download(const std::string& address) {
    return DownloadFeed(address, CurrentFeedServices());
}

TEST_F(FeedDownloadTest, ALocalFileIsReadWholeWithoutTouchingTheNetwork) {
    internet->autodial = 1;
    const std::string text = Feed("Local", std::string(1000, 'x')); // several 256-byte pieces
    EXPECT_EQ(Download(WriteFile("feed file.xml", text)), text);
    EXPECT_TRUE(internet->calls.empty());
    EXPECT_TRUE(noNetwork->asked.empty());
}

TEST_F(FeedDownloadTest, APathThatIsNoReadableFileGivesNothingAndTriesNothingElse) {
    internet->autodial = 1;
    fs::create_directory(temp.Path() / "folder");
    const std::string cases[] = {
        (temp.Path() / "missing.xml").string(), // no such file
        (temp.Path() / "folder").string(),      // a folder is no file
        WriteFile("empty.xml", ""),             // an empty file does not go to the network
        "",
    };
    for (const std::string& path : cases) {
        EXPECT_EQ(Download(path), "") << path;
    }
    EXPECT_TRUE(internet->calls.empty());
    EXPECT_TRUE(noNetwork->asked.empty());
}

TEST_F(FeedDownloadTest, TheDownloadServiceComesFirstAndItsCacheFileIsDeleted) {
    internet->autodial = 1;
    internet->cacheFile = WriteFile("cache.xml", "cached text");
    internet->urlText = "library text";
    EXPECT_EQ(Download("http://example.com/rss.xml"), "cached text");
    const std::vector<std::string> expected = {
        "get autodial", "set autodial 0", "cache http://example.com/rss.xml", "set autodial 1"};
    EXPECT_EQ(internet->calls, expected);
    EXPECT_FALSE(fs::exists(*internet->cacheFile));
}

TEST_F(FeedDownloadTest, TheInternetLibraryComesNextWithTheUserAgent) {
    internet->autodial = 0;
    internet->cacheFile = (temp.Path() / "never-written.xml").string();
    internet->urlText = std::string(2500, 'u');
    EXPECT_EQ(Download("www.example.com/rss.xml"), std::string(2500, 'u'));
    const std::vector<std::string> expected = {
        "get autodial", "set autodial 0", "cache www.example.com/rss.xml",
        "open www.example.com/rss.xml as BrenvikVREL/1.0",
        "set autodial 0"}; // the user's own setting comes back
    EXPECT_EQ(internet->calls, expected);
    EXPECT_TRUE(noNetwork->asked.empty());
}

TEST_F(FeedDownloadTest, TheRawMethodComesLastWithTheTextBeforeTheFirstSlashAsHost) {
    testing::LocalTcpServer server({"raw reply"});
    const auto sockets = std::make_shared<testing::RedirectingSockets>(server.Port());
    platform::Host().sockets = sockets;
    EXPECT_EQ(Download("www.example.com/news/top feed.xml"), "raw reply");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /news/top+feed.xml\r\n\r\n");
    ASSERT_EQ(sockets->asked.size(), 1u);
    EXPECT_EQ(sockets->asked[0].first, "www.example.com");
    // The autodial switch could not be read, so it was neither changed nor restored.
    EXPECT_EQ(internet->calls.size(), 3u);
}

TEST_F(FeedDownloadTest, TheRawMethodDropsTheSchemeInAnyCase) {
    testing::LocalTcpServer server({"ok"});
    const auto sockets = std::make_shared<testing::RedirectingSockets>(server.Port());
    platform::Host().sockets = sockets;
    platform::Host().internet = nullptr; // a host without the system's Internet services
    EXPECT_EQ(Download("HTTP://Example.com/a"), "ok");
    ASSERT_EQ(sockets->asked.size(), 1u);
    EXPECT_EQ(sockets->asked[0].first, "Example.com");
    EXPECT_EQ(server.Requests()[0], "GET /a\r\n\r\n");
}

TEST_F(FeedDownloadTest, AnAddressTheRawMethodCannotTakeConnectsNowhere) {
    EXPECT_EQ(Download("http://hostonly"), ""); // no path
    // An address longer than the raw method's 255 characters is refused, not cut.
    EXPECT_EQ(Download("http://example.com/" + std::string(240, 'p')), "");
    EXPECT_TRUE(noNetwork->asked.empty());
    EXPECT_EQ(Download("http://example.com/" + std::string(236, 'p')), "");
    EXPECT_EQ(noNetwork->asked.size(), 1u); // 255 characters still go
}

TEST_F(FeedDownloadTest, JobsWithoutAddressesOrChannelFinishWithoutNews) {
    std::vector<std::shared_ptr<DownloadJob>> jobs = {MakeJob(std::nullopt), MakeJob(""),
                                                      MakeJob(";"), MakeJob(WriteFile("a", "x"))};
    jobs.push_back(MakeJob(WriteFile("feed.xml", Feed("T", "A"))));
    jobs.back()->m_pChannel = nullptr;
    for (const auto& job : jobs) {
        job->m_state = 7;
        RssDownloadThread(job);
        EXPECT_EQ(job->m_state.load(), 0);
        EXPECT_EQ(job->m_finished.load(), 1);
    }
}

TEST_F(FeedDownloadTest, FeedsOfSeveralAddressesAccumulateInOrder) {
    const auto job = MakeJob(WriteFile("one.xml", Feed("One", "A")) + ";;" +
                             (temp.Path() / "missing.xml").string() + ";" +
                             WriteFile("two.xml", Feed("Two", "B")));
    RssDownloadThread(job);
    EXPECT_EQ(job->m_state.load(), 1);
    EXPECT_EQ(job->m_finished.load(), 1);
    const CRssChannel& channel = *job->m_pChannel;
    ASSERT_EQ(channel.GetCount(), 2);
    EXPECT_EQ(channel.GetAt(0)->m_strFeedTitle, "One");
    EXPECT_EQ(channel.GetAt(1)->m_strFeedTitle, "Two");
}

TEST_F(FeedDownloadTest, AFeedIsDecodedBeforeItIsParsed) {
    const auto job = MakeJob(WriteFile("feed.xml", Feed("T", "Caf&amp;#233; &lt;b&gt;")));
    RssDownloadThread(job);
    ASSERT_EQ(job->m_pChannel->GetCount(), 1);
    // Decoded once as the feed's text and once more as the HTML it carries, the tag stripped.
    EXPECT_EQ(job->m_pChannel->GetAt(0)->m_strTitle, "Caf\xC3\xA9");
}

// Waits as the show's timer would, until the detached thread says it is done. The bound only
// keeps a broken thread from hanging the test run.
bool WaitUntilFinished(const DownloadJob& job) {
    for (int i = 0; i < 10000; ++i) {
        if (job.m_finished.load(std::memory_order_acquire) == 1) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(FeedDownloadTest, TheThreadHandsTheFilledChannelOverWhenTheFirstFeedFails) {
    // The first server connection closes without a reply, the second brings a feed.
    testing::LocalTcpServer server({"", "HTTP/1.0 200 OK\r\n\r\n" + Feed("Second", "B")});
    const auto sockets = std::make_shared<testing::RedirectingSockets>(server.Port());
    platform::Host().sockets = sockets;
    const auto job = MakeJob("www.first.example/rss;www.second.example/rss");
    ASSERT_TRUE(StartRssDownload(job));
    ASSERT_TRUE(WaitUntilFinished(*job));
    ASSERT_EQ(job->m_state.load(std::memory_order_acquire), 1);
    const CRssChannel& channel = *job->m_pChannel;
    ASSERT_EQ(channel.GetCount(), 1);
    EXPECT_EQ(channel.GetAt(0)->m_strTitle, "B");
    EXPECT_EQ(channel.GetAt(0)->m_strFeedTitle, "Second");
    const std::vector<std::string> expected = {"GET /rss\r\n\r\n", "GET /rss\r\n\r\n"};
    EXPECT_EQ(server.Requests(), expected);
    ASSERT_EQ(sockets->asked.size(), 2u);
    EXPECT_EQ(sockets->asked[1].first, "www.second.example");
}

// Waits until the thread has let go of the job, the last holder. The bound only keeps a broken
// thread from hanging the test run.
bool WaitUntilReleased(const std::weak_ptr<DownloadJob>& watched) {
    for (int i = 0; i < 20000; ++i) {
        if (watched.expired()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(FeedDownloadTest, TheThreadKeepsTheJobAliveAfterTheShowLetsGo) {
    auto job = MakeJob(WriteFile("feed.xml", Feed("T", "A")));
    const std::weak_ptr<DownloadJob> watched = job;
    ASSERT_TRUE(StartRssDownload(std::move(job)));
    // The show has no reference any more; the thread's own one keeps the job until it ends.
    EXPECT_TRUE(WaitUntilReleased(watched));
}

TEST(FeedDownloadEarlyExit, ASaverClosedWhileTheServerStallsLeavesTheThreadNothingFreed) {
    // The server sends the start of an https feed and then holds the connection open.
    const std::string feed = testing::RssFeedText("Slow", {{"Late", "", "Arrives late.", ""}});
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(feed.size()) +
                              "\r\nConnection: close\r\n\r\n" + feed;
    testing::LocalTlsServer server({reply}, reply.size() - 20);
    std::weak_ptr<DownloadJob> watched;
    {
        testing::TempFolder folder;
        const std::string package = (folder.Path() / "news.pkg").string();
        const std::string address = "https://localhost:" + std::to_string(server.Port()) + "/f";
        ASSERT_TRUE(authoring::WriteBytesToFile(
            package, testing::NewsShowPackage(address, 0x5A2810, 0x100804)));
        headless::HeadlessHost host;
        host.internet = std::make_shared<posix::CurlInternet>(server.CertificateFile());
        platform::Host().internet = host.internet;
        headless::PlayerOptions options;
        options.modulePath = package;
        options.scratchFolder = folder.Slash();
        options.downloadOnThread = true;
        headless::HeadlessPlayer player(host, options);
        ASSERT_TRUE(player.Create());
        ASSERT_TRUE(server.WaitUntilStalled());
        watched = player.News().Job();
        ASSERT_FALSE(watched.expired());
        // The saver closes: window, player, host and their services go while the thread waits.
        player.Destroy();
    }
    server.Release();
    // The thread reads the rest, decodes and parses it with what it owns, and ends; the sanitizer
    // build reports any touch of what the saver freed.
    EXPECT_TRUE(WaitUntilReleased(watched));
}

} // namespace
} // namespace showsaver
