/*
 * Checks the string table: each localized text from kStringSettingsCaption to kStringNoFlash
 * exists in eight languages spaced 100 ids apart. Texts come back in their language's code page,
 * with a separate UTF-8 view. LoadLocalizedString picks the language from the index set by
 * SetLanguageIndex.
 */
#include "core/package/language.h"
#include "core/package/string_table.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

TEST(StringTableTest, EveryLocalizedTextExistsInAllEightLanguages) {
    for (int base = kStringSettingsCaption; base <= kStringNoFlash; ++base) {
        for (int language = 1; language <= 8; ++language) {
            // Language n's copy of a text sits at base + 100 × (n − 1). For example, a base of
            // 8000 and language 5 give id 8400.
            const int id = base + 100 * (language - 1);
            EXPECT_FALSE(LoadTableString(id).empty()) << id;
        }
    }
    // Ids that hold no text give an empty string rather than failing.
    EXPECT_TRUE(LoadTableString(8010).empty());
    EXPECT_TRUE(LoadTableString(8806).empty());
}

TEST(StringTableTest, TextsAreKeptInTheirLanguagesCodePageWithAUtf8View) {
    struct Case {
        int id;
        std::string_view ansi;
        std::string_view utf8;
    };
    const Case cases[] = {
        {8000, "Screen Saver Properties", "Screen Saver Properties"},
        // Code page 1252: ü is 0xFC.
        {8203, "&Multi-Monitor Unterst\xFCtzung", "&Multi-Monitor Unterst\xC3\xBCtzung"},
        {8305, "Aceptar", "Aceptar"},
        {8400, "Propriet\xE0 Screen Saver", "Propriet\xC3\xA0 Screen Saver"},
        // Code page 1251: "Отмена".
        {8704, "\xCE\xF2\xEC\xE5\xED\xE0", "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0"},
        {9001, "Unexpected file format.", "Unexpected file format."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadTableString(c.id), c.ansi) << c.id;
        // The UTF-8 view must differ from the code-page text exactly where non-ASCII letters
        // occur, and match it byte for byte for plain ASCII.
        EXPECT_EQ(LoadTableStringUtf8(c.id), c.utf8) << c.id;
    }
}

TEST(StringTableTest, LocalizedLookUpFollowsTheLanguageIndex) {
    // The language index is shared state, and each call changes the result of every later lookup
    // until the next call.
    SetLanguageIndex(6);
    EXPECT_EQ(LoadLocalizedString(kStringCancel), "Annuleer");
    SetLanguageIndex(4);
    EXPECT_EQ(LoadLocalizedString(kStringOk), "Aceptar");
    SetLanguageIndex(0);
    EXPECT_EQ(LoadLocalizedString(kStringMuteSound), "&Mute Sound");
}

} // namespace
} // namespace showsaver
