/*
 * Tests the language layer: mapping Windows language ids to the eight language indices, one-time
 * detection through the host, per-language string ids, the #if line filter and {name} macro
 * expansion. The language index is process-wide state, so the fixture sets it to 0 before and
 * after every test. With the index at 0, DetectLanguage asks the host and stores the answer; with
 * any other index it changes nothing.
 */
#include "core/package/language.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageIndex(0); }
    void TearDown() override { SetLanguageIndex(0); }
    headless::HeadlessHost host;
};

TEST_F(LanguageTest, WindowsLanguageIdsMapToTheEightLanguages) {
    struct Case {
        std::uint16_t languageId;
        int index;
    };
    // Only the primary language in the low bits decides, so 0x040C and 0x0C0C both give French. An
    // id outside the table, neutral 0 included, gives 1, English.
    const Case cases[] = {
        {0x0409, 1}, // English (US)
        {0x040C, 2}, // French (France)
        {0x0C0C, 2}, // French (Canada): only the primary language counts
        {0x0407, 3}, // German
        {0x0C0A, 4}, // Spanish (modern sort)
        {0x0410, 5}, // Italian
        {0x0413, 6}, // Dutch
        {0x0816, 7}, // Portuguese (Portugal)
        {0x0419, 8}, // Russian
        {0x0411, 1}, // Japanese is not in the table: English
        {0x0000, 1}, // neutral: English
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageIndexFromLanguageId(c.languageId), c.index) << std::hex << c.languageId;
    }
}

TEST_F(LanguageTest, DetectionAsksTheHostOnlyWhileNoLanguageIsChosen) {
    host.languageId = 0x0407;
    DetectLanguage();
    EXPECT_EQ(LanguageIndex(), 3);

    host.languageId = 0x0419;
    DetectLanguage();
    EXPECT_EQ(LanguageIndex(), 3) << "an index already chosen (or overridden) stays";
}

TEST_F(LanguageTest, StringIdsMoveByAHundredPerLanguage) {
    // Index i from 2 to 8 adds (i - 1) * 100, so 8006 becomes 8106 for French (2) and 8706 for
    // Russian (8). Indices 0, 1 and the out-of-range 9 leave the id unchanged.
    const int expected[] = {8006, 8006, 8106, 8206, 8306, 8406, 8506, 8606, 8706, 8006};
    for (int index = 0; index <= 9; ++index) {
        SetLanguageIndex(index);
        EXPECT_EQ(LocalizedStringId(8006), expected[index]) << "language " << index;
    }
}

TEST_F(LanguageTest, FilterKeepsCommonLinesAndThoseOfTheLanguage) {
    // Lines after an #if<language> up to the next #if or #endif are kept only for that language.
    // Directive lines never reach the output.
    const std::string text = "Hello\r\n#ifgerman\r\nGuten Tag\r\n#iffrench\r\nBonjour\r\n#endif\r\n"
                             "Bye";
    EXPECT_EQ(FilterLanguageLines(text, 3), "Hello\r\nGuten Tag\r\nBye");
    EXPECT_EQ(FilterLanguageLines(text, 2), "Hello\r\nBonjour\r\nBye");
    EXPECT_EQ(FilterLanguageLines(text, 1), "Hello\r\nBye");
}

TEST_F(LanguageTest, FilterLineRules) {
    struct Case {
        const char* what;
        std::string text;
        int language;
        std::string expected;
    };
    // Directives are matched after spaces are dropped and the line is lower-cased, which is also
    // why a '#' line that is no directive comes out changed. CR, LF and CR LF line ends all become
    // CR LF between kept lines.
    const Case cases[] = {
        {"a directive in capitals with a space after '#' is still a directive",
         "A\r\n# IfGerman\r\nB\r\n#ENDIF\r\nC", 1, "A\r\nC"},
        {"the #ifdef forms select like the #if forms", "#ifdefrussian\r\nR\r\n#endif\r\nX", 8,
         "R\r\nX"},
        {"a '#' line that is no directive is copied lower-cased without spaces",
         "#Not A Directive\r\nx", 1, "#notadirective\r\nx"},
        {"bare LF line ends keep every character of the next line", "one\ntwo\nthree", 1,
         "one\r\ntwo\r\nthree"},
        {"bare CR line ends likewise", "one\rtwo", 1, "one\r\ntwo"},
        {"an empty line between lines stays", "a\r\n\r\nb", 1, "a\r\n\r\nb"},
        {"a break at the very end leaves no trailing break", "a\r\n", 1, "a"},
        {"a filtered last line leaves the break of the line before", "a\r\n#ifgerman\r\nb", 1,
         "a\r\n"},
        {"the empty text stays empty", "", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterLanguageLines(c.text, c.language), c.expected) << c.what;
    }
}

TEST_F(LanguageTest, FilterHasNoLengthLimit) {
    // Lines of 40000 characters must come through whole. The CR LF before the dropped #endif line
    // stays, as the filtered-last-line rule says.
    const std::string longLine(40000, 'x');
    const std::string text = longLine + "\r\n#ifgerman\r\n" + longLine + "\r\n#endif";
    EXPECT_EQ(FilterLanguageLines(text, 3), longLine + "\r\n" + longLine + "\r\n");
}

TEST_F(LanguageTest, MacrosExpandToTheHeaderNames) {
    // The company name comes first, then the saver's name, as the expected texts show.
    const TextMacros macros{"Acme", "Aquarium"};
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"both title macros give the saver's name", "{ScrName} / {ScreenSaverTitle}",
         "Aquarium / Aquarium"},
        {"the company macro", "(c) {CompanyName}", "(c) Acme"},
        {"an unknown name", "{Nope}!", "##UNKNOWN##!"},
        {"names are compared exactly", "{scrname}", "##UNKNOWN##"},
        {"an unclosed brace runs to the end", "x {ScrName", "x Aquarium"},
        {"an empty name is unknown", "{}", "##UNKNOWN##"},
        {"a closing brace alone is text", "a}b", "a}b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandTextMacros(c.text, macros), c.expected) << c.what;
    }
    const std::string longName(1000, 'n');
    // A 1000-character name is looked up whole and reported unknown rather than cut.
    EXPECT_EQ(ExpandTextMacros("{" + longName + "}", macros), "##UNKNOWN##");
}

} // namespace
} // namespace showsaver
