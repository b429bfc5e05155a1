#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {

// Conversion of text in a named character set to UTF-8, through the system's own converter
// (iconv on POSIX, the code-page functions on Windows). One object may be used from several
// threads at once.
class ITextConverter {
public:
    virtual ~ITextConverter() = default;
    // The bytes in charset (a registered name such as "ISO-8859-1", "windows-1251", "UTF-16BE",
    // "Shift_JIS"; letter case does not matter) as UTF-8. A byte sequence the set does not
    // define becomes U+FFFD. Nothing when the system does not know the set.
    [[nodiscard]] virtual std::optional<std::string> ToUtf8(std::string_view charset,
                                                            std::string_view bytes) = 0;
    // The name of the host's ANSI code page as ToUtf8 takes it ("windows-1252"). Asked on the
    // show's thread.
    [[nodiscard]] virtual std::string AnsiCharset() = 0;
};

} // namespace showsaver::platform
