#pragma once

#include "core/news/rss_channel.h"
#include "platform/services.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace showsaver {

// The user agent the system's Internet client library announces.
inline constexpr std::string_view kNewsUserAgent = "BrenvikVREL/1.0";

// Everything the download thread uses, held by the job: the services by shared ownership and the
// user's proxy and the host's code page as copies, so the thread never reaches for an object
// that the saver (or the host) frees while it runs.
struct FeedServices {
    std::shared_ptr<platform::IFileSystem> files;
    std::shared_ptr<platform::ISockets> sockets;
    std::shared_ptr<platform::IInternet> internet;
    std::shared_ptr<platform::ITextConverter> converter;
    platform::InternetProxy proxy;
    // The host's ANSI code page, for feeds that name no character set and are not UTF-8.
    std::string ansiCharset;
};

// The running host's services and the preferences' proxy, taken on the show's thread.
[[nodiscard]] FeedServices CurrentFeedServices();

// The download job shared by the show and the download thread. The show fills the addresses
// and the channel before the thread starts; from then on the thread alone writes the channel
// until it stores 1 in m_state (release, after its last change to the channel). The show reads
// the channel only after it has loaded 1 from m_state (acquire) and then stores 2.
//
// The thread is never joined, so it must not depend on anything the show frees at exit: the
// job, the channel and the services are held by shared ownership. The thread keeps its own
// reference to the job (and through it to the rest); whichever of the show and the thread lets
// go last destroys them.
struct DownloadJob {
    // 0 no news yet, 1 news ready (download thread), 2 news taken over (show).
    std::atomic<std::int32_t> m_state{0};
    // The feed addresses, separated by semicolons; nothing when there is no address text.
    std::optional<std::string> m_pszAddresses;
    std::shared_ptr<CRssChannel> m_pChannel;
    FeedServices m_services;
    // 1 once the download thread has done all its work; read only at program end.
    std::atomic<std::int32_t> m_finished{0};
};

// The download thread's work: fetches every address of the job in order, decodes and parses
// each text into the job's channel, and reports news ready when the channel holds items.
void RssDownloadThread(std::shared_ptr<DownloadJob> job);

// Starts RssDownloadThread on a detached thread that holds its own reference to the job.
// False when the system can't create the thread.
[[nodiscard]] bool StartRssDownload(std::shared_ptr<DownloadJob> job);

// The bytes of one feed: a local file, or a network address fetched by the first method that
// gives any bytes (URL download service, Internet client library, raw HTTP). Empty on failure.
[[nodiscard]] std::string DownloadFeed(const std::string& address, const FeedServices& services);

} // namespace showsaver
