/*
 * Checks four text and geometry helpers used to build GTK dialogs. They turn dialog units into
 * pixels, ampersand mnemonics into underscores, CRLF and LF line ends into each other, and UTF-8
 * into a single-byte code page.
 */
#include "hosts/linux/gtk_dialog_text.h"

#include <gtest/gtest.h>

namespace showsaver::linux_host {
namespace {

TEST(GtkDialogTextTest, DialogUnitsBecomePixelsRoundedEdgeByEdge) {
    // 4 horizontal units are 6 pixels, 8 vertical units 13 pixels; halves round up.
    struct Case {
        DialogUnitRect units;
        Rect pixels;
    };
    // Pixels come back as edges, with right and bottom converted from x+width and y+height.
    // {10,102,70,10} gives right 80×1.5=120 and bottom 112×1.625=182, each edge rounded on its
    // own.
    const Case cases[] = {
        {{0, 0, 264, 251}, {0, 0, 396, 408}},       // the settings dialog: 407.875 → 408
        {{10, 102, 70, 10}, {15, 166, 120, 182}},   // Mute Sound: 165.75 → 166
        {{214, 100, 40, 13}, {321, 163, 381, 184}}, // RSS...: 162.5 → 163, 183.625 → 184
        {{7, 27, 95, 10}, {11, 44, 153, 60}},       // 10.5 → 11, 43.875 → 44, 60.125 → 60
        {{0, 0, 240, 217}, {0, 0, 360, 353}},       // the RSS dialog: 352.625 → 353
    };
    for (const Case& c : cases) {
        const Rect got = DialogUnitsToPixels(c.units);
        EXPECT_EQ(got, c.pixels) << c.units.x << "," << c.units.y << " " << c.units.width << "x"
                                 << c.units.height;
    }
}

TEST(GtkDialogTextTest, MnemonicsMoveFromAmpersandToUnderscore) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A double ampersand becomes one literal ampersand and an existing underscore is doubled so
    // the toolkit shows it. A trailing lone ampersand is dropped, and non-ASCII text passes
    // unchanged.
    const Case cases[] = {
        {"&Mute Sound", "_Mute Sound"},
        {"User a pro&xy server", "User a pro_xy server"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"snake_case &Name", "snake__case _Name"},
        {"trailing&", "trailing"},
        {"Без звука", "Без звука"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MnemonicText(c.text), c.expected) << c.text;
    }
}

TEST(GtkDialogTextTest, LineEndsGoBetweenTheDialogAndTheToolkit) {
    struct Case {
        const char* dialog;
        const char* toolkit;
    };
    // Each pair goes both ways.
    const Case cases[] = {
        {"http://a/1\r\nhttp://b/2", "http://a/1\nhttp://b/2"},
        {"one", "one"},
        {"", ""},
        {"\r\n\r\nend\r\n", "\n\nend\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToToolkitLines(c.dialog), c.toolkit) << c.dialog;
        // Every pair converts both ways exactly, so dialog text survives a trip through the
        // toolkit unchanged.
        EXPECT_EQ(FromToolkitLines(c.toolkit), c.dialog) << c.toolkit;
    }
    // A '\r' the toolkit already had before a line end is not doubled; a lone one stays.
    EXPECT_EQ(FromToolkitLines("a\r\nb"), "a\r\nb");
    EXPECT_EQ(ToToolkitLines("a\rb"), "a\rb");
}

TEST(GtkDialogTextTest, ToolkitTextGoesIntoTheCodePage) {
    struct Case {
        const char* utf8;
        CodePage codePage;
        const char* expected;
    };
    // An unmappable character becomes a single '?', as do a broken sequence and a four-byte
    // character. In the broken case the '(' after the bad lead byte is kept.
    const Case cases[] = {
        {"proxy.example", CodePage::Western, "proxy.example"},
        {"Caf\xC3\xA9", CodePage::Western, "Caf\xE9"},
        {"\xE2\x82\xAC", CodePage::Western, "\x80"}, // the euro
        {"Отмена", CodePage::Cyrillic, "\xCE\xF2\xEC\xE5\xED\xE0"},
        {"Отмена", CodePage::Western, "??????"},      // no mapping
        {"a\xC3(b", CodePage::Western, "a?(b"},       // broken
        {"\xF0\x9F\x98\x80", CodePage::Western, "?"}, // outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToAnsi(c.utf8, c.codePage), c.expected) << c.utf8;
    }
}

} // namespace
} // namespace showsaver::linux_host
