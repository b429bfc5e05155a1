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
    // Fills the fields from the text between an item's tags.
    void Parse(std::string_view itemText);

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

    // Adds the items of one feed's text; true when the channel holds at least one item after.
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

// True when the text carries an RSS root element: "<rss version=" or "<RSS VERSION=" and
// "</rss>" or "</RSS>", in exactly these letter cases.
[[nodiscard]] bool IsRssText(std::string_view text);

// The text between the first "<tag>" and the first "</tag>" of the whole text (both searched
// from the start, case-sensitive); empty when either is missing or the closing tag comes first.
// When end is given and both tags were found, it receives the position just after the closing
// tag. The result views into text.
[[nodiscard]] std::string_view GetTagContent(std::string_view text, std::string_view tag,
                                             std::size_t* end = nullptr);

// Replaces the five named character references and numeric references by their characters in
// the ANSI code page of the host's locale.
[[nodiscard]] std::string DecodeEntities(std::string_view text);

// Reduces HTML to plain text: CDATA markers, line ends and the tags that start with one of the
// letters p, a, i, o, l, b (or with '/' or '!') go; br and closing p tags become CR LF.
[[nodiscard]] std::string StripMarkup(std::string_view text);

// 'DD Mon YYYY' as 'Month DD, YYYY' with the month's full English name.
[[nodiscard]] std::string FormatRssDate(std::string_view text);

} // namespace showsaver
