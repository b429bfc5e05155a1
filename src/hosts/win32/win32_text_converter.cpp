// Character sets to UTF-8 for the feeds: the set's name gives a code page of the system, which
// MultiByteToWideChar reads; UTF-16 and UTF-32, which it does not take as input, are read here.
#include "core/base/code_page.h"
#include "core/base/text.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <array>
#include <cstdint>

namespace showsaver::win32 {

namespace {

struct NamedCodePage {
    std::string_view name;
    UINT codePage;
};

// Registered names (lower case) and the code pages the system knows them by.
constexpr auto kCodePages = std::to_array<NamedCodePage>({
    {"utf-8", CP_UTF8},     {"utf8", CP_UTF8},       {"us-ascii", 1252},
    {"ascii", 1252},        {"iso-8859-1", 1252},    {"latin1", 1252},
    {"iso-8859-2", 28592},  {"iso-8859-3", 28593},   {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},  {"iso-8859-6", 28596},   {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},  {"iso-8859-9", 28599},   {"iso-8859-13", 28603},
    {"iso-8859-15", 28605}, {"koi8-r", 20866},       {"koi8-u", 21866},
    {"shift_jis", 932},     {"shift-jis", 932},      {"sjis", 932},
    {"euc-jp", 20932},      {"iso-2022-jp", 50220},  {"gb2312", 936},
    {"gbk", 936},           {"gb18030", 54936},      {"big5", 950},
    {"euc-kr", 949},        {"ks_c_5601-1987", 949}, {"tis-620", 874},
    {"windows-874", 874},   {"cp1250", 1250},        {"cp1251", 1251},
    {"cp1252", 1252},       {"macintosh", 10000},    {"ibm866", 866},
    {"cp866", 866},         {"ibm850", 850},         {"cp850", 850},
});

constexpr char32_t kReplacement = 0xFFFD;

std::uint32_t Unit(std::string_view bytes, std::size_t at, std::size_t size, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + (bigEndian ? k : size - 1 - k)]);
        value = (value << 8) | byte;
    }
    return value;
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    }
    return out;
}

// UTF-16 is the system's own wide form: its units go to the UTF-8 conversion as they are (a
// lone surrogate becomes U+FFFD there, an odd last byte here).
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
        wide += static_cast<wchar_t>(Unit(bytes, i, 2, bigEndian));
    }
    std::string out = WideToUtf8(wide);
    if (bytes.size() % 2 != 0) {
        AppendUtf8(out, kReplacement);
    }
    return out;
}

std::string Utf32ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t c = Unit(bytes, i, 4, bigEndian);
        AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    }
    if (i < bytes.size()) {
        AppendUtf8(out, kReplacement);
    }
    return out;
}

// The code page a name stands for: a registered name of the table, "windows-N" or "cpN" for the
// system's code page N when it has it; 0 for none.
UINT CodePageOf(const std::string& lower) {
    for (const NamedCodePage& entry : kCodePages) {
        if (entry.name == lower) {
            return entry.codePage;
        }
    }
    for (const std::string_view prefix : {std::string_view("windows-"), std::string_view("x-cp")}) {
        if (lower.starts_with(prefix) && lower.size() > prefix.size() &&
            lower.size() <= prefix.size() + 5) {
            UINT number = 0;
            for (const char c : lower.substr(prefix.size())) {
                if (c < '0' || c > '9') {
                    return 0;
                }
                number = number * 10 + static_cast<UINT>(c - '0');
            }
            return IsValidCodePage(number) ? number : 0;
        }
    }
    return 0;
}

} // namespace

std::optional<std::string> Win32TextConverter::ToUtf8(std::string_view charset,
                                                      std::string_view bytes) {
    const std::string lower = ToLowerAscii(charset);
    if (lower == "utf-16le" || lower == "utf-16") {
        return Utf16ToUtf8(bytes, false);
    }
    if (lower == "utf-16be") {
        return Utf16ToUtf8(bytes, true);
    }
    if (lower == "utf-32le" || lower == "utf-32") {
        return Utf32ToUtf8(bytes, false);
    }
    if (lower == "utf-32be") {
        return Utf32ToUtf8(bytes, true);
    }
    const UINT codePage = CodePageOf(lower);
    if (codePage == 0) {
        return std::nullopt;
    }
    if (bytes.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return WideToUtf8(wide);
}

std::string Win32TextConverter::AnsiCharset() {
    return "windows-" + std::to_string(GetACP());
}

} // namespace showsaver::win32
