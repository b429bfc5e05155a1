#include "core/news/rss_channel.h"

#include "core/base/code_page.h"
#include "core/base/text.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <optional>

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CRssItem, CObject, 1);
SHOWSAVER_IMPLEMENT_SERIAL(CRssChannel, CObject, 2);

namespace {

// A numeric reference collects at most this many characters after its number sign.
constexpr std::size_t kMaxReferenceDigits = 9;

// The characters a pubDate keeps for the date text: 'Tue, 10 Jun 2003 …' gives '10 Jun 2003'.
constexpr std::size_t kPubDateStart = 5;
constexpr std::size_t kPubDateLength = 11;

bool IsLeadByte(char c) {
    const platform::ILocale* locale = platform::Host().locale;
    return locale != nullptr && locale->IsLeadByte(static_cast<std::uint8_t>(c));
}

// The length of the character at i: a lead byte and its trail byte form one character of a
// double-byte code page, so a trail byte is never read as markup.
std::size_t CharLength(std::string_view text, std::size_t i) {
    return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// Mid() of the legacy string class: positions and counts past the end are cut to the end.
std::string_view Mid(std::string_view text, std::size_t start, std::size_t count) {
    start = std::min(start, text.size());
    return text.substr(start, count);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = ToLowerAscii(c);
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// The number at the start of a numeric reference's collected text: hexadecimal after a leading
// 'x', decimal otherwise. Nothing when no digit follows. Nine characters at most fit 32 bits.
std::optional<std::uint32_t> ReferenceNumber(std::string_view collected) {
    const bool hex = !collected.empty() && collected.front() == 'x';
    const std::string_view digits = hex ? collected.substr(1) : collected;
    std::uint32_t value = 0;
    std::size_t count = 0;
    for (const char c : digits) {
        const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) {
            break;
        }
        value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return value;
}

std::string UnitToAnsi(char16_t unit) {
    const std::u16string_view wide(&unit, 1);
    if (const platform::ILocale* locale = platform::Host().locale) {
        return locale->WideToAnsi(wide);
    }
    return WideToAnsi(wide, CodePage::Western);
}

struct DecodedReference {
    std::size_t next = 0;   // input position after the reference
    bool ampersand = false; // the reference gave an ampersand
};

// Decodes the numeric reference whose number sign is at hash, replacing the ampersand that ends
// out. Nothing when the reference gives no character and stays in the text as written.
std::optional<DecodedReference> DecodeNumericReference(std::string_view text, std::size_t hash,
                                                       std::string& out) {
    const std::size_t first = hash + 1;
    std::size_t count = 0;
    while (count < kMaxReferenceDigits && first + count < text.size() &&
           text[first + count] != ';') {
        ++count;
    }
    const std::optional<std::uint32_t> number = ReferenceNumber(text.substr(first, count));
    // A reference without digits ('&#;', '&#x;') and one whose code unit is 0 name no character;
    // they stay as written, like an unknown named reference, instead of putting a zero byte
    // into the text.
    const auto unit = static_cast<char16_t>(number.value_or(0) & 0xFFFF);
    if (unit == 0) {
        return std::nullopt;
    }
    const std::string ansi = UnitToAnsi(unit);
    if (ansi.empty()) {
        return std::nullopt;
    }
    out.back() = ansi[0];
    // In a double-byte code page the character may take two bytes; both are kept, since a lead
    // byte left alone would swallow the character that follows it.
    if (ansi.size() >= 2 && IsLeadByte(ansi[0])) {
        out += ansi[1];
    }
    // Past the number sign, the collected characters and one more, taken to be the semicolon.
    return DecodedReference{std::min(text.size(), first + count + 1), ansi == "&"};
}

// The position of the '>' that ends the tag starting before from, or npos.
std::size_t FindTagEnd(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

bool StartsRemovedTag(char c) {
    switch (ToLowerAscii(c)) {
    case '/':
    case '!':
    case 'p':
    case 'a':
    case 'i':
    case 'o':
    case 'l':
    case 'b':
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsRssText(std::string_view text) {
    const bool opening = text.find("<rss version=") != std::string_view::npos ||
                         text.find("<RSS VERSION=") != std::string_view::npos;
    const bool closing = text.find("</rss>") != std::string_view::npos ||
                         text.find("</RSS>") != std::string_view::npos;
    return opening && closing;
}

std::string_view GetTagContent(std::string_view text, std::string_view tag, std::size_t* end) {
    const std::string opening = "<" + std::string(tag) + ">";
    const std::string closing = "</" + std::string(tag) + ">";
    const std::size_t open = text.find(opening);
    // The closing tag is looked for from the start of the text, not after the opening tag.
    const std::size_t close = text.find(closing);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return {};
    }
    if (end != nullptr) {
        *end = close + closing.size();
    }
    const std::size_t contentStart = open + opening.size();
    if (close < contentStart) {
        return {};
    }
    return text.substr(contentStart, close - contentStart);
}

std::string DecodeEntities(std::string_view text) {
    struct Named {
        std::string_view name;
        char character;
    };
    // Tried in this order; the first that matches wins.
    constexpr std::array<Named, 5> kNamed = {
        {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}}};
    std::string out;
    out.reserve(text.size());
    bool lastIsAmpersand = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // An ampersand just appended, literal or decoded, followed by '#' starts a number.
        if (lastIsAmpersand && text[i] == '#') {
            lastIsAmpersand = false;
            if (const auto decoded = DecodeNumericReference(text, i, out)) {
                lastIsAmpersand = decoded->ampersand;
                i = decoded->next;
                continue;
            }
        }
        if (text[i] != '&') {
            const std::size_t length = CharLength(text, i);
            out.append(text.substr(i, length));
            lastIsAmpersand = false;
            i += length;
            continue;
        }
        ++i;
        char character = '&';
        for (const Named& named : kNamed) {
            if (text.substr(i).starts_with(named.name)) {
                character = named.character;
                i += named.name.size();
                break;
            }
        }
        out += character;
        lastIsAmpersand = character == '&';
    }
    return out;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (StartsWithNoCase(text.substr(i), "<![CDATA[")) {
            i += 9;
            continue;
        }
        if (text.substr(i).starts_with("]]>")) {
            i += 3;
            continue;
        }
        if (c == '<' && i + 1 < text.size() && StartsRemovedTag(text[i + 1])) {
            const bool closing = text[i + 1] == '/';
            const std::size_t letterAt = closing ? i + 2 : i + 1;
            const char letter = letterAt < text.size() ? ToLowerAscii(text[letterAt]) : '\0';
            const char after = letterAt + 1 < text.size() ? ToLowerAscii(text[letterAt + 1]) : '\0';
            const std::size_t end = FindTagEnd(text, i + 1);
            if (end == std::string_view::npos || end + 1 == text.size()) {
                return out;
            }
            if ((letter == 'b' && after == 'r') || (closing && letter == 'p')) {
                out += "\r\n";
            }
            i = end + 1;
            continue;
        }
        const std::size_t length = CharLength(text, i);
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string FormatRssDate(std::string_view text) {
    struct Month {
        std::string_view abbreviation;
        std::string_view name;
    };
    constexpr std::array<Month, 12> kMonths = {{{"Jan", "January"},
                                                {"Feb", "February"},
                                                {"Mar", "March"},
                                                {"Apr", "April"},
                                                {"May", "May"},
                                                {"Jun", "June"},
                                                {"Jul", "July"},
                                                {"Aug", "August"},
                                                {"Sep", "September"},
                                                {"Oct", "October"},
                                                {"Nov", "November"},
                                                {"Dec", "December"}}};
    const std::string_view day = Mid(text, 0, 2);
    std::string_view month = Mid(text, 3, 3);
    const std::string_view year = Mid(text, 7, 4);
    for (const Month& m : kMonths) {
        if (month == m.abbreviation) {
            month = m.name;
            break;
        }
    }
    std::string out(month);
    out += ' ';
    out += day;
    out += ", ";
    out += year;
    return out;
}

void CRssItem::Parse(std::string_view itemText) {
    m_strTitle = StripMarkup(GetTagContent(itemText, "title"));
    const std::string_view date = GetTagContent(itemText, "pubDate");
    m_strDate =
        date.empty() ? std::string() : FormatRssDate(Mid(date, kPubDateStart, kPubDateLength));
    m_strAuthor = GetTagContent(itemText, "author");
    m_strLink = GetTagContent(itemText, "link");
    m_strGuid = GetTagContent(itemText, "guid");
    const std::string_view description = GetTagContent(itemText, "description");
    m_strDescription =
        description.empty() ? std::string("No description.") : StripMarkup(description);
}

bool CRssChannel::Parse(std::string_view feedText) {
    if (!IsRssText(feedText)) {
        return false;
    }
    std::string_view channel = GetTagContent(feedText, "channel");
    if (channel.empty()) {
        return false;
    }
    m_strTitle = GetTagContent(channel, "title");
    m_strLink = GetTagContent(channel, "link");
    m_strDescription = GetTagContent(channel, "description");
    if (m_strTitle.empty()) {
        return false;
    }
    for (;;) {
        std::size_t end = 0;
        const std::string_view itemText = GetTagContent(channel, "item", &end);
        if (itemText.empty()) {
            break;
        }
        auto item = std::make_unique<CRssItem>();
        item->Parse(itemText);
        AddItem(std::move(item));
        channel = channel.substr(end);
    }
    return !m_items.empty();
}

void CRssChannel::AddItem(std::unique_ptr<CRssItem> item) {
    item->m_strFeedTitle = m_strTitle;
    m_items.push_back(std::move(item));
}

const CRssItem* CRssChannel::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)].get();
}

void CRssChannel::Clear() {
    m_strTitle.clear();
    m_strLink.clear();
    m_strDescription.clear();
    m_items.clear();
}

} // namespace showsaver
