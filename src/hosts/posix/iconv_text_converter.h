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

} // namespace showsaver::posix
