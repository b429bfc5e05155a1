#include "core/saver/open_link.h"

#include "core/base/text.h"
#include "platform/services.h"

#include <algorithm>
#include <array>

namespace showsaver {

namespace {

// The schemes the saver opens, and what must follow each before the address names anything.
constexpr std::array<std::string_view, 4> kOpenedSchemes = {"http://", "https://", "ftp://",
                                                            "mailto:"};
constexpr std::string_view kWebPrefix = "www.";
constexpr std::string_view kWebScheme = "http://";

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0 to 31 and 127 are the ASCII control codes; the unsigned cast keeps bytes above
        // 127 from counting as negative.
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

std::optional<std::string> OpenableAddress(std::string_view address) {
    std::string text = TrimWhiteSpace(address);
    if (text.empty() || HasControlCharacter(text)) {
        return std::nullopt;
    }
    if (StartsWithNoCase(text, kWebPrefix) && text.size() > kWebPrefix.size()) {
        return std::string(kWebScheme) + text;
    }
    for (const std::string_view scheme : kOpenedSchemes) {
        if (StartsWithNoCase(text, scheme) && text.size() > scheme.size()) {
            return text;
        }
    }
    return std::nullopt;
}

OpenLinkResult OpenLink(std::string_view address) {
    const std::optional<std::string> openable = OpenableAddress(address);
    if (!openable) {
        return OpenLinkResult::Refused;
    }
    platform::IShell* shell = platform::Host().shell;
    if (shell == nullptr || !shell->OpenAddress(*openable)) {
        return OpenLinkResult::Failed;
    }
    return OpenLinkResult::Opened;
}

} // namespace showsaver
