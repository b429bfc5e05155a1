#include "core/news/rss_channel.h"
#include "core/package/document_classes.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

struct TextCase {
    const char* input;
    std::string expected;
    const char* why;
};

// Checks every row of a table of texts against what function makes of its input.
template <std::size_t N, typename Function>
void ExpectEachCase(const TextCase (&cases)[N], Function function) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(function(c.input), c.expected) << c.input << ": " << c.why;
    }
}

class RssParserTest : public ::testing::Test {
protected:
    headless::HeadlessHost host;
};

TEST_F(RssParserTest, OnlyTheExactSpellingsOfTheRootTagMakeAnRssText) {
    const std::pair<const char*, bool> cases[] = {
        {"<rss version=\"2.0\"></rss>", true},     // lower case
        {"<RSS VERSION=\"0.91\"></RSS>", true},    // upper case
        {"<rss version=\"2.0\"></RSS>", true},     // the two forms may be mixed
        {"<Rss version=\"2.0\"></Rss>", false},    // a capital R only is not recognised
        {"<rss version=\"2.0\">", false},          // no closing tag
        {"<rss><channel></channel></rss>", false}, // no version attribute
        {"", false},
    };
    for (const auto& [text, rss] : cases) {
        EXPECT_EQ(IsRssText(text), rss) << text;
    }
}

TEST_F(RssParserTest, TagContentLiesBetweenTheFirstOpeningAndTheFirstClosingTag) {
    std::size_t end = 0;
    EXPECT_EQ(GetTagContent("ab<title>News</title>cd", "title", &end), "News");
    EXPECT_EQ(end, 21u);
    // An opening tag with attributes is another text and is not found.
    EXPECT_EQ(GetTagContent("<guid isPermaLink=\"true\">x</guid>", "guid"), "");
    // Tags are compared with their exact case.
    EXPECT_EQ(GetTagContent("<Title>x</Title>", "title"), "");
    EXPECT_EQ(GetTagContent("<title>unclosed", "title"), "");
    // The closing tag is searched from the start: one before the opening tag gives nothing,
    // but end still points after it.
    end = 0;
    EXPECT_EQ(GetTagContent("</b><b>x</b>", "b", &end), "");
    EXPECT_EQ(end, 4u);
}

TEST_F(RssParserTest, EntitiesAreDecodedIntoTheAnsiCodePage) {
    const TextCase cases[] = {
        {"&lt;p&gt;Hello&lt;/p&gt;World", "<p>Hello</p>World", "the named references"},
        {"&apos;&quot;&amp;", "'\"&", "the other three names"},
        {"&#65;", "A", "a decimal reference"},
        {"&#x41;", "A", "a hexadecimal reference"},
        {"&#65abcdefghij", "Aij", "nine characters collected, one more skipped"},
        {"&#65", "A", "a reference at the end of the text"},
        {"&copy;", "&copy;", "an unknown name stays"},
        {"&LT;", "&LT;", "names are case-sensitive"},
        {"&lt", "&lt", "a name cut by the end of the text does not count"},
        {"&#8217;", "\x92", "the right single quotation mark of code page 1252"},
        {"&amp;#8217;", "\x92", "a decoded ampersand followed by '#' starts a number too"},
        {"&amp;amp;", "&amp;", "one level of decoding only"},
        {"&&#65;", "&A", "only the ampersand before the number sign is replaced"},
        {"&#65601;", "A", "only the low 16 bits count (65536 + 65)"},
        {"&#x4E2D;", "?", "a unit without mapping gives the default character"},
        {"&#;", "&#;", "without digits the reference stays as written"},
        {"&#x;", "&#x;", "a hexadecimal reference without digits stays"},
        {"&#0;", "&#0;", "code unit 0 stays as written rather than a zero byte"},
        {"&#65536;", "&#65536;", "so does a number whose low 16 bits are 0"},
        {"a#65;", "a#65;", "a number sign without an ampersand is text"},
    };
    ExpectEachCase(cases, [](const char* input) { return DecodeEntities(input); });
}

TEST_F(RssParserTest, NumericReferencesFollowTheHostsCodePage) {
    host.codePage = CodePage::Cyrillic;
    // U+0416 CYRILLIC CAPITAL LETTER ZHE is byte 0xC6 in code page 1251.
    EXPECT_EQ(DecodeEntities("&#1046;"), "\xC6");
}

TEST_F(RssParserTest, MarkupIsReducedToPlainTextWithLineBreaks) {
    const TextCase cases[] = {
        {"<p>Hello</p>World", "Hello\r\nWorld", "a closing p tag ends the line"},
        {"<![CDATA[Big <b>news</b>]]>", "Big news", "CDATA markers and b tags go"},
        {"<![cdata[x]]>", "x", "the CDATA marker in any case"},
        {"<ul><li>One</li><li>Two</li></ul>", "<ul>OneTwo", "opening ul stays, li goes"},
        {"a<br>b<BR/>c</br>d", "a\r\nb\r\nc\r\nd", "every form of br"},
        {"<P>x</P>y", "x\r\ny", "tag letters in capitals"},
        {"<div>a</div><span>b</span>", "<div>a<span>b", "other letters stay, closing tags go"},
        {"<a href=\"x\">link</a> <img src=y>", "link ", "a and img tags go"},
        {"<!-- a > b -->x", " b -->x", "a comment ends at its first '>'"},
        {"line\r\none\n", "lineone", "line ends are dropped"},
        {"Hello <b", "Hello ", "a tag without '>' ends the output"},
        {"Hello<br>", "Hello", "so does a tag whose '>' is the last character"},
        {"a<", "a<", "a '<' at the end is text"},
        {"1 < 2", "1 < 2", "a '<' before a space is text"},
    };
    ExpectEachCase(cases, [](const char* input) { return StripMarkup(input); });
}

// A double-byte code page in which 0x81 is a lead byte and any byte may trail.
class LeadByteLocale final : public platform::ILocale {
public:
    [[nodiscard]] std::uint16_t UserDefaultLanguageId() const override { return 0x0411; }
    [[nodiscard]] std::string WideToAnsi(std::u16string_view text) const override {
        // Every unit becomes the two-byte character 0x81 'W'.
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            out += "\x81W";
        }
        return out;
    }
    [[nodiscard]] bool IsLeadByte(std::uint8_t byte) const override { return byte == 0x81; }
};

TEST_F(RssParserTest, ADoubleByteCharacterIsCopiedAsOneUnit) {
    LeadByteLocale locale;
    platform::Host().locale = &locale;
    // The trail bytes '<', ']' and '&' belong to their characters and are no markup.
    EXPECT_EQ(StripMarkup("\x81<b>x"), "\x81<b>x");
    EXPECT_EQ(StripMarkup("\x81]]>"), "\x81]]>");
    EXPECT_EQ(StripMarkup("<b \x81>x>y"), "y");
    EXPECT_EQ(DecodeEntities("\x81&lt;"), "\x81&lt;");
    // A lead byte at the very end has no trail byte and is copied alone.
    EXPECT_EQ(StripMarkup("a\x81"), "a\x81");
    // A numeric reference keeps both bytes of a two-byte character.
    EXPECT_EQ(DecodeEntities("&#x4E2D;z"), "\x81Wz");
}

TEST_F(RssParserTest, DatesReadAsMonthDayAndYear) {
    const TextCase cases[] = {
        {"10 Jun 2003", "June 10, 2003", "the common form"},
        {"05 Dec 1999", "December 05, 1999", "the day keeps its leading zero"},
        {"10 jun 2003", "jun 10, 2003", "month names are case-sensitive"},
        {"06-10T04:00", "10T 06, 4:00", "an ISO date is cut the same way"},
        {"1", " 1, ", "a short text gives what it has"},
    };
    ExpectEachCase(cases, [](const char* input) { return FormatRssDate(input); });
}

TEST_F(RssParserTest, AnItemReadsItsFieldsAndReducesTitleAndDescription) {
    CRssItem item;
    item.Parse("<title><![CDATA[Big <b>news</b>]]></title>"
               "<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate>"
               "<author>ed@example.com</author><link>http://example.com/1</link>"
               "<guid>id-1</guid><description><p>One</p>Two</description>");
    EXPECT_EQ(item.m_strTitle, "Big news");
    EXPECT_EQ(item.m_strDate, "June 10, 2003");
    EXPECT_EQ(item.m_strAuthor, "ed@example.com");
    EXPECT_EQ(item.m_strLink, "http://example.com/1");
    EXPECT_EQ(item.m_strGuid, "id-1");
    EXPECT_EQ(item.m_strDescription, "One\r\nTwo");
}

TEST_F(RssParserTest, AnItemWithoutDescriptionOrPlainGuidGetsDefaults) {
    CRssItem item;
    item.Parse("<title>T</title><pubDate>2003-06-10T04:00:00Z</pubDate>"
               "<guid isPermaLink=\"false\">id</guid>");
    EXPECT_EQ(item.m_strDate, "10T 06, 4:00");
    EXPECT_EQ(item.m_strGuid, "");
    EXPECT_EQ(item.m_strDescription, "No description.");
    CRssItem undated;
    undated.Parse("<title>T</title>");
    EXPECT_EQ(undated.m_strDate, "");
}

std::string Feed(const std::string& title, const std::string& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
           "</title><link>http://example.com/</link><description>About</description>" + items +
           "</channel></rss>";
}

TEST_F(RssParserTest, AChannelTakesItsStringsAndEveryItemInOrder) {
    CRssChannel channel;
    ASSERT_TRUE(channel.Parse(Feed("Daily", "<item><title>A</title></item>\n"
                                            "<item><title>B</title></item>")));
    EXPECT_EQ(channel.m_strTitle, "Daily");
    EXPECT_EQ(channel.m_strLink, "http://example.com/");
    EXPECT_EQ(channel.m_strDescription, "About");
    ASSERT_EQ(channel.GetCount(), 2);
    EXPECT_EQ(channel.GetAt(0)->m_strTitle, "A");
    EXPECT_EQ(channel.GetAt(1)->m_strTitle, "B");
    EXPECT_EQ(channel.GetAt(1)->m_strFeedTitle, "Daily");
    EXPECT_EQ(channel.GetAt(2), nullptr);
    EXPECT_EQ(channel.GetAt(-1), nullptr);
}

TEST_F(RssParserTest, FeedsThatAddNothingAreRejected) {
    const std::pair<std::string, const char*> cases[] = {
        {"<Rss version=\"2.0\"><channel><title>T</title><item><title>A</title></item>"
         "</channel></Rss>",
         "a root tag with a capital R only"},
        {Feed("T", "<item rdf:about=\"x\"><title>A</title></item>"),
         "items whose opening tags carry attributes are not found"},
        {Feed("T", "<item></item><item><title>B</title></item>"),
         "an empty item ends the item loop"},
        {Feed("", "<item><title>A</title></item>"), "a channel without title"},
        {"<rss version=\"2.0\"><title>T</title></rss>", "no channel element"},
    };
    for (const auto& [feed, why] : cases) {
        CRssChannel channel;
        EXPECT_FALSE(channel.Parse(feed)) << why;
        EXPECT_EQ(channel.GetCount(), 0) << why;
    }
}

TEST_F(RssParserTest, FeedsAccumulateAndEachItemKeepsItsFeedTitle) {
    CRssChannel channel;
    ASSERT_TRUE(channel.Parse(Feed("First", "<item><title>A</title></item>")));
    ASSERT_TRUE(channel.Parse(
        "<RSS VERSION=\"0.91\"><channel><title>Second</title><item><title>B</title></item>"
        "</channel></RSS>"));
    // A feed that adds nothing still reports the items the channel already holds.
    EXPECT_TRUE(channel.Parse(Feed("Third", "")));
    EXPECT_EQ(channel.m_strTitle, "Third");
    ASSERT_EQ(channel.GetCount(), 2);
    EXPECT_EQ(channel.GetAt(0)->m_strFeedTitle, "First");
    EXPECT_EQ(channel.GetAt(1)->m_strFeedTitle, "Second");
    channel.Clear();
    EXPECT_EQ(channel.GetCount(), 0);
    EXPECT_EQ(channel.m_strTitle, "");
}

TEST_F(RssParserTest, DecodedAndStrippedFeedTextGivesPlainDescriptions) {
    CRssChannel channel;
    ASSERT_TRUE(channel.Parse(DecodeEntities(
        Feed("T", "<item><title>Caf&#233;</title>"
                  "<description>&lt;p&gt;Hello&lt;/p&gt;World</description></item>"))));
    EXPECT_EQ(channel.GetAt(0)->m_strTitle, "Caf\xE9");
    EXPECT_EQ(channel.GetAt(0)->m_strDescription, "Hello\r\nWorld");
}

TEST_F(RssParserTest, TheNewsClassesAreRegisteredWithTheirSchemas) {
    const RuntimeClass* item = DocumentClasses().Find("CRssItem");
    const RuntimeClass* channel = DocumentClasses().Find("CRssChannel");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(item->schema, 1u);
    EXPECT_EQ(channel->schema, 2u);
}

} // namespace
} // namespace showsaver
