#pragma once

#include "platform/text_converter.h"

#include <functional>
#include <string>

namespace showsaver::posix {

// Character sets to UTF-8 through the C library's iconv.
class IconvTextConverter final : public platform::ITextConverter {
public:
    // ansiCharset names the host's ANSI code page when asked (on the show's thread).
    explicit IconvTextConverter(std::function<std::string()> ansiCharset)
        : m_ansiCharset(std::move(ansiCharset)) {}

    [[nodiscard]] std::optional<std::string> ToUtf8(std::string_view charset,
                                                    std::string_view bytes) override;
    [[nodiscard]] std::string AnsiCharset() override { return m_ansiCharset(); }

private:
    std::function<std::string()> m_ansiCharset;
};

// Text in the character set from as the set to, through iconv; nothing when either set is
// unknown, or when any character is broken or has no exact form in to (nothing is replaced or
// approximated).
[[nodiscard]] std::optional<std::string> ConvertExactly(std::string_view from, std::string_view to,
                                                        std::string_view bytes);

} // namespace showsaver::posix
