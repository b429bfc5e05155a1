#pragma once

#include <string>
#include <string_view>

namespace showsaver {

// An ASCII letter in lower case; any other byte (including those of the ANSI code page) as is.
[[nodiscard]] constexpr char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters in lower case; other bytes (including those of the ANSI code page) unchanged.
[[nodiscard]] std::string ToLowerAscii(std::string_view text);

// True when text begins with prefix, ASCII letters compared without regard to case.
[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The text without the given characters at either end.
[[nodiscard]] std::string Trim(std::string_view text, std::string_view characters = " ");

// Spaces, tabs and line breaks removed at either end.
[[nodiscard]] inline std::string TrimWhiteSpace(std::string_view text) {
    return Trim(text, " \t\r\n\v\f");
}

// The text after the last '.' of a path, in lower case; empty when there is no '.'.
[[nodiscard]] std::string LowerExtensionOf(std::string_view path);

// The decimal number at the start of a text, after blanks and an optional sign, as the C
// runtime's atoi reads it; 0 for a text that is no number. Values beyond int are clamped.
[[nodiscard]] int ParseDecimal(std::string_view text);

} // namespace showsaver
