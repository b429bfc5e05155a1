#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// The player's languages; the value is the process-wide language index.
enum class Language : int {
    None = 0,
    English = 1,
    French = 2,
    German = 3,
    Spanish = 4,
    Italian = 5,
    Dutch = 6,
    Portuguese = 7,
    Russian = 8,
};

// The process-wide language index: 0 until chosen, then 1 (English) to 8 (Russian).
[[nodiscard]] int LanguageIndex();
void SetLanguageIndex(int index);

// The language index for a Windows language id (primary language in the low 10 bits).
[[nodiscard]] int LanguageIndexFromLanguageId(std::uint16_t languageId);

// When no language is chosen yet, takes it from the user's default language id (host).
void DetectLanguage();

// The string-table id of a text in the current language: base + 100 per language step.
[[nodiscard]] int LocalizedStringId(int baseId);

// Keeps the lines of an author's multi-language text that belong to the given language.
[[nodiscard]] std::string FilterLanguageLines(std::string_view text, int languageIndex);
[[nodiscard]] inline std::string FilterLanguageLines(std::string_view text) {
    return FilterLanguageLines(text, LanguageIndex());
}

// The values of the text macros written between braces.
struct TextMacros {
    std::string_view companyName; // {CompanyName}
    std::string_view saverName;   // {ScrName}, {ScreenSaverTitle}
};

// Replaces every {Name} by its value; an unknown name becomes "##UNKNOWN##".
[[nodiscard]] std::string ExpandTextMacros(std::string_view text, const TextMacros& macros);

} // namespace showsaver
