#include "core/news/feed_download.h"

#include "core/base/text.h"
#include "core/media/file_kind.h"
#include "core/news/feed_decoding.h"
#include "core/news/feed_text.h"
#include "core/news/http.h"
#include "core/saver/preferences.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace showsaver {

namespace {

// Files are read in pieces of this size, the Internet client library in pieces of 1024 bytes.
constexpr std::size_t kFilePiece = 256;
constexpr std::size_t kUrlPiece = 1024;
// The raw method handles an address in a buffer of 256 bytes.
constexpr std::size_t kMaxRawAddress = 255;

// The whole text of an existing file (a folder does not count); empty when there is none.
std::string ReadWholeFile(const std::string& path, platform::IFileSystem* files) {
    if (files == nullptr || files->Kind(path) != platform::PathKind::File) {
        return {};
    }
    const std::unique_ptr<platform::IReadableFile> file = files->OpenRead(path);
    if (file == nullptr) {
        return {};
    }
    FeedText text;
    std::array<char, kFilePiece> piece{};
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t count = file->ReadAt(offset, piece.data(), piece.size());
        if (count == 0 || !text.Append(std::string_view(piece.data(), count))) {
            break;
        }
        offset += count;
    }
    return text.Take();
}

std::string DownloadToCache(const std::string& address, const FeedServices& services) {
    const std::optional<std::string> cacheFile = services.internet->DownloadToCacheFile(address);
    if (!cacheFile) {
        return {};
    }
    platform::IFileSystem* files = services.files.get();
    std::string text = ReadWholeFile(*cacheFile, files);
    if (files != nullptr && files->Kind(*cacheFile) == platform::PathKind::File) {
        // The cache copy is ours to remove; a failure leaves it to the system's cache cleanup.
        static_cast<void>(files->DeleteFile(*cacheFile));
    }
    return text;
}

std::string ReadThroughInternetLibrary(const std::string& address, const FeedServices& services) {
    const std::unique_ptr<platform::IUrlReader> reader =
        services.internet->OpenUrl(address, kNewsUserAgent, services.proxy);
    if (reader == nullptr) {
        return {};
    }
    FeedText text;
    std::array<char, kUrlPiece> piece{};
    for (;;) {
        const std::size_t count = std::min(reader->Read(piece.data(), piece.size()), piece.size());
        if (count == 0 || !text.Append(std::string_view(piece.data(), count))) {
            break;
        }
    }
    return text.Take();
}

std::string RawDownload(std::string_view address, const FeedServices& services) {
    // An address that does not fit the raw method's buffer is refused rather than cut, which
    // would ask for another resource. The raw method speaks plain http only: an https address
    // is refused here rather than sent in the clear, and so is one with any other scheme.
    if (address.size() > kMaxRawAddress || StartsWithNoCase(address, "https://") ||
        StartsWithNoCase(address, "ftp://")) {
        return {};
    }
    if (StartsWithNoCase(address, "http://")) {
        address.remove_prefix(7);
    }
    const std::size_t slash = address.find('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return HttpGet(services.sockets.get(), services.proxy, std::string(address.substr(0, slash)),
                   address.substr(slash + 1));
}

void MarkFinished(DownloadJob& job) {
    job.m_finished.store(1, std::memory_order_release);
}

// Publishes the channel: every write to it happens before this store.
void MarkNewsReady(DownloadJob& job) {
    job.m_state.store(1, std::memory_order_release);
}

} // namespace

FeedServices CurrentFeedServices() {
    const platform::Services& host = platform::Host();
    FeedServices services;
    services.files = host.sharedFiles;
    services.sockets = host.sockets;
    services.internet = host.internet;
    services.converter = host.textConverter;
    if (services.converter != nullptr) {
        services.ansiCharset = services.converter->AnsiCharset();
    }
    const Preferences& prefs = ThePreferences();
    services.proxy.use = prefs.useProxy;
    services.proxy.address = prefs.proxyAddress;
    services.proxy.port = prefs.proxyPort;
    services.proxy.authenticate = prefs.useProxyAuthentication;
    services.proxy.login = prefs.proxyLogin;
    services.proxy.password = prefs.proxyPassword;
    return services;
}

std::string DownloadFeed(const std::string& address, const FeedServices& services) {
    if (!IsNetworkAddress(address)) {
        // A file path is only ever read as a file: an empty file gives no text rather than
        // sending a local path to the network or the proxy.
        return ReadWholeFile(address, services.files.get());
    }
    // A screen saver must never dial a modem, so automatic dial-up is off while fetching.
    platform::IInternet* internet = services.internet.get();
    const std::int32_t saved = internet != nullptr ? internet->GetAutodial() : -1;
    if (saved != -1) {
        internet->SetAutodial(0);
    }
    std::string text;
    if (internet != nullptr) {
        text = DownloadToCache(address, services);
        if (text.empty()) {
            text = ReadThroughInternetLibrary(address, services);
        }
    }
    if (text.empty()) {
        text = RawDownload(address, services);
    }
    if (saved != -1) {
        internet->SetAutodial(saved);
    }
    return text;
}

void RssDownloadThread(std::shared_ptr<DownloadJob> job) {
    job->m_state.store(0, std::memory_order_relaxed);
    job->m_finished.store(0, std::memory_order_relaxed);
    if (!job->m_pszAddresses || job->m_pChannel == nullptr || job->m_pszAddresses->empty()) {
        MarkFinished(*job);
        return;
    }
    const std::string& addresses = *job->m_pszAddresses;
    CRssChannel& channel = *job->m_pChannel;
    const FeedServices& services = job->m_services;
    auto parse = [&](const std::string& bytes) {
        return channel.Parse(DecodeFeedText(bytes, services.converter.get(), services.ansiCharset));
    };
    if (addresses.find(';') == std::string::npos) {
        const std::string text = DownloadFeed(addresses, services);
        if (!text.empty() && parse(text)) {
            MarkNewsReady(*job);
        }
        MarkFinished(*job);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        // An empty piece between two semicolons counts as an (empty) address.
        const std::size_t end = addresses.find(';', start);
        const std::string piece = addresses.substr(start, end - start);
        if (const std::string text = DownloadFeed(piece, services); !text.empty()) {
            // A feed that adds nothing leaves the channel as it was; the count decides below.
            static_cast<void>(parse(text));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (channel.GetCount() > 0) {
        MarkNewsReady(*job);
    }
    MarkFinished(*job);
}

bool StartRssDownload(std::shared_ptr<DownloadJob> job) {
    // Creating a thread reports failure by throwing; the saver wants it as a return value.
    try {
        std::thread(RssDownloadThread, std::move(job)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace showsaver
