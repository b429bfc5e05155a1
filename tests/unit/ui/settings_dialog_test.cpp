#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/ui/settings_dialog.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace showsaver {
namespace {

constexpr std::string_view kShared = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
constexpr auto kMachine = platform::Hive::LocalMachine;

// A header with every line of the dialog filled.
PackageHeader FullHeader() {
    PackageHeader header;
    header.saverName = "Quiet Lake";
    header.ownerNotice = "(c) Lake Works";
    header.webLink = "http://lake.example/";
    header.rssDefaultFeeds = "http://lake.example/rss";
    header.descriptionText = "Waves at dusk.";
    return header;
}

// The vertical positions (dialog units) of the controls a compaction case checks, and the ids
// hidden; a position of -1 marks a hidden control.
struct CompactionCase {
    const char* name;
    bool notice;
    bool link;
    bool comment;
    bool feeds;
    int shift;
    int dialogHeight;
    std::map<int, int> tops;
};

TEST(SettingsCompactionTest, EmptyLinesDisappearAndEverythingBelowMovesUp) {
    const CompactionCase cases[] = {
        // Every line present: the resource's own places.
        {"all present",
         true,
         true,
         true,
         true,
         0,
         251,
         {{1005, 75},
          {1006, 88},
          {1007, 88},
          {1008, 102},
          {1009, 102},
          {5592, 100},
          {1010, 118},
          {1018, 217},
          {1, 227},
          {2, 227}}},
        // No notice: 6 units; the link line moves up with the rest.
        {"notice empty",
         false,
         true,
         true,
         true,
         6,
         245,
         {{1005, -1},
          {1006, 82},
          {1007, 82},
          {1008, 96},
          {1009, 96},
          {5592, 94},
          {1010, 112},
          {1018, 211},
          {1, 221},
          {2, 221}}},
        // No link: label and link hidden, 8 units.
        {"link empty",
         true,
         false,
         true,
         true,
         8,
         243,
         {{1005, 75},
          {1006, -1},
          {1007, -1},
          {1008, 94},
          {1009, 94},
          {5592, 92},
          {1010, 110},
          {1018, 209},
          {1, 219},
          {2, 219}}},
        // No comment: the box's 64 units go; the check boxes stay.
        {"comment empty",
         true,
         true,
         false,
         true,
         64,
         187,
         {{1005, 75},
          {1006, 88},
          {1008, 102},
          {5592, 100},
          {1010, -1},
          {1018, 153},
          {1, 163},
          {2, 163}}},
        // No feeds: the RSS button is hidden but nothing moves.
        {"no RSS",
         true,
         true,
         true,
         false,
         0,
         251,
         {{1008, 102}, {1009, 102}, {5592, -1}, {1010, 118}, {1018, 217}, {1, 227}}},
        // Neither notice, link nor comment: 78 units shorter, check boxes 14 higher.
        {"nothing but the title",
         false,
         false,
         false,
         true,
         78,
         173,
         {{1005, -1},
          {1006, -1},
          {1007, -1},
          {1008, 88},
          {1009, 88},
          {5592, 86},
          {1010, -1},
          {1018, 139},
          {1, 149},
          {2, 149}}},
    };
    for (const CompactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PackageHeader header = FullHeader();
        if (!c.notice) {
            header.ownerNotice.clear();
        }
        if (!c.link) {
            header.webLink.clear();
        }
        if (!c.comment) {
            header.descriptionText.clear();
        }
        if (!c.feeds) {
            header.rssDefaultFeeds.reset();
        }
        const SettingsDialogModel model = BuildSettingsDialogModel(header, Preferences{}, 2);
        EXPECT_EQ(model.compaction.shift, c.shift);
        EXPECT_EQ(model.dialogHeight, c.dialogHeight);
        EXPECT_EQ(model.dialogWidth, 264);
        EXPECT_EQ(model.rssButtonPresent, c.feeds);
        for (const auto& [id, top] : c.tops) {
            SCOPED_TRACE(id);
            const auto place = model.Control(id);
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(place->visible, top >= 0);
            if (top >= 0) {
                EXPECT_EQ(place->rect.y, top);
            }
        }
        // The title and header line never move or hide.
        EXPECT_EQ(model.Control(1004)->rect, (DialogUnitRect{10, 60, 245, 15}));
        EXPECT_TRUE(model.Control(1003)->visible);
    }
}

TEST(SettingsCompactionTest, MovedControlsKeepTheirLeftEdgeAndSize) {
    PackageHeader header = FullHeader();
    header.ownerNotice.clear();
    header.webLink.clear();
    const SettingsDialogModel model = BuildSettingsDialogModel(header, Preferences{}, 2);
    EXPECT_EQ(model.Control(1010)->rect, (DialogUnitRect{9, 104, 245, 80}));
    EXPECT_EQ(model.Control(1)->rect, (DialogUnitRect{180, 213, 35, 14}));
    EXPECT_FALSE(model.Control(4242).has_value());
}

TEST(SettingsCompactionTest, EachMoveUsesTheShiftGatheredSoFar) {
    PackageHeader header = FullHeader();
    header.ownerNotice.clear();
    header.descriptionText.clear();
    const SettingsCompaction plan = PlanSettingsCompaction(header);
    // Notice gone (6), the link line follows by 6, the check boxes by 6, the comment box adds 64
    // and only the button bar moves by the whole 70.
    const std::vector<ControlMove> expected{{1006, 6}, {1007, 6},  {1008, 6}, {1009, 6},
                                            {5592, 6}, {1018, 70}, {1, 70},   {2, 70}};
    EXPECT_EQ(plan.moved, expected);
    EXPECT_EQ(plan.hidden, (std::vector<int>{1005, 1010}));
    EXPECT_EQ(plan.shift, 70);
}

TEST(SettingsCompactionTest, PixelTopsConvertThroughTruncatedDialogUnits) {
    struct Row {
        int top;
        int shift;
        int v;
        int expected;
    };
    const Row rows[] = {
        // v = 16: 204 px is exactly 102 units; 88 units are 176 px.
        {204, 14, 16, 176},
        // v = 13: 166 × 8 / 13 = 102 (of 102.15); 13 × 88 / 8 = 143 (of 143.0).
        {166, 14, 13, 143},
        // v = 15: 191 × 8 / 15 = 101 (of 101.87); 15 × 95 / 8 = 178 (of 178.1).
        {191, 6, 15, 178},
        // No shift still rounds down to whole units: 17 × 8 / 13 = 10; 13 × 10 / 8 = 16.
        {17, 0, 13, 16},
        // A dialog height of 502 px at v = 16 loses 78 units: 16 × 173 / 8 = 346.
        {502, 78, 16, 346},
        // A base unit of 0 leaves the top where it is instead of dividing by zero.
        {100, 6, 0, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.top);
        EXPECT_EQ(CompactedPixelTop(row.top, row.shift, row.v), row.expected);
    }
}

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        SetLanguageIndex(0);
        ThePreferences() = Preferences{};
        TheApp() = SaverApp{};
        ThePackageHeader() = FullHeader();
        SetMonitorCount(2);
    }
    // The dialog and the preferences look only at how many monitors there are.
    static void SetMonitorCount(int count) {
        TheMonitorTable() = MonitorTable{};
        TheMonitorTable().count = count;
    }
    std::optional<std::string> Stored(std::string_view name) {
        return host.preferences.ReadString(kMachine, kShared, name);
    }

    headless::HeadlessHost host;
};

TEST_F(SettingsDialogTest, TextsFollowTheLanguageAndTheShow) {
    SetLanguageIndex(3);
    SettingsDialogModel model = BuildSettingsDialogModel();
    EXPECT_EQ(model.caption, "Bildschirmschoner Einstellungen");
    EXPECT_EQ(model.webSiteLabel, "Homepage");
    EXPECT_EQ(model.muteSoundText, "&Kein Sound");
    // "Unterstützung" in code page 1252: ü is 0xFC.
    EXPECT_EQ(model.multiMonitorText, "&Multi-Monitor Unterst\xFCtzung");
    EXPECT_EQ(model.cancelText, "Abbruch");
    EXPECT_EQ(model.okText, "OK");
    EXPECT_EQ(model.title, "Quiet Lake");
    EXPECT_EQ(model.notice, "(c) Lake Works");
    EXPECT_EQ(model.webLink, "http://lake.example/");
    EXPECT_EQ(model.comment, "Waves at dusk.");

    // Russian comes in code page 1251: "Отмена" is CE F2 EC E5 ED E0.
    SetLanguageIndex(8);
    model = BuildSettingsDialogModel();
    EXPECT_EQ(model.cancelText, "\xCE\xF2\xEC\xE5\xED\xE0");
    EXPECT_EQ(model.okText, "OK");

    // No language chosen yet reads the English base numbers.
    SetLanguageIndex(0);
    model = BuildSettingsDialogModel();
    EXPECT_EQ(model.caption, "Screen Saver Properties");
    EXPECT_EQ(model.multiMonitorText, "&Enable Multi-monitor Support");
}

TEST_F(SettingsDialogTest, CheckBoxesShowThePreferencesAndOneMonitorDisablesTheSecond) {
    ThePreferences().muteSound = true;
    ThePreferences().multiMonitorEnabled = true;
    SettingsDialogModel model = BuildSettingsDialogModel();
    EXPECT_TRUE(model.muteSoundChecked);
    EXPECT_TRUE(model.multiMonitorAvailable);
    EXPECT_TRUE(model.multiMonitorChecked);

    SetMonitorCount(1);
    model = BuildSettingsDialogModel();
    EXPECT_FALSE(model.multiMonitorAvailable);
    EXPECT_FALSE(model.multiMonitorChecked);
}

TEST_F(SettingsDialogTest, OkStoresTheCheckBoxesAndEveryPreference) {
    ThePreferences().proxyAddress = "proxy.example";
    ThePreferences().proxyPort = 3128;
    SettingsDialogOk({true, false});
    EXPECT_TRUE(ThePreferences().muteSound);
    EXPECT_FALSE(ThePreferences().multiMonitorEnabled);
    EXPECT_EQ(Stored("bMuteSound"), "1");
    EXPECT_EQ(Stored("bMultiMonitorEnabled"), "0");
    EXPECT_EQ(Stored("ProxyAddress"), "proxy.example");
    EXPECT_EQ(Stored("ProxyPort"), "3128");
}

TEST_F(SettingsDialogTest, OkWithOneMonitorLeavesTheStoredMultiMonitorValueAlone) {
    ASSERT_TRUE(host.preferences.WriteString(kMachine, kShared, "bMultiMonitorEnabled", "1"));
    SetMonitorCount(1);
    ThePreferences().multiMonitorEnabled = false;
    SettingsDialogOk({false, true});
    EXPECT_FALSE(ThePreferences().multiMonitorEnabled);
    EXPECT_EQ(Stored("bMultiMonitorEnabled"), "1");
    EXPECT_EQ(Stored("bMuteSound"), "0");
}

} // namespace
} // namespace showsaver
