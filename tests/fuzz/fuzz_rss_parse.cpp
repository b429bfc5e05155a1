// Arbitrary text as a downloaded feed: decoded and parsed as the download thread does, in a
// single-byte or a double-byte code page. Decoding and stripping never make a text longer, and
// nothing may read past the end of the text.
#include "core/news/rss_channel.h"
#include "hosts/headless/headless_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A double-byte code page in which the bytes 0x81 to 0x9F lead and any byte may trail.
class LeadByteLocale final : public showsaver::platform::ILocale {
public:
    [[nodiscard]] std::uint16_t UserDefaultLanguageId() const override { return 0x0411; }
    [[nodiscard]] std::string WideToAnsi(std::u16string_view text) const override {
        std::string out;
        for (const char16_t unit : text) {
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else {
                out += static_cast<char>(0x81 + (unit & 0x1F));
                out += static_cast<char>(unit >> 8);
            }
        }
        return out;
    }
    [[nodiscard]] bool IsLeadByte(std::uint8_t byte) const override {
        return byte >= 0x81 && byte <= 0x9F;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    static headless::HeadlessHost host;
    static LeadByteLocale leadByteLocale;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the code page.
    platform::Host().locale = (data[0] & 1) != 0 ? static_cast<platform::ILocale*>(&leadByteLocale)
                                                 : static_cast<platform::ILocale*>(&host);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string decoded = DecodeEntities(text);
    if (decoded.size() > text.size() || StripMarkup(text).size() > text.size()) {
        std::abort();
    }
    CRssChannel channel;
    const bool parsed = channel.Parse(decoded);
    if (parsed != (channel.GetCount() > 0)) {
        std::abort();
    }
    for (int i = 0; i < channel.GetCount(); ++i) {
        if (channel.GetAt(i) == nullptr || channel.GetAt(i)->m_strFeedTitle != channel.m_strTitle) {
            std::abort();
        }
    }
    return 0;
}
