#include "core/base/code_page.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

struct WideCase {
    const char* what;
    std::u16string wide;
    CodePage codePage;
    std::string ansi;
};

TEST(CodePage, WideTextConvertsToTheLanguagesCodePage) {
    const WideCase cases[] = {
        {"plain ASCII passes through", u"Hi!", CodePage::Western, "Hi!"},
        {"Latin-1 letters keep their byte", u"caf\u00e9", CodePage::Western, "caf\xe9"},
        {"the euro sign sits at 0x80 in Western", u"\u20ac", CodePage::Western, "\x80"},
        {"Cyrillic capitals start at 0xC0", u"\u0410\u044f", CodePage::Cyrillic, "\xc0\xff"},
        {"Cyrillic Io sits at 0xA8", u"\u0401", CodePage::Cyrillic, "\xa8"},
        {"a Cyrillic letter has no Western byte", u"\u0416", CodePage::Western, "?"},
        {"a surrogate pair is one unmappable character", u"a\U0001F600b", CodePage::Western, "a?b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideToAnsi(c.wide, c.codePage), c.ansi) << c.what;
    }
}

TEST(CodePage, AnsiTextReadsBackAsUtf8) {
    EXPECT_EQ(AnsiToUtf8("\xc0\xe1", CodePage::Cyrillic), "\xd0\x90\xd0\xb1"); // "Аб"
    EXPECT_EQ(AnsiToUtf8("\x80", CodePage::Western), "\xe2\x82\xac");          // euro sign
    EXPECT_EQ(CodePageForLanguage(8), CodePage::Cyrillic);
    EXPECT_EQ(CodePageForLanguage(3), CodePage::Western);
}

} // namespace
} // namespace showsaver
