// Checks the player's STRINGTABLE resource against the core's string table, for the
// end-to-end tests: every text must sit in its language's block and read back exactly.
//
//   strings_probe.exe PLAYER.scr
//
// Prints "strings N wrong M", then one line per wrong number.
#include "core/package/language.h"
#include "core/package/string_table.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR data) {
    reinterpret_cast<std::vector<WORD>*>(data)->push_back(language);
    return TRUE;
}

// The text of a number in one language's string block; nothing when the block is missing.
[[nodiscard]] bool FindText(HMODULE module, int id, WORD language, std::u16string& text) {
    const auto block = MAKEINTRESOURCEW(id / 16 + 1);
    const HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(6), block, language);
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* words =
        loaded != nullptr ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    if (words == nullptr) {
        return false;
    }
    // A block holds sixteen counted texts, each a length and that many UTF-16 units.
    const DWORD units = SizeofResource(module, found) / sizeof(WORD);
    DWORD at = 0;
    for (int index = 0; index < 16 && at < units; ++index) {
        const DWORD length = words[at++];
        if (length > units - at) {
            return false;
        }
        if (index == id % 16) {
            text.assign(reinterpret_cast<const char16_t*>(words + at), length);
            return true;
        }
        at += length;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: strings_probe PLAYER.scr\n");
        return 2;
    }
    const HMODULE module =
        LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::printf("strings 0 wrong 0 (player not loaded)\n");
        return 1;
    }
    int checked = 0;
    std::vector<int> wrong;
    for (const showsaver::StringTableEntry& entry : showsaver::StringTableEntries()) {
        ++checked;
        std::vector<WORD> languages;
        EnumResourceLanguagesW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(entry.id / 16 + 1),
                               AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
        bool right = false;
        for (const WORD language : languages) {
            std::u16string text;
            if (showsaver::LanguageIndexFromLanguageId(language) == entry.languageIndex &&
                FindText(module, entry.id, language, text) && text == entry.text) {
                right = true;
            }
        }
        if (!right) {
            wrong.push_back(entry.id);
        }
    }
    std::printf("strings %d wrong %zu\n", checked, wrong.size());
    for (const int id : wrong) {
        std::printf("wrong %d\n", id);
    }
    FreeLibrary(module);
    return 0;
}
