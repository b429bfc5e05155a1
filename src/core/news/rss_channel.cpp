#include "core/news/rss_channel.h"

#include "core/base/text.h"
#include "core/news/html_entities.h"

#include <algorithm>
#include <array>
#include <optional>

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CRssItem, CObject, 1);
SHOWSAVER_IMPLEMENT_SERIAL(CRssChannel, CObject, 2);

namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kNoDescription = "No description.";
// A numeric reference reads at most this many digits; more can't name a character.
constexpr std::size_t kMaxReferenceDigits = 8;
// The longest name of the entity table.
constexpr std::size_t kMaxEntityName = 8;

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// ---- Elements --------------------------------------------------------------------------------

// One element of a feed, found by NextElement.
struct Element {
    std::string_view qualifiedName; // as written, with its prefix ("dc:date")
    std::string_view localName;     // without the prefix ("date")
    std::string_view attributes;    // the opening tag's text after the name
    std::string_view content;       // between the tags; empty for an empty-element tag
    std::size_t end = 0;            // just after the element (the text's end when cut short)
    bool complete = false;          // its closing tag was found
};

// The position after the construct that starts with opener at i and ends with closer, or npos
// when the closer is missing.
std::size_t SkipPast(std::string_view text, std::size_t i, std::string_view closer) {
    const std::size_t at = text.find(closer, i);
    return at == std::string_view::npos ? std::string_view::npos : at + closer.size();
}

// The '>' that ends the tag whose name ends before i: quoted attribute values may hold '>'.
std::size_t FindTagClose(std::string_view text, std::size_t i) {
    char quote = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        } else if (c == '<') {
            // A tag never holds '<' outside quotes: this one is broken.
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// Where the markup construct at text[i] == '<' that is not an element ends (a comment, CDATA,
// declaration, processing instruction or closing tag), npos when it runs to the end, or i when
// the '<' starts an element or is plain text.
std::size_t SkipNonElement(std::string_view text, std::size_t i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
        return SkipPast(text, i + 4, "-->");
    }
    if (rest.starts_with(kCdataOpen)) {
        return SkipPast(text, i + kCdataOpen.size(), kCdataClose);
    }
    if (rest.starts_with("<!") || rest.starts_with("<?") || rest.starts_with("</")) {
        return SkipPast(text, i + 2, ">");
    }
    return i;
}

struct Tag {
    std::string_view qualifiedName;
    std::string_view attributes;
    std::size_t contentStart = 0;
    bool empty = false; // an empty-element tag ("<link href='…'/>")
};

// The opening tag at text[i] == '<', or nothing when no complete tag starts there.
std::optional<Tag> ReadOpeningTag(std::string_view text, std::size_t i) {
    if (i + 1 >= text.size() || !IsNameStart(text[i + 1])) {
        return std::nullopt;
    }
    std::size_t nameEnd = i + 1;
    while (nameEnd < text.size() && IsNameChar(text[nameEnd])) {
        ++nameEnd;
    }
    const std::size_t close = FindTagClose(text, nameEnd);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    Tag tag;
    tag.qualifiedName = text.substr(i + 1, nameEnd - i - 1);
    tag.empty = close > nameEnd && text[close - 1] == '/';
    tag.attributes = text.substr(nameEnd, close - nameEnd - (tag.empty ? 1 : 0));
    tag.contentStart = close + 1;
    return tag;
}

std::string_view LocalName(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The closing tag of the element named qualified whose content starts at from, counting
// elements of the same name inside it. Sets closeStart and returns the position after it, or
// npos when the text ends first.
std::size_t FindClosingTag(std::string_view text, std::size_t from, std::string_view qualified,
                           std::size_t& closeStart) {
    int depth = 0;
    std::size_t i = from;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (text.substr(i).starts_with("</")) {
            const std::size_t nameStart = i + 2;
            std::size_t nameEnd = nameStart;
            while (nameEnd < text.size() && IsNameChar(text[nameEnd])) {
                ++nameEnd;
            }
            const std::size_t after = SkipPast(text, nameEnd, ">");
            if (after == std::string_view::npos) {
                return std::string_view::npos;
            }
            if (EqualsNoCase(text.substr(nameStart, nameEnd - nameStart), qualified)) {
                if (depth == 0) {
                    closeStart = i;
                    return after;
                }
                --depth;
            }
            i = after;
            continue;
        }
        const std::size_t skipped = SkipNonElement(text, i);
        if (skipped == std::string_view::npos) {
            return std::string_view::npos;
        }
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (const std::optional<Tag> tag = ReadOpeningTag(text, i)) {
            if (!tag->empty && EqualsNoCase(tag->qualifiedName, qualified)) {
                ++depth;
            }
            i = tag->contentStart;
            continue;
        }
        ++i;
    }
    return std::string_view::npos;
}

// The next element that starts at or after pos, at the level of pos: elements are stepped over
// whole, so a loop over NextElement visits the children of one element. Comments, CDATA,
// declarations and stray closing tags are skipped. Nothing at the end of the text.
std::optional<Element> NextElement(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::size_t skipped = SkipNonElement(text, i);
        if (skipped == std::string_view::npos) {
            return std::nullopt;
        }
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const std::optional<Tag> tag = ReadOpeningTag(text, i);
        if (!tag) {
            ++i;
            continue;
        }
        Element element;
        element.qualifiedName = tag->qualifiedName;
        element.localName = LocalName(tag->qualifiedName);
        element.attributes = tag->attributes;
        if (tag->empty) {
            element.end = tag->contentStart;
            element.complete = true;
            return element;
        }
        std::size_t closeStart = 0;
        const std::size_t after =
            FindClosingTag(text, tag->contentStart, tag->qualifiedName, closeStart);
        if (after == std::string_view::npos) {
            // Cut short: the element runs to the end of the text.
            element.content = text.substr(tag->contentStart);
            element.end = text.size();
            return element;
        }
        element.content = text.substr(tag->contentStart, closeStart - tag->contentStart);
        element.end = after;
        element.complete = true;
        return element;
    }
    return std::nullopt;
}

// Calls visit for each child element of content, in order.
template <class Visit>
void ForEachChild(std::string_view content, Visit visit) {
    std::size_t pos = 0;
    while (const std::optional<Element> child = NextElement(content, pos)) {
        if (!visit(*child)) {
            return;
        }
        pos = child->end;
    }
}

// The first child element with this local name, and when prefix is given with exactly that
// prefix ("" for none).
std::optional<Element> FindChild(std::string_view content, std::string_view localName,
                                 std::optional<std::string_view> prefix = std::nullopt) {
    std::optional<Element> found;
    ForEachChild(content, [&](const Element& child) {
        if (!EqualsNoCase(child.localName, localName)) {
            return true;
        }
        if (prefix) {
            const std::string_view childPrefix =
                child.qualifiedName.substr(0, child.qualifiedName.size() - child.localName.size());
            const std::string_view wanted = prefix->empty() ? "" : *prefix;
            if (!(wanted.empty() ? childPrefix.empty()
                                 : EqualsNoCase(childPrefix, std::string(wanted) + ":"))) {
                return true;
            }
        }
        found = child;
        return false;
    });
    return found;
}

// An attribute's value as written (references not decoded); nothing when it is missing.
std::optional<std::string_view> Attribute(std::string_view attributes, std::string_view name) {
    std::size_t i = 0;
    while (i < attributes.size()) {
        while (i < attributes.size() && !IsNameStart(attributes[i])) {
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < attributes.size() && IsNameChar(attributes[i])) {
            ++i;
        }
        const std::string_view found = attributes.substr(nameStart, i - nameStart);
        while (i < attributes.size() && IsSpace(attributes[i])) {
            ++i;
        }
        if (i >= attributes.size() || attributes[i] != '=') {
            continue;
        }
        ++i;
        while (i < attributes.size() && IsSpace(attributes[i])) {
            ++i;
        }
        std::string_view value;
        if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
            const std::size_t close = attributes.find(attributes[i], i + 1);
            const std::size_t end = close == std::string_view::npos ? attributes.size() : close;
            value = attributes.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < attributes.size() && !IsSpace(attributes[i])) {
                ++i;
            }
            value = attributes.substr(start, i - start);
        }
        if (EqualsNoCase(found, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// ---- Text ------------------------------------------------------------------------------------

// Runs of white space as one space, none at the ends.
std::string CollapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (const char c : text) {
        if (IsSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// An element's character data: CDATA sections as they stand, references decoded everywhere
// else. With decodeOutsideCdata false the text outside CDATA keeps its references too.
std::string CharacterData(std::string_view content, bool decodeOutsideCdata) {
    std::string out;
    std::size_t i = 0;
    while (i < content.size()) {
        const std::size_t open = content.find(kCdataOpen, i);
        const std::string_view plain = content.substr(i, open - i);
        out += decodeOutsideCdata ? DecodeEntities(plain) : std::string(plain);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t start = open + kCdataOpen.size();
        const std::size_t close = content.find(kCdataClose, start);
        out.append(content.substr(start, close - start));
        if (close == std::string_view::npos) {
            break;
        }
        i = close + kCdataClose.size();
    }
    return out;
}

// A field that is plain text (a link, an identifier, a date, an author).
std::string PlainField(std::string_view content) {
    return CollapseWhiteSpace(CharacterData(content, true));
}

// Line breaks of a text drawn on one line become spaces.
std::string OnOneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Drops spaces next to line breaks, and spaces and line breaks at the ends.
std::string TidyLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "\r\n") == 0) {
            while (!out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            out += "\r\n";
            i += 2;
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
            continue;
        }
        out += text[i++];
    }
    // Nor is a line break at either end: the text starts and ends with words.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\r' || out.back() == '\n')) {
        out.pop_back();
    }
    const std::size_t first = out.find_first_not_of(" \r\n");
    return first == std::string::npos ? std::string() : out.substr(first);
}

// A field that holds HTML, escaped or in CDATA: decoded, stripped of its tags, and decoded once
// more for the references the HTML itself carries.
std::string HtmlField(std::string_view content) {
    return TidyLines(DecodeEntities(StripMarkup(CharacterData(content, true))));
}

// An Atom text construct by its type: text as it stands, html like an RSS field, xhtml as markup.
std::string AtomTextField(const Element& element) {
    const std::string type =
        ToLowerAscii(TrimWhiteSpace(Attribute(element.attributes, "type").value_or("text")));
    if (type == "html" || type == "text/html") {
        return HtmlField(element.content);
    }
    if (type == "xhtml" || type == "application/xhtml+xml") {
        return TidyLines(DecodeEntities(StripMarkup(element.content)));
    }
    return CollapseWhiteSpace(CharacterData(element.content, true));
}

std::string FieldOf(const std::optional<Element>& element) {
    return element ? PlainField(element->content) : std::string();
}

// ---- References ------------------------------------------------------------------------------

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = ToLowerAscii(c);
    if (hex && lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// The numeric reference after "&#" at i: its character and the position after it (its ';' when
// there is one). Nothing when no digit follows.
std::optional<std::pair<char32_t, std::size_t>> NumericReference(std::string_view text,
                                                                 std::size_t i) {
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) {
        ++i;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    bool tooLong = false;
    while (i < text.size()) {
        const int digit = DigitValue(text[i], hex);
        if (digit < 0) {
            break;
        }
        if (digits < kMaxReferenceDigits) {
            value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
        } else {
            tooLong = true;
        }
        ++digits;
        ++i;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == ';') {
        ++i;
    }
    return std::pair{NumericReferenceCharacter(tooLong ? 0x110000u : value), i};
}

// ---- Markup ----------------------------------------------------------------------------------

// The tag names whose end (or, for br, whose tag) starts a new line.
bool EndsLine(std::string_view name, bool closing) {
    const std::string lower = ToLowerAscii(name);
    if (lower == "br") {
        return true;
    }
    return closing && (lower == "p" || lower == "li");
}

// ---- Dates -----------------------------------------------------------------------------------

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::optional<int> MonthFromAbbreviation(std::string_view text) {
    if (text.size() < 3) {
        return std::nullopt;
    }
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
        if (StartsWithNoCase(kMonthNames[m], text.substr(0, 3)) &&
            (text.size() == 3 || StartsWithNoCase(kMonthNames[m], text))) {
            return static_cast<int>(m) + 1;
        }
    }
    return std::nullopt;
}

std::optional<int> Number(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
    if (text.size() < minDigits || text.size() > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string DateText(int day, int month, int year) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) {
        return {};
    }
    std::string out(kMonthNames[static_cast<std::size_t>(month - 1)]);
    out += ' ';
    out += static_cast<char>('0' + day / 10);
    out += static_cast<char>('0' + day % 10);
    out += ", ";
    out += std::to_string(year);
    return out;
}

// 'Wed, 1 Jul 2020 10:00:00 GMT', '01 Jul 20', 'Wednesday, 01-Jul-2020'.
std::string Rfc822Date(std::string_view text) {
    std::string_view rest = text;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos && comma <= 10) {
        rest.remove_prefix(comma + 1);
    }
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < parts.size()) {
        while (i < rest.size() && (IsSpace(rest[i]) || rest[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < rest.size() && !IsSpace(rest[i]) && rest[i] != '-') {
            ++i;
        }
        if (start == i) {
            return {};
        }
        parts[count++] = rest.substr(start, i - start);
    }
    const std::optional<int> day = Number(parts[0], 1, 2);
    const std::optional<int> month = MonthFromAbbreviation(parts[1]);
    std::optional<int> year = Number(parts[2], 2, 4);
    if (!day || !month || !year || parts[2].size() == 3) {
        return {};
    }
    if (parts[2].size() == 2) {
        // Two-digit years: 00–49 are this century, 50–99 the last, as mail readers take them.
        *year += *year < 50 ? 2000 : 1900;
    }
    return DateText(*day, *month, *year);
}

// '2020-07-01', '2020-07-01T10:00:00Z', '2020-07-01 10:00:00+02:00'.
std::string Iso8601Date(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return {};
    }
    if (text.size() > 10 && text[10] != 'T' && text[10] != 't' && !IsSpace(text[10])) {
        return {};
    }
    const std::optional<int> year = Number(text.substr(0, 4), 4, 4);
    const std::optional<int> month = Number(text.substr(5, 2), 2, 2);
    const std::optional<int> day = Number(text.substr(8, 2), 2, 2);
    if (!year || !month || !day) {
        return {};
    }
    return DateText(*day, *month, *year);
}

} // namespace

std::string_view GetTagContent(std::string_view text, std::string_view tag, std::size_t* end) {
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::size_t skipped = SkipNonElement(text, i);
        if (skipped == std::string_view::npos) {
            return {};
        }
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const std::optional<Tag> opening = ReadOpeningTag(text, i);
        if (!opening || !EqualsNoCase(LocalName(opening->qualifiedName), tag)) {
            ++i;
            continue;
        }
        if (const std::optional<Element> element = NextElement(text, i)) {
            if (end != nullptr && element->complete) {
                *end = element->end;
            }
            return element->content;
        }
        return {};
    }
    return {};
}

std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        out.append(text.substr(i, amp - i));
        if (amp == std::string_view::npos) {
            break;
        }
        i = amp + 1;
        if (i < text.size() && text[i] == '#') {
            if (const auto reference = NumericReference(text, i + 1)) {
                AppendUtf8(out, reference->first);
                i = reference->second;
                continue;
            }
        } else {
            std::size_t nameEnd = i;
            while (nameEnd < text.size() && nameEnd - i <= kMaxEntityName &&
                   ((text[nameEnd] >= 'a' && text[nameEnd] <= 'z') ||
                    (text[nameEnd] >= 'A' && text[nameEnd] <= 'Z') ||
                    (text[nameEnd] >= '0' && text[nameEnd] <= '9'))) {
                ++nameEnd;
            }
            if (nameEnd < text.size() && text[nameEnd] == ';') {
                if (const std::optional<char32_t> character =
                        NamedCharacterReference(text.substr(i, nameEnd - i))) {
                    AppendUtf8(out, *character);
                    i = nameEnd + 1;
                    continue;
                }
            }
        }
        out += '&';
    }
    return out;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    auto emit = [&](std::string_view piece) {
        if (pendingSpace && !out.empty()) {
            out += ' ';
        }
        pendingSpace = false;
        out.append(piece);
    };
    // The next '>' at or after a position, found once per stretch so that many '<' without a
    // '>' cost no more than one search.
    std::size_t nextClose = 0;
    auto closeAfter = [&](std::size_t from) {
        if (nextClose != std::string_view::npos && nextClose < from) {
            nextClose = text.find('>', from);
        }
        return nextClose;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsSpace(c)) {
            pendingSpace = true;
            ++i;
            continue;
        }
        if (c != '<') {
            emit(text.substr(i, 1));
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kCdataOpen)) {
            // Markup that carries a CDATA section of its own: its text is text.
            const std::size_t start = i + kCdataOpen.size();
            const std::size_t close = text.find(kCdataClose, start);
            const std::string_view inner = text.substr(start, close - start);
            emit(CollapseWhiteSpace(inner));
            i = close == std::string_view::npos ? text.size() : close + kCdataClose.size();
            continue;
        }
        if (rest.starts_with("<!--")) {
            const std::size_t after = SkipPast(text, i + 4, "-->");
            if (after != std::string_view::npos) {
                i = after;
                continue;
            }
        } else if (i + 1 < text.size() && (IsNameStart(text[i + 1]) || text[i + 1] == '/' ||
                                           text[i + 1] == '!' || text[i + 1] == '?')) {
            const std::size_t close = closeAfter(i + 1);
            if (close != std::string_view::npos) {
                const bool closing = text[i + 1] == '/';
                std::size_t nameStart = closing ? i + 2 : i + 1;
                std::size_t nameEnd = nameStart;
                while (nameEnd < close && IsNameChar(text[nameEnd])) {
                    ++nameEnd;
                }
                const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
                i = close + 1;
                const std::string lower = ToLowerAscii(name);
                if (!closing && (lower == "script" || lower == "style")) {
                    // Their content is no text of the page.
                    const std::string end = "</" + lower;
                    std::size_t at = i;
                    while (at < text.size() && !StartsWithNoCase(text.substr(at), end)) {
                        ++at;
                    }
                    i = at;
                    continue;
                }
                if (EndsLine(name, closing)) {
                    pendingSpace = false;
                    out += "\r\n";
                } else if (!lower.empty() && lower != "a" && lower != "b" && lower != "i" &&
                           lower != "em" && lower != "strong" && lower != "span" &&
                           lower != "font" && lower != "u" && lower != "sup" && lower != "sub") {
                    // Block-level tags part words; inline ones leave the text joined.
                    pendingSpace = true;
                }
                continue;
            }
        }
        // A '<' that opens no complete tag is text.
        emit("<");
        ++i;
    }
    return TidyLines(out);
}

std::string FormatRssDate(std::string_view text) {
    const std::string trimmed = TrimWhiteSpace(text);
    if (std::string iso = Iso8601Date(trimmed); !iso.empty()) {
        return iso;
    }
    return Rfc822Date(trimmed);
}

void CRssItem::Parse(std::string_view itemText) {
    std::optional<Element> title = FindChild(itemText, "title", "");
    std::optional<Element> description = FindChild(itemText, "description", "");
    if (!description) {
        description = FindChild(itemText, "encoded");
    }
    std::optional<Element> date = FindChild(itemText, "pubDate", "");
    if (!date) {
        date = FindChild(itemText, "date");
    }
    m_strTitle = title ? OnOneLine(HtmlField(title->content)) : std::string();
    m_strDate = date ? FormatRssDate(PlainField(date->content)) : std::string();
    m_strAuthor = FieldOf(FindChild(itemText, "author", ""));
    if (m_strAuthor.empty()) {
        m_strAuthor = FieldOf(FindChild(itemText, "creator"));
    }
    m_strLink = FieldOf(FindChild(itemText, "link", ""));
    m_strGuid = FieldOf(FindChild(itemText, "guid", ""));
    m_strDescription = description ? HtmlField(description->content) : std::string();
    if (m_strDescription.empty()) {
        m_strDescription = kNoDescription;
    }
}

void CRssItem::ParseAtomEntry(std::string_view entryText) {
    const std::optional<Element> title = FindChild(entryText, "title");
    m_strTitle = title ? OnOneLine(AtomTextField(*title)) : std::string();
    std::optional<Element> date = FindChild(entryText, "published");
    if (!date) {
        date = FindChild(entryText, "updated");
    }
    m_strDate = date ? FormatRssDate(PlainField(date->content)) : std::string();
    if (const std::optional<Element> author = FindChild(entryText, "author")) {
        m_strAuthor = FieldOf(FindChild(author->content, "name"));
    }
    // The page of the entry: the first link whose relation is "alternate" (the default).
    m_strLink.clear();
    ForEachChild(entryText, [&](const Element& child) {
        if (!EqualsNoCase(child.localName, "link")) {
            return true;
        }
        const std::string rel =
            ToLowerAscii(TrimWhiteSpace(Attribute(child.attributes, "rel").value_or("alternate")));
        if (rel != "alternate") {
            return true;
        }
        m_strLink = PlainField(Attribute(child.attributes, "href").value_or(""));
        return false;
    });
    m_strGuid = FieldOf(FindChild(entryText, "id"));
    std::optional<Element> text = FindChild(entryText, "summary");
    if (!text || Attribute(text->attributes, "src")) {
        text = FindChild(entryText, "content");
    }
    m_strDescription = text && !Attribute(text->attributes, "src") ? AtomTextField(*text) : "";
    if (m_strDescription.empty()) {
        m_strDescription = kNoDescription;
    }
}

bool CRssChannel::Parse(std::string_view feedText) {
    std::optional<Element> root;
    ForEachChild(feedText, [&](const Element& element) {
        const std::string_view name = element.localName;
        if (EqualsNoCase(name, "rss") || EqualsNoCase(name, "RDF") || EqualsNoCase(name, "feed")) {
            root = element;
            return false;
        }
        return true;
    });
    if (!root) {
        return false;
    }
    auto addItem = [this](std::unique_ptr<CRssItem> item) { AddItem(std::move(item)); };
    if (EqualsNoCase(root->localName, "feed")) {
        const std::optional<Element> title = FindChild(root->content, "title");
        m_strTitle = title ? OnOneLine(AtomTextField(*title)) : std::string();
        m_strLink.clear();
        ForEachChild(root->content, [&](const Element& child) {
            if (EqualsNoCase(child.localName, "link") &&
                ToLowerAscii(Attribute(child.attributes, "rel").value_or("alternate")) ==
                    "alternate") {
                m_strLink = PlainField(Attribute(child.attributes, "href").value_or(""));
                return false;
            }
            return true;
        });
        const std::optional<Element> subtitle = FindChild(root->content, "subtitle");
        m_strDescription = subtitle ? std::string(subtitle->content) : std::string();
        ForEachChild(root->content, [&](const Element& child) {
            if (child.complete && EqualsNoCase(child.localName, "entry")) {
                auto item = std::make_unique<CRssItem>();
                item->ParseAtomEntry(child.content);
                addItem(std::move(item));
            }
            return true;
        });
        return !m_items.empty();
    }
    // RSS 0.9x and 2.0 keep their items in the channel, RSS 1.0 (and 0.90) beside it.
    const std::optional<Element> channel = FindChild(root->content, "channel");
    const std::string_view channelText = channel ? channel->content : std::string_view();
    const std::optional<Element> title = FindChild(channelText, "title", "");
    m_strTitle = title ? OnOneLine(HtmlField(title->content)) : std::string();
    m_strLink = FieldOf(FindChild(channelText, "link", ""));
    const std::optional<Element> description = FindChild(channelText, "description", "");
    m_strDescription = description ? std::string(description->content) : std::string();
    auto addItemsOf = [&](std::string_view parent) {
        bool any = false;
        ForEachChild(parent, [&](const Element& child) {
            if (EqualsNoCase(child.localName, "item")) {
                any = true;
                // An item cut short by the end of the text is left out; an empty one adds
                // nothing.
                if (child.complete && !TrimWhiteSpace(child.content).empty()) {
                    auto item = std::make_unique<CRssItem>();
                    item->Parse(child.content);
                    addItem(std::move(item));
                }
            }
            return true;
        });
        return any;
    };
    if (!addItemsOf(channelText)) {
        static_cast<void>(addItemsOf(root->content));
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
