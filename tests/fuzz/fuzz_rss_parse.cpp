// Arbitrary bytes as a downloaded feed: decoded to UTF-8 and parsed as the download thread does
// (RSS 0.9x, 1.0, 2.0 and Atom alike), with a single-byte or a double-byte ANSI code page for
// feeds that name no character set. The decoded text and every field of every item are
// well-formed UTF-8; reference decoding and markup stripping never make a text longer; the
// channel's result agrees with its item count.
#include "core/news/feed_decoding.h"
#include "core/news/rss_channel.h"
#include "hosts/headless/headless_host.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    static headless::HeadlessHost host;
    static constexpr std::array<std::string_view, 4> kAnsiCharsets = {
        "windows-1252", "windows-1251", "Shift_JIS", "GBK"};
    if (size == 0) {
        return 0;
    }
    // The first byte picks the ANSI code page.
    const std::string_view ansi = kAnsiCharsets[data[0] % kAnsiCharsets.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text = DecodeFeedText(bytes, host.textConverter.get(), ansi);
    if (!IsValidUtf8(text)) {
        std::abort();
    }
    if (DecodeEntities(text).size() > text.size() || StripMarkup(text).size() > text.size()) {
        std::abort();
    }
    CRssChannel channel;
    const bool parsed = channel.Parse(text);
    if (parsed != (channel.GetCount() > 0) || !IsValidUtf8(channel.m_strTitle) ||
        !IsValidUtf8(channel.m_strLink)) {
        std::abort();
    }
    for (int i = 0; i < channel.GetCount(); ++i) {
        const CRssItem* item = channel.GetAt(i);
        if (item == nullptr || item->m_strFeedTitle != channel.m_strTitle) {
            std::abort();
        }
        for (const std::string* field :
             {&item->m_strTitle, &item->m_strDate, &item->m_strAuthor, &item->m_strLink,
              &item->m_strGuid, &item->m_strDescription}) {
            if (!IsValidUtf8(*field)) {
                std::abort();
            }
        }
    }
    return 0;
}
