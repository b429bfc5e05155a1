#include "core/news/news_reader.h"

#include "core/news/news_box.h"
#include "core/saver/open_link.h"
#include "core/saver/preferences.h"
#include "platform/services.h"

namespace showsaver {

namespace {

constexpr std::int32_t kNewsReady = 1;
constexpr std::int32_t kNewsTakenOver = 2;

} // namespace

NewsReader::NewsReader(INewsShow& show, DownloadStarter starter)
    : m_show(show), m_starter(std::move(starter)) {}

const CRssChannel* NewsReader::Channel() const {
    if (m_job == nullptr || m_job->m_state.load(std::memory_order_acquire) != kNewsTakenOver) {
        return nullptr;
    }
    return m_job->m_pChannel.get();
}

void NewsReader::ResetNewsBox() {
    TheNewsBox() = NewsBoxState{};
    INewsStage* view = m_show.NewsStage();
    if (view == nullptr) {
        return;
    }
    NewsHooks hooks;
    hooks.stepNewsBox = [view](CSprite& head) { return StepNewsHead(head, view->SpriteStage()); };
    hooks.advanceNews = [this, view] {
        if (const CRssChannel* channel = Channel()) {
            AdvanceNews(*view, *channel);
        }
    };
    view->SetNewsHooks(std::move(hooks));
}

void NewsReader::StartDownload(const std::optional<std::string>& addresses) {
    // Each window gets a job of its own: a thread still running for an earlier one keeps that
    // job (and its channel) alive by itself and never touches this one.
    m_job = std::make_shared<DownloadJob>();
    if (!addresses) {
        return;
    }
    m_job->m_pszAddresses = addresses;
    m_job->m_pChannel = std::make_shared<CRssChannel>();
    // The thread gets its own share of the services and copies of the settings it needs.
    m_job->m_services = CurrentFeedServices();
    m_job->m_finished.store(0, std::memory_order_relaxed);
    // A thread that can't be started leaves the show without news, like a download that found
    // none.
    static_cast<void>(m_starter(m_job));
}

void NewsReader::TakeOverReadyNews() {
    INewsStage* view = m_show.NewsStage();
    if (m_job == nullptr || view == nullptr || m_job->m_pChannel == nullptr) {
        return;
    }
    // The acquire pairs with the thread's release: every write to the channel is seen here.
    if (m_job->m_state.load(std::memory_order_acquire) != kNewsReady) {
        return;
    }
    m_job->m_state.store(kNewsTakenOver, std::memory_order_relaxed);
    StartNews(*view, *m_job->m_pChannel);
}

bool NewsReader::HandleKey(SaverKey key) {
    NewsBoxState& news = TheNewsBox();
    const CRssChannel* channel = Channel();
    if (news.g_newsIndex == -1 || channel == nullptr) {
        return false;
    }
    const int count = channel->GetCount();
    auto jumpTo = [&news](int target) {
        if (news.g_newsBusy != 0) {
            return false;
        }
        news.g_newsTarget = target;
        news.g_newsFast = 1;
        return true;
    };
    switch (key) {
    case SaverKey::Space:
        news.g_newsPaused = news.g_newsPaused != 0 ? 0 : 1;
        return true;
    case SaverKey::End:
        return jumpTo(count - 1);
    case SaverKey::Home:
        return jumpTo(0);
    case SaverKey::Left:
    case SaverKey::Up:
        return jumpTo(news.g_newsIndex - 1 < 0 ? count - 1 : news.g_newsIndex - 1);
    case SaverKey::Right:
    case SaverKey::Down:
        return jumpTo(news.g_newsIndex + 1 >= count ? 0 : news.g_newsIndex + 1);
    case SaverKey::F2:
        OpenShownItem();
        return true;
    case SaverKey::Other:
        break;
    }
    return false;
}

void NewsReader::OpenShownItem() {
    const CRssChannel* channel = Channel();
    const CRssItem* item = channel != nullptr ? channel->GetAt(TheNewsBox().g_newsIndex) : nullptr;
    if (item == nullptr) {
        return;
    }
    const std::string& address = item->m_strLink.empty() ? item->m_strGuid : item->m_strLink;
    if (address.empty()) {
        return;
    }
    // An address the saver does not open is passed over in silence; only an opener that fails
    // to start is worth a message.
    if (OpenLink(address) == OpenLinkResult::Failed) {
        if (platform::IShell* shell = platform::Host().shell) {
            shell->MessageBox(kBrowserFailedMessage, platform::MessageIcon::None);
        }
    }
}

void NewsReader::ReleaseDownload() {
    // The download thread is detached and holds its own share of the job, so letting go of it
    // needs no waiting and nothing it uses is freed under it.
}

void NewsReader::UnloadNetworkLibrary() {
    // The network libraries belong to the host's Internet service, which unloads them itself.
}

} // namespace showsaver
