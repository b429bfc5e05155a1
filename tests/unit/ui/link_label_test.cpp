#include "core/ui/link_label.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

TEST(LinkLabelTest, ALabelBuiltWithoutAnAddressOpensItsWindowText) {
    headless::HeadlessHost host;
    LinkLabel label("");
    ASSERT_TRUE(label.BeginClick("www.example.org"));
    EXPECT_EQ(label.Link(), "www.example.org");
    EXPECT_TRUE(label.OpenTarget());
    EXPECT_EQ(host.openedAddresses, (std::vector<std::string>{"http://www.example.org"}));
}

TEST(LinkLabelTest, ItsOwnAddressWinsOverTheWindowTextAndNothingHappensWhenBothAreEmpty) {
    headless::HeadlessHost host;
    LinkLabel empty("");
    EXPECT_FALSE(empty.BeginClick(""));
    EXPECT_EQ(empty.Colour(), kLinkColour);

    LinkLabel label("http://example.org/show");
    ASSERT_TRUE(label.BeginClick("Visit us"));
    EXPECT_TRUE(label.OpenTarget());
    EXPECT_EQ(host.openedAddresses, (std::vector<std::string>{"http://example.org/show"}));
}

TEST(LinkLabelTest, TheColourStaysTheSameBlueAfterAClick) {
    headless::HeadlessHost host;
    LinkLabel label("http://example.org/");
    EXPECT_EQ(label.Colour(), (RgbColor{64, 128, 255}));
    ASSERT_TRUE(label.BeginClick(""));
    EXPECT_EQ(label.Colour(), (RgbColor{64, 128, 255}));
}

TEST(LinkLabelTest, AnAddressThatIsNotOpenedAsksForTheBeep) {
    headless::HeadlessHost host;
    // A local program is never handed to the shell.
    LinkLabel refused("C:\\Windows\\notepad.exe");
    ASSERT_TRUE(refused.BeginClick(""));
    EXPECT_FALSE(refused.OpenTarget());
    EXPECT_TRUE(host.openedAddresses.empty());
    // A web address whose opener fails to start.
    host.openerStarts = false;
    LinkLabel failing("http://example.org/");
    ASSERT_TRUE(failing.BeginClick(""));
    EXPECT_FALSE(failing.OpenTarget());
    EXPECT_TRUE(host.messages.empty());
}

TEST(LinkLabelTest, OnlyTheCentredAlignmentDrawsTheLinkCentred) {
    struct Row {
        std::uint32_t style;
        bool centred;
    };
    const Row rows[] = {
        {0x0, false},       // left-aligned text
        {0x1, true},        // centred text
        {0x2, false},       // right-aligned text
        {0x0B, false},      // left without word wrap
        {0x50000001, true}, // centred, with the child and visible bits above the low byte
        {0x50000101, true}, // the notify bit (0x100) is above the low byte
        {0x81, false},      // the no-prefix bit is inside the low byte, so not the centred value
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LinkTextCentred(row.style), row.centred) << std::hex << row.style;
    }
}

} // namespace
} // namespace showsaver
