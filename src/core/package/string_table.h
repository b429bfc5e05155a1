#pragma once

#include <span>
#include <string>
#include <string_view>

namespace showsaver {

// The string-table numbers of the player's texts. The localized ones are the English number;
// each other language sits 100 higher per language step (LocalizedStringId).
inline constexpr int kStringSettingsCaption = 8000;
inline constexpr int kStringWebSiteLabel = 8001;
inline constexpr int kStringMuteSound = 8002;
inline constexpr int kStringMultiMonitor = 8003;
inline constexpr int kStringCancel = 8004;
inline constexpr int kStringOk = 8005;
inline constexpr int kStringNoMediaPlayer = 8006;
inline constexpr int kStringNoQuickTime = 8007;
inline constexpr int kStringNoRealPlayer = 8008;
inline constexpr int kStringNoFlash = 8009;
// Messages that exist in English only.
inline constexpr int kStringPackageUnreadable = 9000;
inline constexpr int kStringUnexpectedFormat = 9001;
inline constexpr int kStringOpenDocumentFailed = 9002;
inline constexpr int kStringMusicLibraryFailed = 9003;
inline constexpr int kStringBrowserFailed = 9004;

// One text of the string table: its number, the language it is written in (index 1 to 8) and the
// text. The Windows host generates its STRINGTABLE resource from these entries.
struct StringTableEntry {
    int id = 0;
    int languageIndex = 1;
    std::u16string_view text;
};

// Every entry, ordered by number.
[[nodiscard]] std::span<const StringTableEntry> StringTableEntries();

// The text of a number in its language's ANSI code page (Russian in 1251, the others in 1252);
// empty for a number the table does not hold.
[[nodiscard]] std::string_view LoadTableString(int id);
// The same text as UTF-8, for hosts whose toolkits speak it.
[[nodiscard]] std::string_view LoadTableStringUtf8(int id);

// The text of a base number in the current language (LocalizedStringId), ANSI.
[[nodiscard]] std::string_view LoadLocalizedString(int baseId);

} // namespace showsaver
