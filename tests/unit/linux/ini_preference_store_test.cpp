/*
 * Exercises IniPreferenceStore, which keeps registry-style values in a text file of bracketed
 * sections: a hive, a backslashed key, a name, and a string or dword. Each fixture test gets a
 * fresh temporary folder with the file under config/showsaver. Tests often write through one store
 * and read through another on the same path. This shows that values, escaping, case rules, merging
 * with other writers and forced values either survive or stay out of the file. ReadText and
 * WriteText inspect and hand-craft the file directly, and the last test checks DefaultPath against
 * XDG_CONFIG_HOME and HOME.
 */
#include "hosts/linux/ini_preference_store.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace showsaver::linux_host {
namespace {

using platform::Hive;

// Reads the whole file byte for byte; a missing file gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // Makes the parent folders first, so a hand-written file can sit at the store's nested path
    // before any store has written there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class IniPreferenceStoreTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string path = (folder.Path() / "config/showsaver/showsaver.conf").string();
};

TEST_F(IniPreferenceStoreTest, ValuesComeBackThroughTheFileAsWritten) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The values hold the characters the file format itself uses (quotes, backslashes, line ends,
    // equals signs and brackets), so each must be escaped on writing and restored on reading.
    const Case cases[] = {
        {"Plain", "http://example.com/feed.rss"},
        {"Empty", ""},
        {"Quotes", "say \"hi\""},
        {"Backslashes", "C:\\Temp\\"},
        {"Lines", "one\ntwo\r\nthree"},
        {"Equals", "a=b;c=d"},
        {"Brackets", "[not a section]"},
    };
    {
        // The store lives only in this block, so the reads below see nothing but what reached the
        // file.
        IniPreferenceStore store(path);
        for (const Case& c : cases) {
            ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", c.name, c.text))
                << c.name;
        }
        // 0xFFFFFFFF checks that a dword keeps its full 32-bit range.
        ASSERT_TRUE(
            store.WriteDword(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", "Count", 0xFFFFFFFFu));
    }
    // A store made later (another run of the player) reads the file.
    IniPreferenceStore again(path);
    for (const Case& c : cases) {
        EXPECT_EQ(again.ReadString(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", c.name), c.text)
            << c.name;
    }
    EXPECT_EQ(again.ReadDword(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", "Count"), 0xFFFFFFFFu);
}

TEST_F(IniPreferenceStoreTest, KeysAndNamesIgnoreCaseButHivesAndKindsAreApart) {
    IniPreferenceStore store(path);
    // The same key and name hold a string under one hive and a dword under the other.
    ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "SOFTWARE\\Co", "Feeds", "machine"));
    ASSERT_TRUE(store.WriteDword(Hive::CurrentUser, "SOFTWARE\\Co", "Feeds", 5));
    EXPECT_EQ(store.ReadString(Hive::LocalMachine, "software\\co", "FEEDS"), "machine");
    EXPECT_EQ(store.ReadDword(Hive::CurrentUser, "Software\\CO", "feeds"), 5u);
    // A string is no number and a number no string.
    EXPECT_EQ(store.ReadDword(Hive::LocalMachine, "SOFTWARE\\Co", "Feeds"), std::nullopt);
    EXPECT_EQ(store.ReadString(Hive::CurrentUser, "SOFTWARE\\Co", "Feeds"), std::nullopt);
    EXPECT_EQ(store.ReadString(Hive::CurrentUser, "SOFTWARE\\Other", "Feeds"), std::nullopt);
    // Writing again under another spelling replaces the value and keeps the first spelling.
    ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "software\\co", "feeds", "again"));
    EXPECT_EQ(store.ReadString(Hive::LocalMachine, "SOFTWARE\\Co", "Feeds"), "again");
    const std::string text = ReadText(path);
    // The file shows its form: a bracketed hive-and-key section, strings quoted, and dwords
    // written as dword: with eight hex digits.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Co]\nFeeds=\"again\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Co]\nFeeds=dword:00000005\n"),
              std::string::npos)
        << text;
}

TEST_F(IniPreferenceStoreTest, ReadsAFileWrittenByHandAndSkipsBrokenLines) {
    // CRLF line ends, a comment, a line before any section and several malformed values are mixed
    // in; dword:0000000a reads as 10 and the escaped quotes unescape.
    WriteText(path, "; comment\n"
                    "stray=\"before any section\"\n"
                    "[HKEY_CURRENT_USER\\SOFTWARE\\Co\\Saver]\r\n"
                    "Mute=dword:0000000a\r\n"
                    "Name=\"Caf\xc3\xa9 \\\"Noir\\\"\"\n"
                    "Unquoted=plain text\n"
                    "BadEscape=\"a\\qb\"\n"
                    "BadNumber=dword:12x\n"
                    "TooLong=dword:123456789\n"
                    "no equals sign\n");
    IniPreferenceStore store(path);
    EXPECT_EQ(store.ReadDword(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", "Mute"), 10u);
    EXPECT_EQ(store.ReadString(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", "Name"),
              "Caf\xc3\xa9 \"Noir\"");
    // Each malformed line reads as absent for both kinds, and none of them stops the good lines
    // from loading.
    for (const char* broken : {"Unquoted", "BadEscape", "BadNumber", "TooLong", "stray"}) {
        EXPECT_EQ(store.ReadString(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", broken), std::nullopt)
            << broken;
        EXPECT_EQ(store.ReadDword(Hive::CurrentUser, "SOFTWARE\\Co\\Saver", broken), std::nullopt)
            << broken;
    }
}

TEST_F(IniPreferenceStoreTest, AWriteKeepsValuesAnotherProcessStoredMeanwhile) {
    IniPreferenceStore settings(path);
    IniPreferenceStore player(path);
    // Two stores on one path stand in for two processes. Each write keeps the other's earlier
    // value, and each store's read sees the other's write.
    ASSERT_TRUE(settings.WriteDword(Hive::CurrentUser, "K", "FromSettings", 1));
    ASSERT_TRUE(player.WriteDword(Hive::CurrentUser, "K", "FromPlayer", 2));
    EXPECT_EQ(settings.ReadDword(Hive::CurrentUser, "K", "FromPlayer"), 2u);
    EXPECT_EQ(player.ReadDword(Hive::CurrentUser, "K", "FromSettings"), 1u);
}

TEST_F(IniPreferenceStoreTest, TheFileIsReplacedWholeAndPrivate) {
    IniPreferenceStore store(path);
    ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "K", "Proxy", "proxy.example:8080"));
    // The inode number from stat tells a file renamed into place from one rewritten in place.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const ino_t first = info.st_ino;
    ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "K", "Proxy", "other.example:3128"));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A new file took the old one's name (written beside it, then renamed over it), so a crash
    // while writing leaves the old file whole; only the user may read it.
    EXPECT_NE(info.st_ino, first);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Counts every entry in the preference folder, where only the file itself should remain.
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left beside the preferences";
}

TEST_F(IniPreferenceStoreTest, NamesThatWouldBreakTheFileAreRefusedAndChangeNothing) {
    IniPreferenceStore store(path);
    ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "K", "Kept", "yes"));
    const std::string before = ReadText(path);
    // Names holding '=', a line end or section brackets, an empty name, and a key that would close
    // its section are each refused.
    EXPECT_FALSE(store.WriteString(Hive::CurrentUser, "K", "a=b", "x"));
    EXPECT_FALSE(store.WriteString(Hive::CurrentUser, "K", "line\nbreak", "x"));
    EXPECT_FALSE(store.WriteString(Hive::CurrentUser, "K", "", "x"));
    EXPECT_FALSE(store.WriteString(Hive::CurrentUser, "K", "[section]", "x"));
    EXPECT_FALSE(store.WriteDword(Hive::CurrentUser, "K]\n[Other", "Name", 1));
    // The refused writes leave the file byte for byte as it was.
    EXPECT_EQ(ReadText(path), before);
}

TEST_F(IniPreferenceStoreTest, AForcedValueOutranksTheFileAndIsNeverWritten) {
    IniPreferenceStore store(path);
    ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "K\\prefs", "bMuteSound", "0"));
    // Force matches key and name without regard to case, but only under the hive it is given.
    store.Force(Hive::LocalMachine, "k\\PREFS", "BMUTESOUND", "1");
    EXPECT_EQ(store.ReadString(Hive::LocalMachine, "K\\prefs", "bMuteSound"), "1");
    EXPECT_EQ(store.ReadString(Hive::CurrentUser, "K\\prefs", "bMuteSound"), std::nullopt);
    // A later write stores the other values; a fresh store reading the file still finds the
    // written 0, not the forced 1.
    ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "K\\prefs", "Other", "x"));
    EXPECT_EQ(IniPreferenceStore(path).ReadString(Hive::LocalMachine, "K\\prefs", "bMuteSound"),
              "0");
}

TEST(IniPreferenceStorePath, FollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedText = saved != nullptr ? saved : "";
    const char* savedHome = std::getenv("HOME");
    const std::string savedHomeText = savedHome != nullptr ? savedHome : "";
    // An absolute XDG_CONFIG_HOME gets showsaver/showsaver.conf appended to it.
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(IniPreferenceStore::DefaultPath(), "/x/conf/showsaver/showsaver.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(IniPreferenceStore::DefaultPath(), "/home/u/.config/showsaver/showsaver.conf")
        << "a relative XDG value is ignored";
    // The environment is put back whether or not the checks passed, since EXPECT does not leave
    // the test early.
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", savedText.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    setenv("HOME", savedHomeText.c_str(), 1);
}

} // namespace
} // namespace showsaver::linux_host
