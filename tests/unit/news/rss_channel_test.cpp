/*
 * Unit tests for the news feed reader. Tag lookup, character reference decoding, markup stripping
 * and date formatting each run over tables of text cases. Whole feeds then go through
 * DecodeFeedText and CRssChannel::Parse, checked as a reader would see them. Every test gets a
 * fresh headless host, whose text converter and ANSI charset turn downloaded bytes into the text
 * Parse reads. A channel keeps items across Parse calls and stamps each item with its own feed's
 * title; Clear empties it. The last test looks the two news classes up in the document class
 * registry and checks their schema numbers.
 */
#include "core/news/feed_decoding.h"
#include "core/news/rss_channel.h"
#include "core/package/document_classes.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using namespace std::string_literals;

// One row of a text table: the input, the text expected from it, and why, which is printed only
// when the row fails so the failure names the rule it broke.
struct TextCase {
    std::string input;
    std::string expected;
    const char* why;
};

// Checks every row of a table of texts against what function makes of its input.
template <std::size_t N, typename Function>
void ExpectEachCase(const TextCase (&cases)[N], Function function) {
    // EXPECT_EQ does not stop the loop, so every row runs even after one fails; N is deduced from
    // the array, so a table needs no separate count.
    for (const TextCase& c : cases) {
        EXPECT_EQ(function(c.input), c.expected) << c.input << ": " << c.why;
    }
}

// The host is built before and destroyed after every test; the real-world feeds test also uses its
// text converter.
class RssParserTest : public ::testing::Test {
protected:
    headless::HeadlessHost host;
};

TEST_F(RssParserTest, TagsAreFoundWithPrefixesAttributesAndNestedElementsOfTheirName) {
    // end receives the position just past the closing tag. In "ab<title>News</title>cd" that is 2
    // + 7 + 4 + 8 = 21, where "cd" begins.
    std::size_t end = 0;
    EXPECT_EQ(GetTagContent("ab<title>News</title>cd", "title", &end), "News");
    EXPECT_EQ(end, 21u);
    struct Case {
        const char* text;
        const char* tag;
        const char* content;
    };
    // Matching is by local name without regard to case, so prefixes and attributes are passed
    // over. Comments and CDATA hide the tags inside them, and a nested element of the same name is
    // balanced. A self-closing tag ends the search with empty content, an unclosed element runs to
    // the end of the text, and a bare "<title" gives nothing.
    const Case cases[] = {
        {"<guid isPermaLink=\"true\">x</guid>", "guid", "x"}, // attributes
        {"<dc:date>2020</dc:date>", "date", "2020"},          // a namespace prefix
        {"<item xml:lang=\"en\"><title>A</title></item>", "item", "<title>A</title>"},
        {"<Title>x</Title>", "title", "x"},                        // letter case
        {"<b>1<b>2</b>3</b>", "b", "1<b>2</b>3"},                  // nested, same name
        {"<a title='x>y'>z</a>", "a", "z"},                        // '>' in a quoted value
        {"<!-- <t>no</t> --><t>yes</t>", "t", "yes"},              // comments are skipped
        {"<![CDATA[<t>no</t>]]><t>yes</t>", "t", "yes"},           // so is CDATA
        {"<titles>no</titles><title>yes</title>", "title", "yes"}, // another name
        {"<title/><title>second</title>", "title", ""},            // an empty element
        {"<title>cut short", "title", "cut short"},                // runs to the end
        {"<title", "title", ""},                                   // no tag at all
    };
    // GetTagContent is called here without the end pointer, which it accepts.
    for (const Case& c : cases) {
        EXPECT_EQ(GetTagContent(c.text, c.tag), c.content) << c.text;
    }
}

TEST_F(RssParserTest, ReferencesBecomeTheirCharactersInUtf8) {
    // Named references are case-sensitive and need their ';'. Numeric ones are written out as
    // UTF-8, with 128 to 159 read as windows-1252. Zero, surrogates, values past the Unicode range
    // and overflowing numbers each become the replacement character. One call decodes one level
    // only, so "&amp;amp;" gives "&amp;".
    const TextCase cases[] = {
        {"&lt;p&gt;Hello&lt;/p&gt;World", "<p>Hello</p>World", "the named references of XML"},
        {"&apos;&quot;&amp;", "'\"&", "the other three"},
        {"&eacute;&nbsp;&mdash;&euro;&hellip;",
         "\xC3\xA9\xC2\xA0\xE2\x80\x94\xE2\x82\xAC\xE2\x80\xA6", "names of the HTML 4 set"},
        {"&Alpha;&alpha;&thetasym;", "\xCE\x91\xCE\xB1\xCF\x91", "Greek, names differing in case"},
        {"&#65;&#x41;&#X41;", "AAA", "decimal and hexadecimal"},
        {"&#233;&#1046;&#x65E5;", "\xC3\xA9\xD0\x96\xE6\x97\xA5", "beyond any code page"},
        {"&#x1F600;", "\xF0\x9F\x98\x80", "beyond the 16 bits of UTF-16"},
        {"don&#146;t &#128;5 &#150;",
         "don\xE2\x80\x99t \xE2\x82\xAC"
         "5 \xE2\x80\x93",
         "128-159 are the windows-1252 characters"},
        {"&#129;", "\xC2\x81", "a byte windows-1252 leaves unassigned keeps its number"},
        {"&#0;&#xD800;&#x110000;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "no character: the replacement character"},
        {"&#65abc", "Aabc", "the number ends at its first non-digit"},
        {"&amp;amp;", "&amp;", "one level per decoding"},
        {"&copyright; &LT; &lt &;", "&copyright; &LT; &lt &;",
         "unknown or unterminated names stay"},
        {"&#; &#x;", "&#; &#x;", "a reference without digits stays"},
        {"AT&T", "AT&T", "a bare ampersand is text"},
    };
    // The lambda fixes a one-argument call, so ExpectEachCase can drive each text function the
    // same way.
    ExpectEachCase(cases, [](const std::string& input) { return DecodeEntities(input); });
}

TEST_F(RssParserTest, MarkupIsReducedToPlainTextWithLineBreaks) {
    // Only a closing p, an li and every form of br end a line, with CR LF. Other block tags such
    // as div leave a space, inline tags vanish, and script and style go with their content. A '<'
    // opens a tag only when a non-space follows it and a '>' closes it. References pass through
    // untouched for the caller to decode.
    const TextCase cases[] = {
        {"<p>Hello</p>World", "Hello\r\nWorld", "a closing p tag ends the line"},
        {"<ul><li>One</li><li>Two</li></ul>", "One\r\nTwo", "list items are lines"},
        {"a<br>b<BR/>c<br />d", "a\r\nb\r\nc\r\nd", "every form of br"},
        {"<div>a</div><div>b</div>", "a b", "every other tag goes, blocks part words"},
        {"<span>x</span><strong>y</strong> <em>z</em>", "xy z", "inline tags join"},
        {"<a href=\"x\">link</a><img src=y>", "link", "a and img"},
        {"brown\nfox  \t jumps\r\n", "brown fox jumps", "white space runs become one space"},
        {"  <p> padded </p>  ", "padded", "no space at the ends or at a line break"},
        {"<script>var a = '<b>';</script>News<style>p{}</style>", "News",
         "script and style go with their content"},
        {"<!-- a > b -->x", "x", "a comment goes whole"},
        {"Use <b for bold", "Use <b for bold", "a tag without '>' is text"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2", "a '<' before a space is text"},
        {"a<", "a<", "a '<' at the end is text"},
        {"&lt;br&gt;", "&lt;br&gt;", "references are left for the caller"},
    };
    // StripMarkup trims spaces at both ends and around each line break, as the padded row shows.
    ExpectEachCase(cases, [](const std::string& input) { return StripMarkup(input); });
}

TEST_F(RssParserTest, DatesInTheCommonFormsReadAsMonthDayAndYear) {
    // Each accepted row gives the full month name, a two-digit day and a four-digit year. A
    // two-digit year reads 98 as 1998 and 15 as 2015. ISO forms take their date part and ignore
    // the offset, so 08:00 at +02:00 on June 30 stays June 30. Anything unreadable gives an empty
    // string rather than a guess.
    const TextCase cases[] = {
        {"Tue, 10 Jun 2003 04:00:00 GMT", "June 10, 2003", "RFC 822 with weekday"},
        {"Wed, 1 Jul 2020 10:00:00 +0000", "July 01, 2020", "a one-digit day"},
        {"1 Jul 2020 10:00 GMT", "July 01, 2020", "no weekday"},
        {"Thu, 31 Dec 98 23:59:59 EST", "December 31, 1998", "a two-digit year, last century"},
        {"Mon, 05 Jan 15 00:00:00 GMT", "January 05, 2015", "a two-digit year, this century"},
        {"Sunday, 13-Dec-2026 08:00:00 GMT", "December 13, 2026", "the dashed form"},
        {"13 DEC 2026", "December 13, 2026", "month names in any case"},
        {"  2003-06-10T04:00:00Z ", "June 10, 2003", "ISO 8601 with time"},
        {"2020-07-01", "July 01, 2020", "ISO 8601 date only"},
        {"2020-06-30T08:00:00+02:00", "June 30, 2020", "ISO 8601 with an offset"},
        {"Tue, 10 Foo 2003", "", "no such month"},
        {"2020-13-01", "", "no month 13"},
        {"yesterday", "", "no date"},
        {"10 Jun 200", "", "a three-digit year"},
        {"", "", "empty"},
    };
    ExpectEachCase(cases, [](const std::string& input) { return FormatRssDate(input); });
}

// What the news box shows of an item: its title, the page F2 opens (the link, else the guid),
// its text and its date.
struct ItemShown {
    std::string title;
    std::string page;
    std::string text;
    std::string date;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of items, and the operator<< below
    // prints both sides when they differ.
    friend bool operator==(const ItemShown&, const ItemShown&) = default;
};

// Prints an item as {title | page | text | date} in failure messages.
std::ostream& operator<<(std::ostream& out, const ItemShown& item) {
    return out << "{" << item.title << " | " << item.page << " | " << item.text << " | "
               << item.date << "}";
}

// One downloaded feed: its bytes, and what the channel and its items should show after decoding
// and parsing.
struct FeedCase {
    const char* name;
    std::string bytes; // as downloaded
    // Expected both as the channel's title and on every item parsed from this feed.
    std::string feedTitle;
    // Items in feed order. An item that has neither a description nor content shows "No
    // description.", while a missing title or date shows empty.
    std::vector<ItemShown> items;
};

// UTF-16 little-endian bytes of a text, with the byte-order mark.
std::string Utf16LeWithMark(std::u16string_view text) {
    // The mark FF FE comes first so the decoder can tell the byte order. Each 16-bit unit is then
    // written low byte first, so u'A' (0x0041) becomes 0x41 0x00.
    std::string out = "\xFF\xFE";
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// Returns the table of feed cases, built once on the first call.
const std::vector<FeedCase>& RealWorldFeeds() {
    // The rows cover RSS 0.91, 1.0 and 2.0, Atom, declared and undeclared charsets, UTF-16 and
    // damaged input. They show that an image's title is not the channel's and that a guid or Atom
    // id stands in for a missing link. An Atom alternate link wins over self, and published wins
    // over updated. Zero bytes are dropped and HTTP headers before the root are skipped. A
    // cut-short or empty item is left out, and a channel title after the items still counts.
    static const std::vector<FeedCase> feeds = {
        {"RSS 0.91 with a doctype and an image title",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
         "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">\n"
         "<rss version=\"0.91\"><channel><image><title>Logo</title><url>http://g.example/l.gif"
         "</url></image><title>Harbour Gazette</title><link>http://g.example/</link>\n"
         "<item><title>Tide tables</title><link>http://g.example/tides</link>"
         "<description>High water at 6.</description></item>\n</channel></rss>",
         "Harbour Gazette",
         {{"Tide tables", "http://g.example/tides", "High water at 6.", ""}}},
        {"RSS 2.0 with CDATA and escaped HTML",
         "<rss version=\"2.0\"><channel><title><![CDATA[Tech & Trade]]></title>\n"
         "<item><title><![CDATA[Chips <em>up</em> 5%]]></title><link>http://t.example/1</link>"
         "<description><![CDATA[<p>Prices rose.</p><p>Stocks &amp; bonds fell.</p>]]>"
         "</description><pubDate>Wed, 1 Jul 2020 10:00:00 GMT</pubDate></item>\n"
         "<item><title>AT&amp;amp;T &amp;mdash; news</title><link>http://t.example/2?a=1&amp;b=2"
         "</link><description>&lt;p&gt;The &lt;strong&gt;brown&lt;/strong&gt;\nfox &amp;amp; "
         "the&amp;nbsp;dog&lt;br/&gt;Next line&lt;/p&gt;</description>"
         "<pubDate>Tue, 10 Jun 03 04:00:00 GMT</pubDate></item>\n</channel></rss>",
         "Tech & Trade",
         {{"Chips up 5%", "http://t.example/1", "Prices rose.\r\nStocks & bonds fell.",
           "July 01, 2020"},
          {"AT&T \xE2\x80\x94 news", "http://t.example/2?a=1&b=2",
           "The brown fox & the\xC2\xA0"
           "dog\r\nNext line",
           "June 10, 2003"}}},
        {"RSS 2.0 with namespaces and attributes on items",
         "<rss xmlns:atom=\"http://www.w3.org/2005/Atom\" xmlns:dc=\"http://purl.org/dc/elements/"
         "1.1/\" version=\"2.0\"><channel><atom:link href=\"http://n.example/feed\" rel=\"self\"/>"
         "<title>Namespaced</title><link>http://n.example/</link>\n"
         "<item xml:lang=\"en\"><title>First</title><guid isPermaLink=\"true\">http://n.example/1"
         "</guid><dc:date>2020-07-01T10:00:00Z</dc:date><content:encoded><![CDATA[<div>Body "
         "<b>one</b></div>]]></content:encoded></item>\n"
         "<item xml:lang=\"en\"><title>Use &lt;b for bold</title><link>http://n.example/2</link>"
         "<description>Second</description></item>\n</channel></rss>",
         "Namespaced",
         {{"First", "http://n.example/1", "Body one", "July 01, 2020"},
          {"Use <b for bold", "http://n.example/2", "Second", ""}}},
        {"UTF-8 with non-Latin text",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
         "<title>Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC</title><item>"
         "<title>\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8</title><description>"
         "\xD0\x9C\xD0\xB8\xD1\x80 &#8212; &#x1F600;</description></item></channel></rss>",
         "Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC",
         {{"\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8", "",
           "\xD0\x9C\xD0\xB8\xD1\x80 \xE2\x80\x94 \xF0\x9F\x98\x80", ""}}},
        {"ISO-8859-1 declared (read as windows-1252, as browsers do)",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss version=\"2.0\"><channel>"
         "<title>Caf\xE9</title><item><title>Cr\xE8me br\xFBl\xE9"
         "e</title><description>"
         "Price: 5\x80 &#146;cheap&#146;</description></item></channel></rss>",
         "Caf\xC3\xA9",
         {{"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
           "e",
           "",
           "Price: 5\xE2\x82\xAC \xE2\x80\x99"
           "cheap\xE2\x80\x99",
           ""}}},
        {"windows-1251 declared",
         "<?xml version='1.0' encoding='windows-1251'?><rss version=\"2.0\"><channel>"
         "<title>\xCD\xEE\xE2\xEE\xF1\xF2\xE8</title><item><title>\xC4\xE5\xED\xFC</title>"
         "</item></channel></rss>",
         "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8",
         {{"\xD0\x94\xD0\xB5\xD0\xBD\xD1\x8C", "", "No description.", ""}}},
        {"no declaration, not UTF-8: the ANSI code page",
         "<rss version=\"2.0\"><channel><title>Z\xFCrich</title><item><title>\x93Quoted\x94"
         "</title></item></channel></rss>",
         "Z\xC3\xBCrich",
         {{"\xE2\x80\x9CQuoted\xE2\x80\x9D", "", "No description.", ""}}},
        {"UTF-16 with a byte-order mark",
         Utf16LeWithMark(
             u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss version=\"2.0\">"
             u"<channel><title>Wide</title><item><title>Caf\u00E9 \u65E5</title>"
             u"<pubDate>Sat, 12 Dec 2026 09:30:00 GMT</pubDate></item></channel></rss>"),
         "Wide",
         {{"Caf\xC3\xA9 \xE6\x97\xA5", "", "No description.", "December 12, 2026"}}},
        {"Atom with html, xhtml and text content",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
         "<title type=\"text\">Atom &amp; Eve</title><link href=\"http://a.example/\"/>\n"
         "<entry><title type=\"html\">&lt;i&gt;Italic&lt;/i&gt; title</title>"
         "<link rel=\"self\" href=\"http://a.example/self/1\"/><link rel=\"alternate\" "
         "type=\"text/html\" href=\"http://a.example/1\"/><id>urn:uuid:1</id>"
         "<updated>2020-07-02T10:00:00Z</updated><published>2020-06-30T08:00:00+02:00"
         "</published><summary type=\"html\">&lt;p&gt;One &amp;amp; two&lt;/p&gt;</summary>"
         "</entry>\n<entry><title>Plain &lt;text&gt;</title><link href=\"http://a.example/2\"/>"
         "<updated>2021-01-05T00:00:00Z</updated><content type=\"xhtml\"><div xmlns=\"http://"
         "www.w3.org/1999/xhtml\"><p>Para <b>bold</b> &amp; more</p></div></content></entry>\n"
         "<entry><title>Text only</title><id>urn:uuid:3</id><updated>bad date</updated>"
         "<content type=\"text\">Line one\n   line two &lt;not a tag&gt;</content></entry>\n"
         "</feed>",
         "Atom & Eve",
         {{"Italic title", "http://a.example/1", "One & two", "June 30, 2020"},
          {"Plain <text>", "http://a.example/2", "Para bold & more", "January 05, 2021"},
          {"Text only", "urn:uuid:3", "Line one line two <not a tag>", ""}}},
        {"RSS 1.0 (RDF)",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-"
         "ns#\" xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<channel rdf:about=\"http://r.example/\"><title>RDF Site</title><link>http://r.example/"
         "</link><items><rdf:Seq><rdf:li resource=\"http://r.example/1\"/></rdf:Seq></items>"
         "</channel>\n<item rdf:about=\"http://r.example/1\"><title>RDF item</title>"
         "<link>http://r.example/1</link><description>Plain</description>"
         "<dc:date>2004-02-29</dc:date></item>\n</rdf:RDF>",
         "RDF Site",
         {{"RDF item", "http://r.example/1", "Plain", "February 29, 2004"}}},
        {"a zero byte early in the text",
         "<rss version=\"2.0\">\0<channel><title>Ze\0ro</title><item><title>Kept"
         "</title></item></channel></rss>"s,
         "Zero",
         {{"Kept", "", "No description.", ""}}},
        {"a root without version, cut short in an item",
         "<rss><channel><title>Cut</title><item><title>Whole</title></item><item><title>Ha",
         "Cut",
         {{"Whole", "", "No description.", ""}}},
        {"the channel's title after its first item, and an empty item",
         "<rss version=\"2.0\"><channel><item><title>Item first</title></item><item></item>"
         "<item><title>Second</title></item><title>Own title</title></channel></rss>",
         "Own title",
         {{"Item first", "", "No description.", ""}, {"Second", "", "No description.", ""}}},
        {"a channel without a title",
         "<rss version=\"2.0\"><channel><item><title>Untitled feed</title></item></channel></rss>",
         "",
         {{"Untitled feed", "", "No description.", ""}}},
        {"CDATA is literal: an escaped tag in it stays text",
         "<rss version=\"2.0\"><channel><title>T</title><item><description><![CDATA[a &lt;br /> b"
         "]]></description></item></channel></rss>",
         "T",
         {{"", "", "a <br /> b", ""}}},
        {"an HTTP reply's headers before the feed",
         "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<rss version=\"2.0\"><channel><title>"
         "Raw</title><item><title>Over sockets</title></item></channel></rss>",
         "Raw",
         {{"Over sockets", "", "No description.", ""}}},
    };
    return feeds;
}

TEST_F(RssParserTest, RealWorldFeedsShowTheirItemsAsAReaderWould) {
    for (const FeedCase& feed : RealWorldFeeds()) {
        // The feed's name is attached to every failure inside this iteration, so a failing row can
        // be told apart.
        SCOPED_TRACE(feed.name);
        CRssChannel channel;
        // The host's ANSI charset is the fallback for bytes that declare no encoding and are not
        // UTF-8, as the case without a declaration shows.
        const std::string text =
            DecodeFeedText(feed.bytes, host.textConverter.get(), host.textConverter->AnsiCharset());
        EXPECT_TRUE(channel.Parse(text));
        EXPECT_EQ(channel.m_strTitle, feed.feedTitle);
        std::vector<ItemShown> shown;
        for (int i = 0; i < channel.GetCount(); ++i) {
            const CRssItem& item = *channel.GetAt(i);
            EXPECT_EQ(item.m_strFeedTitle, feed.feedTitle);
            // The page is the link, or the guid when the link is empty; an Atom entry with only an
            // id still gets a page this way.
            shown.push_back({item.m_strTitle,
                             item.m_strLink.empty() ? item.m_strGuid : item.m_strLink,
                             item.m_strDescription, item.m_strDate});
        }
        // Comparing whole vectors also checks the count, so a dropped or extra item fails here.
        EXPECT_EQ(shown, feed.items);
    }
}

TEST_F(RssParserTest, TextsThatAreNoFeedAddNothing) {
    // Parse fails and adds nothing when the root is not a feed, when there is no channel, or when
    // no whole item remains; an item cut short counts as none.
    const std::pair<std::string, const char*> cases[] = {
        {"<html><body><rss version=\"2.0\"><channel><item><title>A</title></item></channel></rss>"
         "</body></html>",
         "an RSS element inside a web page is not a feed"},
        {"<rss version=\"2.0\"><channel><title>T</title></channel></rss>", "no items"},
        {"<rss version=\"2.0\"><channel><title>T</title><item><title>A</title>",
         "the only item cut short"},
        {"<feed><title>T</title><entry><title>A</title>", "the only entry cut short"},
        {"<rss version=\"2.0\"><title>T</title></rss>", "no channel"},
        {"", "nothing"},
    };
    for (const auto& [feed, why] : cases) {
        // A fresh channel per case, so a count of 0 shows that this text alone added nothing.
        CRssChannel channel;
        EXPECT_FALSE(channel.Parse(feed)) << why;
        EXPECT_EQ(channel.GetCount(), 0) << why;
    }
}

// Wraps item markup in a minimal RSS 2.0 document whose channel has the given title, a fixed link
// and the description "About".
std::string Feed(const std::string& title, const std::string& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
           "</title><link>http://example.com/</link><description>About</description>" + items +
           "</channel></rss>";
}

TEST_F(RssParserTest, AChannelTakesItsStringsAndEveryItemInOrder) {
    CRssChannel channel;
    ASSERT_TRUE(channel.Parse(Feed("Daily", "<item><title>A</title></item>\n"
                                            "<item><title>B</title></item>")));
    // The channel's own title, link and description come from the channel element, not from its
    // items.
    EXPECT_EQ(channel.m_strTitle, "Daily");
    EXPECT_EQ(channel.m_strLink, "http://example.com/");
    EXPECT_EQ(channel.m_strDescription, "About");
    ASSERT_EQ(channel.GetCount(), 2);
    EXPECT_EQ(channel.GetAt(0)->m_strTitle, "A");
    EXPECT_EQ(channel.GetAt(1)->m_strTitle, "B");
    // Every item records its feed's title, here "Daily".
    EXPECT_EQ(channel.GetAt(1)->m_strFeedTitle, "Daily");
    // GetAt returns nullptr for an index out of range on either side.
    EXPECT_EQ(channel.GetAt(2), nullptr);
    EXPECT_EQ(channel.GetAt(-1), nullptr);
}

TEST_F(RssParserTest, FeedsAccumulateAndEachItemKeepsItsFeedTitle) {
    // Each Parse appends to the items already held and overwrites the channel's strings. After
    // three feeds the title is the third feed's, while each item keeps the title of the feed it
    // came from.
    CRssChannel channel;
    ASSERT_TRUE(channel.Parse(Feed("First", "<item><title>A</title></item>")));
    // Upper-case RSS and VERSION still parse, since tag matching ignores case.
    ASSERT_TRUE(channel.Parse(
        "<RSS VERSION=\"0.91\"><channel><title>Second</title><item><title>B</title></item>"
        "</channel></RSS>"));
    // A feed that adds nothing still reports the items the channel already holds.
    EXPECT_TRUE(channel.Parse(Feed("Third", "")));
    EXPECT_EQ(channel.m_strTitle, "Third");
    ASSERT_EQ(channel.GetCount(), 2);
    EXPECT_EQ(channel.GetAt(0)->m_strFeedTitle, "First");
    EXPECT_EQ(channel.GetAt(1)->m_strFeedTitle, "Second");
    // Clear drops the items and also resets the channel's title.
    channel.Clear();
    EXPECT_EQ(channel.GetCount(), 0);
    EXPECT_EQ(channel.m_strTitle, "");
}

TEST_F(RssParserTest, TheNewsClassesAreRegisteredWithTheirSchemas) {
    // Find looks the classes up by name. A change to either schema number, 1 for items and 2 for
    // channels, shows up here.
    const RuntimeClass* item = DocumentClasses().Find("CRssItem");
    const RuntimeClass* channel = DocumentClasses().Find("CRssChannel");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(item->schema, 1u);
    EXPECT_EQ(channel->schema, 2u);
}

} // namespace
} // namespace showsaver
