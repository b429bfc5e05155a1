#include "core/news/feed_decoding.h"

#include "core/base/text.h"
#include "core/news/html_entities.h"

#include <algorithm>
#include <array>
#include <optional>

namespace showsaver {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// The XML declaration is looked for this far into the text.
constexpr std::size_t kDeclarationWindow = 1024;

// The length of the well-formed UTF-8 character at i, or 0 when the bytes there are none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b = at(i);
    if (b < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = b == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    if (at(i + 1) < low || at(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

struct Detected {
    std::string_view charset; // empty: a byte-oriented form, decided later
    std::size_t skip = 0;     // the byte-order mark's length
};

Detected DetectByFirstBytes(std::string_view body) {
    struct Mark {
        std::string_view bytes;
        std::string_view charset;
        bool isOrderMark;
    };
    // UTF-32 before UTF-16: the little-endian UTF-32 mark begins like the UTF-16 one.
    static constexpr std::array<Mark, 9> kMarks = {{
        {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE", true},
        {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE", true},
        {"\xEF\xBB\xBF", "UTF-8", true},
        {"\xFF\xFE", "UTF-16LE", true},
        {"\xFE\xFF", "UTF-16BE", true},
        {std::string_view("<\x00\x00\x00", 4), "UTF-32LE", false},
        {std::string_view("\x00\x00\x00<", 4), "UTF-32BE", false},
        {std::string_view("<\x00?\x00", 4), "UTF-16LE", false},
        {std::string_view("\x00<\x00?", 4), "UTF-16BE", false},
    }};
    for (const Mark& mark : kMarks) {
        if (body.starts_with(mark.bytes)) {
            return {mark.charset, mark.isOrderMark ? mark.bytes.size() : 0};
        }
    }
    return {};
}

// The encoding an XML declaration near the start names, or nothing.
std::optional<std::string> DeclaredEncoding(std::string_view text) {
    const std::size_t start = text.substr(0, kDeclarationWindow).find("<?xml");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = text.find("?>", start);
    const std::string_view declaration =
        text.substr(start, end == std::string_view::npos ? kDeclarationWindow : end - start);
    const std::size_t name = declaration.find("encoding");
    if (name == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t i = name + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=')) {
        ++i;
    }
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return std::nullopt;
    }
    const char quote = declaration[i];
    const std::size_t close = declaration.find(quote, i + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return TrimWhiteSpace(declaration.substr(i + 1, close - i - 1));
}

bool IsUtf8Name(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    return lower == "utf-8" || lower == "utf8";
}

bool IsWideName(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    return lower.starts_with("utf-16") || lower.starts_with("utf-32") || lower == "ucs-2" ||
           lower == "ucs-4" || lower.starts_with("utf16") || lower.starts_with("utf32");
}

// The set to decode a declared name with: web pages and feeds labelled Latin-1 or ASCII are
// windows-1252 in fact (its characters in 0x80–0x9F are what the authors typed), as browsers
// read them.
std::string EffectiveCharset(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    if (lower == "iso-8859-1" || lower == "iso8859-1" || lower == "latin1" ||
        lower == "iso_8859-1" || lower == "l1" || lower == "us-ascii" || lower == "ascii") {
        return "windows-1252";
    }
    return std::string(name);
}

std::optional<std::string> Convert(platform::ITextConverter* converter, std::string_view charset,
                                   std::string_view bytes) {
    if (converter == nullptr || charset.empty()) {
        return std::nullopt;
    }
    return converter->ToUtf8(charset, bytes);
}

// Where a raw HTTP reply's body starts (after the empty line ending its headers); 0 for a text
// that is no such reply.
std::size_t BodyStart(std::string_view bytes) {
    if (!bytes.starts_with("HTTP/")) {
        return 0;
    }
    const std::size_t end = bytes.find("\r\n\r\n");
    return end == std::string_view::npos ? 0 : end + 4;
}

std::string WithoutZeros(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out),
                 [](char c) { return c != '\0'; });
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string DecodeFeedText(std::string_view bytes, platform::ITextConverter* converter,
                           std::string_view ansiCharset) {
    // The headers of a raw reply are ASCII; the body's own form decides the rest.
    const std::size_t bodyStart = BodyStart(bytes);
    std::string text = RepairUtf8(WithoutZeros(bytes.substr(0, bodyStart)));
    std::string_view body = bytes.substr(bodyStart);

    const Detected detected = DetectByFirstBytes(body);
    if (!detected.charset.empty() && detected.charset != "UTF-8") {
        // A UTF-16 or UTF-32 feed is decoded before anything looks for zero bytes in it.
        if (std::optional<std::string> wide =
                Convert(converter, detected.charset, body.substr(detected.skip))) {
            text += RepairUtf8(*wide);
        }
        return text;
    }
    const std::string single = WithoutZeros(body.substr(detected.skip));
    const bool hasUtf8Mark = detected.skip > 0;
    const std::optional<std::string> declared = DeclaredEncoding(single);
    if (!hasUtf8Mark && declared && !IsUtf8Name(*declared) && !IsWideName(*declared)) {
        if (std::optional<std::string> converted =
                Convert(converter, EffectiveCharset(*declared), single)) {
            text += RepairUtf8(*converted);
            return text;
        }
        // A set the system does not know is read as if none were named.
    }
    if (hasUtf8Mark || (declared && IsUtf8Name(*declared)) || IsValidUtf8(single)) {
        text += RepairUtf8(single);
        return text;
    }
    if (std::optional<std::string> converted =
            Convert(converter, EffectiveCharset(ansiCharset), single)) {
        text += RepairUtf8(*converted);
        return text;
    }
    text += RepairUtf8(single);
    return text;
}

} // namespace showsaver
