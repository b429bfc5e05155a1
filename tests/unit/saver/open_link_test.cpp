#include "core/saver/open_link.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

TEST(OpenLink, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* address;
        const char* opened; // null: refused
    };
    const Case cases[] = {
        // The four schemes, in any letter case, pass unchanged.
        {"http://example.org/a?b=c", "http://example.org/a?b=c"},
        {"HTTPS://example.org/", "HTTPS://example.org/"},
        {"ftp://files.example.org/x", "ftp://files.example.org/x"},
        {"mailto:editor@example.org", "mailto:editor@example.org"},
        // A www. address is completed to http.
        {"www.example.org/news", "http://www.example.org/news"},
        // White space around a feed's link text is not part of the address.
        {"\n  http://example.org/  \r\n", "http://example.org/"},
        // A scheme with nothing after it names nothing.
        {"http://", nullptr},
        {"www.", nullptr},
        // Everything else is refused: programs, files, scripts, options, empty text.
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"--help", nullptr},
        {"calc.exe", nullptr},
        {"", nullptr},
        // A control character inside could end the argument early in some opener.
        {"http://example.org/\nrm -rf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<std::string> openable = OpenableAddress(c.address);
        if (c.opened == nullptr) {
            EXPECT_FALSE(openable);
        } else {
            ASSERT_TRUE(openable);
            EXPECT_EQ(*openable, c.opened);
        }
    }
}

TEST(OpenLink, TheShellGetsTheAddressAsOneArgumentAndItsFailureIsReported) {
    headless::HeadlessHost host;
    EXPECT_EQ(OpenLink("www.example.org"), OpenLinkResult::Opened);
    EXPECT_EQ(OpenLink("file:///tmp/x"), OpenLinkResult::Refused);
    host.openerStarts = false;
    EXPECT_EQ(OpenLink("http://example.org/"), OpenLinkResult::Failed);
    EXPECT_EQ(host.openedAddresses,
              (std::vector<std::string>{"http://www.example.org", "http://example.org/"}));
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace showsaver
