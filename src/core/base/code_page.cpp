/*
 * Converts text between UTF-16 and two single-byte code pages, and from those code pages to UTF-8.
 * Each code page is a compile-time table of 128 code units for bytes 0x80 to 0xFF; bytes below
 * 0x80 map to themselves in every direction. AnsiToUtf8 passes through AnsiToWide and AppendUtf8,
 * while WideToAnsi reverses a table by searching it.
 */
#include "core/base/code_page.h"

#include <array>

namespace showsaver {

namespace {

// Code points of bytes 0x80 to 0xFF; 0 marks a byte the code page leaves unassigned.
using UpperHalf = std::array<char16_t, 128>;

constexpr UpperHalf MakeWestern() {
    UpperHalf t{};
    constexpr char16_t kLow[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) {
        t[i] = kLow[i];
    }
    // Bytes 0xA0 to 0xFF map to U+00A0 to U+00FF, e.g. index 32 gives 0x80 + 32 = 0xA0.
    for (int i = 32; i < 128; ++i) {
        t[i] = static_cast<char16_t>(0x80 + i);
    }
    return t;
}

constexpr UpperHalf MakeCyrillic() {
    UpperHalf t{};
    constexpr char16_t kLow[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    for (int i = 0; i < 64; ++i) {
        t[i] = kLow[i];
    }
    // Bytes 0xC0 to 0xFF map to a run from U+0410, e.g. byte 0xC0 is index 64 and gives 0x0410.
    for (int i = 64; i < 128; ++i) {
        t[i] = static_cast<char16_t>(0x0410 + (i - 64));
    }
    return t;
}

constexpr UpperHalf kWestern = MakeWestern();
constexpr UpperHalf kCyrillic = MakeCyrillic();

// Any value other than Cyrillic, including one outside the enum, falls back to the Western table.
const UpperHalf& TableFor(CodePage codePage) {
    return codePage == CodePage::Cyrillic ? kCyrillic : kWestern;
}

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

// Picks the shortest UTF-8 form by range; e.g. U+0410 is under 0x800, so it becomes 0xC0 | 0x10 =
// 0xD0, then 0x80 | 0x10 = 0x90.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

CodePage CodePageForLanguage(int languageIndex) {
    constexpr int kRussian = 8;
    // Only index 8 is Cyrillic; every other index, including a negative or unknown one, is
    // Western.
    return languageIndex == kRussian ? CodePage::Cyrillic : CodePage::Western;
}

std::string WideToAnsi(std::u16string_view text, CodePage codePage, char defaultChar) {
    const UpperHalf& table = TableFor(codePage);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
            continue;
        }
        // A lone surrogate without its partner is not consumed as a pair; it falls through to the
        // search below, finds no entry and becomes defaultChar.
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i; // a pair stands for one character outside every ANSI code page
            out += defaultChar;
            continue;
        }
        char mapped = defaultChar;
        // Linear search over the 128 entries; a 0 entry for an unassigned byte can never match,
        // because u is at least 0x80 here.
        for (std::size_t b = 0; b < table.size(); ++b) {
            if (table[b] == u) {
                mapped = static_cast<char>(0x80 + b);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::u16string AnsiToWide(std::string_view text, CodePage codePage) {
    const UpperHalf& table = TableFor(codePage);
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
        } else {
            const char16_t u = table[b - 0x80];
            // An unassigned byte keeps its own value, e.g. a byte whose entry is 0 becomes U+0080
            // to U+00FF, so the round trip through WideToAnsi does not restore it.
            out += u != 0 ? u : static_cast<char16_t>(b);
        }
    }
    return out;
}

std::string AnsiToUtf8(std::string_view text, CodePage codePage) {
    std::string out;
    out.reserve(text.size());
    // Every unit from AnsiToWide is below 0x10000 and no surrogate, so AppendUtf8 writes at most
    // three bytes per character.
    for (const char16_t u : AnsiToWide(text, codePage)) {
        AppendUtf8(out, u);
    }
    return out;
}

} // namespace showsaver
