#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// The single-byte ANSI code pages of the player's languages: Western for seven of them,
// Cyrillic for Russian.
enum class CodePage : std::uint16_t { Western = 1252, Cyrillic = 1251 };

// The ANSI code page a language index's texts are written in.
[[nodiscard]] CodePage CodePageForLanguage(int languageIndex);

// UTF-16 to the code page; a unit (or surrogate pair) without a mapping becomes defaultChar.
[[nodiscard]] std::string WideToAnsi(std::u16string_view text, CodePage codePage,
                                     char defaultChar = '?');
// The code page's text as UTF-16; unassigned bytes keep their value as the code unit.
[[nodiscard]] std::u16string AnsiToWide(std::string_view text, CodePage codePage);
// Appends a character (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, char32_t character);

// The code page's text as UTF-8, for hosts whose toolkits speak it.
[[nodiscard]] std::string AnsiToUtf8(std::string_view text, CodePage codePage);

} // namespace showsaver
