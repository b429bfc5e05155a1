/*
 * Keeps the process-wide language index and uses it to pick string-table ids and to filter an
 * author's multi-language text. DetectLanguage fills the index from the host's user language id
 * only while it is still 0. FilterLanguageLines walks the text line by line: directive lines such
 * as '#if french' or '#endif' switch a selector, and only lines whose selector is 0 or the wanted
 * index are kept. ExpandTextMacros then swaps brace names for their values.
 */
#include "core/package/language.h"

#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace showsaver {

namespace {

// Stays 0 until chosen, so a SetLanguageIndex made before DetectLanguage is kept.
int g_languageIndex = 0;

constexpr int kLanguageCount = 8;
constexpr int kStringIdStep = 100;

struct LanguageRow {
    int index;
    std::uint16_t primaryLanguageId;
    std::string_view directive;        // "#if" form
    std::string_view definedDirective; // "#ifdef" form
};

// Languages other than English, with the primary language ids Windows gives them.
constexpr std::array<LanguageRow, kLanguageCount> kLanguages{{
    {1, 0x09, "#ifenglish", "#ifdefenglish"},
    {2, 12, "#iffrench", "#ifdeffrench"},
    {3, 7, "#ifgerman", "#ifdefgerman"},
    {4, 10, "#ifspanish", "#ifdefspanish"},
    {5, 16, "#ifitalian", "#ifdefitalian"},
    {6, 19, "#ifdutch", "#ifdefdutch"},
    {7, 22, "#ifportuguese", "#ifdefportuguese"},
    {8, 25, "#ifrussian", "#ifdefrussian"},
}};

// A '#' line as it is compared with the directives: lower case, every space removed.
std::string NormaliseDirective(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c != ' ') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// The selector a directive sets, or -1 when the line is no directive.
int DirectiveSelector(std::string_view normalised) {
    if (normalised == "#endif") {
        return 0;
    }
    for (const LanguageRow& row : kLanguages) {
        if (normalised == row.directive || normalised == row.definedDirective) {
            return row.index;
        }
    }
    return -1;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

int LanguageIndex() {
    return g_languageIndex;
}

void SetLanguageIndex(int index) {
    g_languageIndex = index;
}

int LanguageIndexFromLanguageId(std::uint16_t languageId) {
    constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
    // Only the low 10 bits name the language: 0x040C & 0x3FF gives 12, which is French, index 2.
    // An id found in no row falls back to English.
    const std::uint16_t primary = languageId & kPrimaryLanguageMask;
    for (const LanguageRow& row : kLanguages) {
        if (row.primaryLanguageId == primary) {
            return row.index;
        }
    }
    return static_cast<int>(Language::English);
}

void DetectLanguage() {
    if (g_languageIndex == 0) {
        g_languageIndex =
            LanguageIndexFromLanguageId(platform::Host().locale->UserDefaultLanguageId());
    }
}

int LocalizedStringId(int baseId) {
    // With base 1000, French (2) gives 1100 and Russian (8) gives 1700; English, an unset 0 or any
    // index outside 2 to 8 keeps the base id.
    if (g_languageIndex >= 2 && g_languageIndex <= kLanguageCount) {
        return baseId + kStringIdStep * (g_languageIndex - 1);
    }
    return baseId;
}

std::string FilterLanguageLines(std::string_view text, int languageIndex) {
    std::string out;
    out.reserve(text.size());
    // Selector 0 means outside any language block, so those lines are kept whatever the language.
    // Directive lines themselves are never output.
    int selector = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsLineBreak(text[end])) {
            ++end;
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) {
            const char first = text[pos++];
            // The second half of a CR LF (or LF CR) pair belongs to the same break. A lone CR or
            // LF ends the line by itself: the next line's first character is kept.
            if (pos < text.size() && IsLineBreak(text[pos]) && text[pos] != first) {
                ++pos;
            }
        }
        // Every kept line except the last is followed by CR LF, so each break becomes CR LF. A
        // break at the very end of the text is dropped.
        const bool lastLine = pos >= text.size();

        std::string normalised;
        if (!line.empty() && line.front() == '#') {
            normalised = NormaliseDirective(line);
            const int directive = DirectiveSelector(normalised);
            if (directive >= 0) {
                selector = directive;
                continue;
            }
            // A '#' line that is no directive is output in its normalised form: lower case,
            // without spaces.
            line = normalised;
        }
        if (selector == 0 || selector == languageIndex) {
            out += line;
            if (!lastLine) {
                out += "\r\n";
            }
        }
    }
    return out;
}

std::string ExpandTextMacros(std::string_view text, const TextMacros& macros) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != '{') {
            out += c;
            continue;
        }
        // A '{' with no closing '}' takes the rest of the text as its name. For example, "a{b"
        // becomes "a##UNKNOWN##".
        const std::size_t close = text.find('}', pos);
        const std::size_t nameEnd = close == std::string_view::npos ? text.size() : close;
        const std::string_view name = text.substr(pos, nameEnd - pos);
        if (name == "CompanyName") {
            out += macros.companyName;
        } else if (name == "ScrName" || name == "ScreenSaverTitle") {
            out += macros.saverName;
        } else {
            out += "##UNKNOWN##";
        }
        pos = close == std::string_view::npos ? text.size() : close + 1;
    }
    return out;
}

} // namespace showsaver
