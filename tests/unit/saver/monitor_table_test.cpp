/*
 * Tests how the monitor table is built from the enumerated monitor rectangles and the desktop
 * rectangle. Later duplicates are dropped, and the primary (the entry whose centre lies inside the
 * desktop shrunk by a 10-pixel margin) swaps into first place. At most five entries are kept, and
 * the desktop alone stands in when no centre qualifies. A table of cases covers the pure builder;
 * two more tests cover the process-wide table filled from the host and the show rectangle taken
 * from a table.
 */
#include "core/saver/monitor_table.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <vector>

namespace showsaver {
namespace {

// A desktop window of 800 x 600; the centre test looks inside (10, 10) - (790, 590).
constexpr Rect kDesktop{0, 0, 800, 600};
// kPrimary equals kDesktop, so its centre (400, 300) is inside the desktop; the centres of kRight
// (1312, 384), kLeft (−640, 512) and kAbove (400, −300) are all outside it.
constexpr Rect kPrimary{0, 0, 800, 600};
constexpr Rect kRight{800, 0, 1824, 768};
constexpr Rect kLeft{-1280, 0, 0, 1024};
constexpr Rect kAbove{0, -600, 800, 0};

std::vector<Rect> Entries(const MonitorTable& table) {
    return {table.Entries().begin(), table.Entries().end()};
}

TEST(MonitorTable, BuildsThePrimaryFirstTable) {
    struct Case {
        const char* what;
        std::vector<Rect> enumerated;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"nothing enumerated: the desktop alone", {}, {kDesktop}},
        {"one monitor", {kPrimary}, {kPrimary}},
        {"mirrored monitors count as one", {kPrimary, kPrimary}, {kPrimary}},
        {"a secondary enumerated first moves behind the primary",
         {kRight, kPrimary},
         {kPrimary, kRight}},
        {"the primary swaps places with the first entry, the rest keep their order",
         {kLeft, kRight, kPrimary},
         {kPrimary, kRight, kLeft}},
        {"later duplicates go, the order stays",
         {kPrimary, kRight, kPrimary, kLeft, kRight},
         {kPrimary, kRight, kLeft}},
        {"six monitors: only the first five are recorded",
         {kPrimary, kRight, kLeft, kAbove, Rect{0, 600, 800, 1200}, Rect{1824, 0, 2624, 600}},
         {kPrimary, kRight, kLeft, kAbove, Rect{0, 600, 800, 1200}}},
        {"no centre inside the desktop: the desktop alone", {kRight, kLeft}, {kDesktop}},
        // Centre x = (−600 + 620) / 2 = 10 lies on the shrunk desktop's left edge: inside.
        {"a centre 10 pixels in is inside",
         {kRight, Rect{-600, 0, 620, 600}},
         {Rect{-600, 0, 620, 600}, kRight}},
        // Centre x = (−600 + 618) / 2 = 9 lies in the 10-pixel margin: outside.
        {"a centre 9 pixels in is outside", {kRight, Rect{-600, 0, 618, 600}}, {kDesktop}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entries(BuildMonitorTable(c.enumerated, kDesktop)), c.expected) << c.what;
    }
}

TEST(MonitorTable, TheProcessTableComesFromTheHostsMonitors) {
    headless::HeadlessHost host;
    host.monitors = {kRight, kPrimary};
    host.desktopRect = kDesktop;
    // Builds the process-wide table from host.monitors and host.desktopRect, so kRight, enumerated
    // first, still ends up behind kPrimary.
    BuildMonitorTable();
    EXPECT_EQ(Entries(TheMonitorTable()), (std::vector<Rect>{kPrimary, kRight}));
    // Resets the process-wide table so that later tests don't inherit these entries.
    TheMonitorTable() = MonitorTable{};
}

TEST(MonitorTable, TheShowCoversThePrimaryOrTheUnionOfAll) {
    const MonitorTable two = BuildMonitorTable(std::vector<Rect>{kPrimary, kRight}, kDesktop);
    EXPECT_EQ(ShowRect(two, false), kPrimary);
    // With all monitors shown, the result is their union: left and top 0 from kPrimary, right 1824
    // and bottom 768 from kRight.
    EXPECT_EQ(ShowRect(two, true), (Rect{0, 0, 1824, 768}));
    const MonitorTable one = BuildMonitorTable(std::vector<Rect>{kPrimary}, kDesktop);
    // With a single entry, the union is just that entry.
    EXPECT_EQ(ShowRect(one, true), kPrimary);
}

} // namespace
} // namespace showsaver
