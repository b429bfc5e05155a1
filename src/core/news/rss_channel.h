#pragma once

#include "core/storage/archive.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace showsaver {

// One news item of a feed. A registered archive class that is never stored: its Serialize is
// the base's, which reads nothing.
class CRssItem : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CRssItem)

public:
    // Fills the fields from the text between an RSS item's tags (RSS 0.9x, 1.0 and 2.0).
    void Parse(std::string_view itemText);
    // Fills the fields from the text between an Atom entry's tags.
    void ParseAtomEntry(std::string_view entryText);

    std::string m_strFeedTitle;
    std::string m_strTitle;
    std::string m_strDate;
    std::string m_strAuthor;
    std::string m_strLink;
    std::string m_strGuid;
    std::string m_strDescription;
};

// The news channel: the strings of the feed parsed last and the items of every feed parsed so
// far, in the order read. Never stored either.
class CRssChannel : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CRssChannel)

public:
    CRssChannel() = default;
    CRssChannel(const CRssChannel&) = delete;
    CRssChannel& operator=(const CRssChannel&) = delete;
    ~CRssChannel() override = default;

    // Adds the complete items of one feed's text (RSS 0.9x, 1.0 or 2.0, or Atom 1.0) and takes
    // its channel strings; true when the channel holds at least one item after.
    [[nodiscard]] bool Parse(std::string_view feedText);
    // Gives the item the channel's current title as its feed title and appends it.
    void AddItem(std::unique_ptr<CRssItem> item);
    [[nodiscard]] int GetCount() const { return static_cast<int>(m_items.size()); }
    // The item at index, or null when index is outside 0 … count − 1.
    [[nodiscard]] const CRssItem* GetAt(int index) const;
    // Empties the three strings and destroys every item.
    void Clear();

    std::string m_strTitle;
    std::string m_strLink;
    std::string m_strDescription;
    std::vector<std::unique_ptr<CRssItem>> m_items;
};

// The text between the first "<tag>" and its closing tag, for an element named tag (its
// namespace prefix, if any, ignored; letter case ignored) that may carry attributes; comments and
// CDATA sections are never searched. Empty when there is none. When end is given and the element
// was found complete, it receives the position just after it. The result views into text.
[[nodiscard]] std::string_view GetTagContent(std::string_view text, std::string_view tag,
                                             std::size_t* end = nullptr);

// Replaces character references, named (the HTML 4 set and apos) and numeric, by their
// characters in UTF-8. A reference that names no character stays as written.
[[nodiscard]] std::string DecodeEntities(std::string_view text);

// Reduces HTML to plain text: every tag goes (script and style with their content); br and the
// ends of p and li become CR LF; runs of white space become one space, and no space or line
// break is left at the ends, nor a space around a line break. A '<' that opens no complete tag
// stays text.
[[nodiscard]] std::string StripMarkup(std::string_view text);

// A feed's date as 'Month DD, YYYY' with the month's full English name: an RFC 822 date with or
// without its weekday ('Wed, 1 Jul 2020 10:00:00 GMT', '01 Jul 20') or an ISO 8601 date
// ('2020-07-01T10:00:00Z'). Empty for a text that is neither.
[[nodiscard]] std::string FormatRssDate(std::string_view text);

} // namespace showsaver
