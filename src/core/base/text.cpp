/*
 * Byte-wise text helpers that treat only ASCII letters as having case, leaving other bytes
 * unchanged. They cover lower-casing, prefix tests, trimming, the extension of a path and an
 * atoi-like decimal reader.
 */
#include "core/base/text.h"

#include <algorithm>
#include <limits>

namespace showsaver {

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ToLowerAscii(c);
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    // An empty prefix matches every text.
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ToLowerAscii(text[i]) != ToLowerAscii(prefix[i])) {
            return false;
        }
    }
    return true;
}

std::string Trim(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    // An empty text, or one made only of the trimmed characters, gives an empty string.
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::string LowerExtensionOf(std::string_view path) {
    // The last dot anywhere in the path counts, so "a.b/c" gives "b/c" and "name." gives an empty
    // extension.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : ToLowerAscii(path.substr(dot + 1));
}

int ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // The cap is one above int's maximum, so "-2147483648" still reaches int's minimum; the min in
    // the loop keeps long digit runs from overflowing.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    // A positive value is capped at int's maximum, e.g. "  +99999999999x" gives 2147483647.
    return static_cast<int>(std::min(value, kLimit - 1));
}

} // namespace showsaver
