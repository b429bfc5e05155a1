/*
 * Builds the inputs for news-show tests: an RSS 2.0 feed text assembled by plain concatenation,
 * and a package whose show document has a gradient background and whose web link carries the feed
 * list.
 */
#include "support/news_fixtures.h"

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/package/show_document.h"

namespace showsaver::testing {

std::string RssFeedText(std::string_view channelTitle, const std::vector<FeedItemSpec>& items) {
    std::string text = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>";
    text += channelTitle;
    text += "</title><link>http://example.org/</link><description>Test feed</description>\n";
    for (const FeedItemSpec& item : items) {
        // Fields go in without escaping, so a '<' or '&' in a title reaches the feed as raw
        // markup.
        text += "<item><title>" + item.title + "</title>";
        // An empty link or pubDate leaves its element out entirely, while title and description
        // are always written, even when empty.
        if (!item.link.empty()) {
            text += "<link>" + item.link + "</link>";
        }
        text += "<description>" + item.description + "</description>";
        if (!item.pubDate.empty()) {
            text += "<pubDate>" + item.pubDate + "</pubDate>";
        }
        text += "</item>\n";
    }
    text += "</channel></rss>\n";
    return text;
}

Bytes NewsShowPackage(const std::string& feeds, std::uint32_t colour1, std::uint32_t colour2) {
    authoring::DocumentSpec document;
    document.backgroundType = kBackgroundGradient;
    document.gradientColour1 = colour1;
    document.gradientColour2 = colour2;
    authoring::PackageContents contents;
    contents.saverName = "News Show";
    contents.noSplash = 1;
    contents.webLink = "http://example.org/|" + feeds;
    contents.document = authoring::WriteDocument(document);
    return authoring::BuildPackage(contents);
}

} // namespace showsaver::testing
