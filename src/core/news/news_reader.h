#pragma once

#include "core/news/feed_download.h"
#include "core/news/news_stage.h"
#include "core/saver/session_news.h"

#include <functional>
#include <memory>

namespace showsaver {

// The saver session's news: starts the feed download at window creation, takes the news over
// when the download reports them, lets the keys steer the news box and opens an item's page.
class NewsReader final : public ISessionNews {
public:
    // Runs the download on a job; false when it could not be started. The players start a
    // detached thread; a host may run the job to its end before returning instead.
    using DownloadStarter = std::function<bool(std::shared_ptr<DownloadJob>)>;

    // The show is borrowed and outlives the reader.
    explicit NewsReader(INewsShow& show, DownloadStarter starter = StartRssDownload);

    void ResetNewsBox() override;
    void StartDownload(const std::optional<std::string>& addresses) override;
    void TakeOverReadyNews() override;
    [[nodiscard]] bool HandleKey(SaverKey key) override;
    void ReleaseDownload() override;
    void UnloadNetworkLibrary() override;

    // The job of the last download; null before one was started.
    [[nodiscard]] const std::shared_ptr<DownloadJob>& Job() const { return m_job; }

private:
    // The channel the news are read from once they were taken over; null before.
    [[nodiscard]] const CRssChannel* Channel() const;
    void OpenShownItem();

    INewsShow& m_show;
    DownloadStarter m_starter;
    std::shared_ptr<DownloadJob> m_job;
};

} // namespace showsaver
