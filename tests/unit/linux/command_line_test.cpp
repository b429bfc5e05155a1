/*
 * Drives ParseCommandLine through tables of argument lists, each paired with an environment window
 * text, and checks accepted lines field by field. For refused lines it checks that the error names
 * the reason. It also checks LanguageIdFromLocale against a table of locale strings. Each row is
 * self-contained, and its arguments are joined with spaces into one text so that a failing row is
 * named in the message.
 */
#include "hosts/linux/command_line.h"
#include "hosts/linux/linux_host.h"

#include <gtest/gtest.h>

namespace showsaver::linux_host {
namespace {

// One accepted command line and what it must parse to. environmentWindow is handed to
// ParseCommandLine beside the arguments, and an empty offset means no --offset was given.
struct Accepted {
    std::vector<std::string> arguments;
    std::string environmentWindow;
    PlayMode mode;
    std::uint64_t windowId;
    int width;
    int height;
    std::optional<std::uint64_t> offset;
};

// Rows cover each mode's spellings: slash and dash forms, upper case, /p:value beside a separate
// value, and hex beside decimal ids. 640x480 is the size every row expects unless it gives a
// --window size.
TEST(CommandLine, TheModesAndTheirWindows) {
    const Accepted cases[] = {
        {{"show.scr"}, "", PlayMode::Window, 0, 640, 480, {}},
        {{"show.scr", "--window"}, "", PlayMode::Window, 0, 640, 480, {}},
        {{"--window", "800x600", "show.scr"}, "", PlayMode::Window, 0, 800, 600, {}},
        // A package that looks like a size after --window is still a size: the package comes
        // first in that case.
        {{"show.scr", "--fullscreen"}, "", PlayMode::FullScreen, 0, 640, 480, {}},
        {{"show.scr", "/s"}, "", PlayMode::FullScreen, 0, 640, 480, {}},
        {{"show.scr", "/S"}, "", PlayMode::FullScreen, 0, 640, 480, {}},
        {{"show.scr", "/p", "4242"}, "", PlayMode::Preview, 4242, 640, 480, {}},
        {{"show.scr", "/p:0x1a"}, "", PlayMode::Preview, 26, 640, 480, {}},
        {{"show.scr", "--preview", "0x200003"}, "", PlayMode::Preview, 0x200003, 640, 480, {}},
        {{"show.scr", "--window-id", "77"}, "", PlayMode::ForeignWindow, 77, 640, 480, {}},
        {{"-window-id", "0x77", "show.scr"}, "", PlayMode::ForeignWindow, 0x77, 640, 480, {}},
        {{"show.scr", "/c"}, "", PlayMode::Settings, 0, 640, 480, {}},
        {{"show.scr", "--settings"}, "", PlayMode::Settings, 0, 640, 480, {}},
        {{"show.pkg", "--offset", "0"}, "", PlayMode::Window, 0, 640, 480, 0},
        {{"show.scr", "--offset", "0x10000"}, "", PlayMode::Window, 0, 640, 480, 0x10000},
        // XScreenSaver's window is taken when nothing else is asked, and with -root.
        {{"show.scr"}, "0x400007", PlayMode::ForeignWindow, 0x400007, 640, 480, {}},
        {{"show.scr", "-root"}, "0x400007", PlayMode::ForeignWindow, 0x400007, 640, 480, {}},
        {{"show.scr", "--fullscreen"}, "0x400007", PlayMode::FullScreen, 0, 640, 480, {}},
        {{"show.scr", "--help"}, "", PlayMode::Help, 0, 640, 480, {}},
        {{"show.scr", "-root", "--mute"}, "0x9", PlayMode::ForeignWindow, 9, 640, 480, {}},
        {{"--help"}, "", PlayMode::Help, 0, 640, 480, {}},
    };
    for (const Accepted& c : cases) {
        std::string text;
        for (const std::string& argument : c.arguments) {
            text += argument + " ";
        }
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments, c.environmentWindow);
        // ASSERT ends the whole test at the first refused row, since nothing after it could be
        // checked, and the parse error is printed with that row.
        ASSERT_TRUE(parsed.line) << text << ": " << parsed.error;
        EXPECT_EQ(parsed.line->mode, c.mode) << text;
        // Help rows check only the mode; their window id, size, offset, mute and package are not
        // compared.
        if (c.mode == PlayMode::Help) {
            continue;
        }
        EXPECT_EQ(parsed.line->windowId, c.windowId) << text;
        EXPECT_EQ(parsed.line->width, c.width) << text;
        EXPECT_EQ(parsed.line->height, c.height) << text;
        EXPECT_EQ(parsed.line->offset, c.offset) << text;
        // The expected mute flag is read off the joined text, so only the row carrying --mute
        // expects it set.
        EXPECT_EQ(parsed.line->mute, text.find("-mute") != std::string::npos) << text;
        // The package is the first argument except in the two rows that open with an option, where
        // it comes after; the lone --help row never gets here because Help rows continue above.
        EXPECT_EQ(parsed.line->package, c.arguments[0] == "--window"     ? "show.scr"
                                        : c.arguments[0] == "-window-id" ? "show.scr"
                                                                         : c.arguments[0])
            << text;
    }
}

// Each refused row names a substring the error must contain, so the wording around it can change
// without breaking the test.
TEST(CommandLine, WrongArgumentsAreRefusedWithAReason) {
    struct Refused {
        std::vector<std::string> arguments;
        std::string environmentWindow;
        std::string saying;
    };
    const Refused cases[] = {
        {{}, "", "which package"},
        {{"--fullscreen"}, "", "which package"},
        {{"a.scr", "b.scr"}, "", "one package"},
        {{"a.scr", "--fullscreen", "--window"}, "", "choose one"},
        {{"a.scr", "/s", "/p", "5"}, "", "choose one"},
        {{"a.scr", "--window-id"}, "", "window id"},
        {{"a.scr", "--window-id", "0"}, "", "window id"},
        {{"a.scr", "--window-id", "-5"}, "", "window id"},
        {{"a.scr", "/p", "twelve"}, "", "window id"},
        {{"a.scr", "--offset"}, "", "--offset"},
        {{"a.scr", "--offset", "-1"}, "", "--offset"},
        {{"a.scr", "--offset", "12k"}, "", "--offset"},
        {{"a.scr", "--frobnicate"}, "", "unknown option"},
        {{"a.scr", "/x"}, "", "unknown option"},
        {{"a.scr", "-root"}, "", "XSCREENSAVER_WINDOW"},
        {{"a.scr", "-root"}, "garbage", "XSCREENSAVER_WINDOW"},
        {{"a.scr", "-root", "--fullscreen"}, "0x5", "-root"},
    };
    for (const Refused& c : cases) {
        std::string text;
        for (const std::string& argument : c.arguments) {
            text += argument + " ";
        }
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments, c.environmentWindow);
        // EXPECT rather than ASSERT lets every refused row run even after an earlier one fails.
        EXPECT_FALSE(parsed.line) << text;
        EXPECT_NE(parsed.error.find(c.saying), std::string::npos) << text << ": " << parsed.error;
    }
}

// Territory, codeset and @modifier parts ride along in several strings; C, POSIX, the empty string
// and languages outside the table all expect 0x0409.
TEST(LinuxLocale, LanguageIdsOfTheShowsLanguages) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"de_DE.UTF-8", 0x0407},
        {"fr_CA", 0x040C},
        {"es_ES@euro", 0x0C0A},
        {"it", 0x0410},
        {"nl_BE.utf8", 0x0413},
        {"pt_BR.UTF-8", 0x0816},
        {"ru_RU.KOI8-R", 0x0419},
        {"en_GB.UTF-8", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
        {"sv_SE", 0x0409},
    };
    for (const auto& [locale, id] : cases) {
        EXPECT_EQ(LanguageIdFromLocale(locale), id) << locale;
    }
}

} // namespace
} // namespace showsaver::linux_host
