#pragma once

#include "core/base/bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace showsaver::testing {

// One item of a feed written by a test.
struct FeedItemSpec {
    std::string title;
    std::string link;
    std::string description;
    // An RSS date ('Sat, 12 Dec 2026 10:00:00 GMT'); none when empty.
    std::string pubDate;
};

// An RSS 2.0 text with the channel's title and the items in order.
[[nodiscard]] std::string RssFeedText(std::string_view channelTitle,
                                      const std::vector<FeedItemSpec>& items);

// A package without splash whose show is a vertical gradient of the two colours (0x00BBGGRR),
// with no sprites, and whose default feeds are the addresses (';'-separated).
[[nodiscard]] Bytes NewsShowPackage(const std::string& feeds, std::uint32_t colour1,
                                    std::uint32_t colour2);

} // namespace showsaver::testing
