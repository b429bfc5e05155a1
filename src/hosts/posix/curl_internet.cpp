#include "hosts/posix/curl_internet.h"

#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace showsaver::posix {

namespace {

// How long one wait for the transfer lasts before the reader looks again (milliseconds).
constexpr int kPollMilliseconds = 1000;
constexpr long kMaxRedirects = 10;

void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer driven piece by piece: Read runs the transfer until it has delivered bytes or
// ended, so the caller decides how much it takes and can stop at any point.
class CurlReader final : public platform::IUrlReader {
public:
    CurlReader(CURL* easy, CURLM* multi) : m_easy(easy), m_multi(multi) {
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlReader::Receive);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(m_multi, m_easy);
    }
    ~CurlReader() override {
        curl_multi_remove_handle(m_multi, m_easy);
        curl_easy_cleanup(m_easy);
        curl_multi_cleanup(m_multi);
    }
    CurlReader(const CurlReader&) = delete;
    CurlReader& operator=(const CurlReader&) = delete;

    // Runs the transfer until its first bytes arrive or it ends. False when it failed before
    // any byte arrived (no server, refused certificate, error status).
    [[nodiscard]] bool Start() {
        Fill();
        return m_pending.size() > m_at || m_succeeded;
    }

    [[nodiscard]] std::size_t Read(void* dst, std::size_t count) override {
        if (m_at == m_pending.size()) {
            m_pending.clear();
            m_at = 0;
            Fill();
        }
        const std::size_t n = std::min(count, m_pending.size() - m_at);
        std::memcpy(dst, m_pending.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self) {
        static_cast<CurlReader*>(self)->m_pending.append(data, size * count);
        return size * count;
    }

    void Fill() {
        while (!m_ended && m_pending.size() == m_at) {
            int running = 0;
            if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
                m_ended = true;
                break;
            }
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                    if (message->msg == CURLMSG_DONE) {
                        m_succeeded = message->data.result == CURLE_OK;
                    }
                }
                m_ended = true;
                break;
            }
            if (m_pending.size() == m_at &&
                curl_multi_poll(m_multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
                m_ended = true;
            }
        }
    }

    CURL* m_easy;
    CURLM* m_multi;
    std::string m_pending;
    std::size_t m_at = 0;
    bool m_ended = false;
    bool m_succeeded = false;
};

} // namespace

CurlInternet::CurlInternet(std::string trustedCertificates)
    : m_trustedCertificates(std::move(trustedCertificates)) {
    InitialiseLibrary();
}

std::optional<std::string> CurlInternet::DownloadToCacheFile(const std::string&) {
    return std::nullopt;
}

std::unique_ptr<platform::IUrlReader> CurlInternet::OpenUrl(const std::string& address,
                                                            std::string_view userAgent,
                                                            const platform::InternetProxy& proxy) {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (easy == nullptr || multi == nullptr) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        return nullptr;
    }
    const std::string agent(userAgent);
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    // Only the schemes a feed comes by; a redirect never leads to a file or another scheme.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // An error page is no feed.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_trustedCertificates.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_trustedCertificates.c_str());
    }
    // The user's proxy, or none: an empty proxy also keeps curl from reading one from the
    // environment, which the player never consults.
    if (proxy.use && !proxy.address.empty() && proxy.port > 0 && proxy.port <= 0xFFFF) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.address.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (proxy.authenticate) {
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.login.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    auto reader = std::make_unique<CurlReader>(easy, multi);
    if (!reader->Start()) {
        return nullptr;
    }
    return reader;
}

} // namespace showsaver::posix
