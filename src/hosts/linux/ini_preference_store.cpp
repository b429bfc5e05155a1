/*
 * Keeps preferences in a text file with one bracketed section per hive and key and one name=value
 * line per value. Reads check values forced for this run first, then parse the whole file again.
 * Load turns the file into a map of sections keyed by lower-case title, each holding entries keyed
 * by lower-case name. Save writes such a map out through a temporary file that is then renamed
 * over the real one. Write reloads, changes one entry and saves, so every write is a full read and
 * rewrite. ReadString and ReadDword refuse a value stored as the other kind.
 */
#include "hosts/linux/ini_preference_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace showsaver::linux_host {

namespace {

// Each byte goes through unsigned char so negative char values never reach std::tolower, where
// they would be undefined.
[[nodiscard]] std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only LocalMachine gets the HKEY_LOCAL_MACHINE prefix; every other hive is filed under
// HKEY_CURRENT_USER. For example, LocalMachine with "SOFTWARE\X" gives
// "HKEY_LOCAL_MACHINE\SOFTWARE\X".
[[nodiscard]] std::string SectionTitle(platform::Hive hive, std::string_view key) {
    return std::string(hive == platform::Hive::LocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                            : "HKEY_CURRENT_USER\\") +
           std::string(key);
}

// Escapes the four characters that would end the quoted value or its line, so Unquote can reverse
// them exactly; a"b becomes "a\"b". Other control characters such as tab are written raw.
[[nodiscard]] std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// The text of a quoted value; nothing when the quotes or escapes are broken.
[[nodiscard]] std::optional<std::string> Unquote(std::string_view text) {
    // Both quotes are needed, so a lone " (size 1) or an unquoted word is refused.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    std::string out;
    // Walks only the characters between the two quotes.
    for (std::size_t at = 1; at + 1 < text.size(); ++at) {
        char c = text[at];
        if (c == '\\') {
            // A backslash just before the closing quote would escape it and leave the value open,
            // so "a\" (size 4, backslash at 2) is refused.
            if (at + 2 >= text.size()) {
                return std::nullopt;
            }
            c = text[++at];
            if (c == 'n') {
                c = '\n';
            } else if (c == 'r') {
                c = '\r';
            } else if (c != '"' && c != '\\') {
                // An unknown escape such as \t is refused rather than kept as two characters.
                return std::nullopt;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::string IniPreferenceStore::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // XDG_CONFIG_HOME counts only when absolute; with HOME unset as well, the folder becomes
    // "/.config".
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + "/showsaver/showsaver.conf";
}

// A missing or unreadable file gives empty contents, because the first getline fails at once.
// Lines before any header are dropped. Headers that differ only in case merge into one section
// that keeps the first spelling.
IniPreferenceStore::Contents IniPreferenceStore::Load() const {
    Contents contents;
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    Section* section = nullptr;
    while (std::getline(in, line)) {
        // Strips the CR of CRLF files so headers and quoted values still end with ']' or '"'.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            const std::string title = line.substr(1, line.size() - 2);
            section = &contents[Lower(title)];
            if (section->title.empty()) {
                section->title = title;
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        // Skips lines outside any section, lines without '=' and lines with an empty name.
        if (section == nullptr || equals == std::string::npos || equals == 0) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        // Nothing is trimmed, so in "a = 1" the name is "a " and the value " 1" is neither quoted
        // nor dword, and the line is dropped.
        const std::string_view text = std::string_view(line).substr(equals + 1);
        Value value;
        if (text.starts_with("dword:")) {
            const std::string digits(text.substr(6));
            char* end = nullptr;
            const unsigned long number = std::strtoul(digits.c_str(), &end, 16);
            // Up to eight hex digits, all of them consumed, so the number fits 32 bits;
            // dword:0000000a gives 10.
            if (digits.empty() || digits.size() > 8 || end == nullptr || *end != '\0') {
                continue;
            }
            value.isDword = true;
            value.number = static_cast<std::uint32_t>(number);
        } else if (auto unquoted = Unquote(text)) {
            value.text = std::move(*unquoted);
        } else {
            continue;
        }
        // A later duplicate name replaces the earlier entry, including its spelling.
        section->values[Lower(name)] = Entry{name, std::move(value)};
    }
    return contents;
}

// Sections and values come out in map order, sorted by lower-case title and name, not in the
// file's old order. Comments from the old file are lost because Load discards them.
bool IniPreferenceStore::Save(const Contents& contents) const {
    std::ostringstream out;
    out << "; showsaver preferences\n";
    for (const auto& [lowerTitle, section] : contents) {
        out << "\n[" << section.title << "]\n";
        for (const auto& [lowerName, entry] : section.values) {
            out << entry.name << '=';
            if (entry.value.isDword) {
                char digits[16];
                // %08x gives the eight lower-case digits Load accepts back, e.g. 10 becomes
                // dword:0000000a. The 15 characters plus NUL fit the buffer.
                std::snprintf(digits, sizeof digits, "dword:%08x", entry.value.number);
                out << digits;
            } else {
                out << Quote(entry.value.text);
            }
            out << '\n';
        }
    }
    const std::string text = out.str();

    namespace fs = std::filesystem;
    const fs::path path(m_path);
    std::error_code error;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            return false;
        }
    }
    // mkstemp fills in the X's to make a unique name beside the target, so the rename stays within
    // one file system.
    std::string temporary = m_path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // The file is made owner read/write before any byte is written, and the renamed file keeps
    // that mode.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t written = 0;
    // write may store only part of the text, so the loop resumes at the offset. A zero return
    // counts as failure so the loop cannot spin.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ok = false;
        } else {
            written += static_cast<std::size_t>(n);
        }
    }
    // fsync runs before the rename so the new name never points at contents not yet on disk.
    ok = ok && fsync(fd) == 0;
    // close runs even after an earlier failure, so the descriptor is always released; a failed
    // close also fails the save.
    ok = (::close(fd) == 0) && ok;
    // On any failure the temporary file is removed and the existing file stays as it was.
    if (!ok || std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        (void)::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Only text values can be forced. A forced name therefore makes ReadDword return nothing, even
// when the file holds a dword under that name.
void IniPreferenceStore::Force(platform::Hive hive, std::string_view key, std::string_view name,
                               std::string_view text) {
    m_forced[Lower(SectionTitle(hive, key))].values[Lower(name)] =
        Entry{std::string(name), Value{false, std::string(text), 0}};
}

std::optional<IniPreferenceStore::Value>
IniPreferenceStore::Find(platform::Hive hive, std::string_view key, std::string_view name) const {
    const std::string title = Lower(SectionTitle(hive, key));
    if (const auto forced = m_forced.find(title); forced != m_forced.end()) {
        if (const auto entry = forced->second.values.find(Lower(name));
            entry != forced->second.values.end()) {
            return entry->second.value;
        }
    }
    // Loads the file on every read that is not forced, so values saved by another process are
    // seen.
    const Contents contents = Load();
    const auto section = contents.find(title);
    if (section == contents.end()) {
        return std::nullopt;
    }
    const auto entry = section->second.values.find(Lower(name));
    if (entry == section->second.values.end()) {
        return std::nullopt;
    }
    return entry->second.value;
}

bool IniPreferenceStore::Write(platform::Hive hive, std::string_view key, std::string_view name,
                               const Value& value) {
    // A name or key that would break the file's lines is refused rather than stored mangled.
    const auto breaksLine = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    // Load splits at the first '=', so a name containing one would read back wrong. A leading ';'
    // or '#' would make Load skip the line as a comment.
    if (name.empty() || name.find('=') != std::string_view::npos || breaksLine(name) ||
        breaksLine(key) || key.find(']') != std::string_view::npos || name.front() == '[' ||
        name.front() == ';' || name.front() == '#') {
        return false;
    }
    // Starts from the file as it is now, so values other processes saved are carried into the
    // rewrite.
    Contents contents = Load();
    const std::string title = SectionTitle(hive, key);
    Section& section = contents[Lower(title)];
    if (section.title.empty()) {
        section.title = title;
    }
    Entry& entry = section.values[Lower(name)];
    // An existing name keeps its first spelling; writing "DELAY" over "Delay" leaves "Delay" in
    // the file.
    if (entry.name.empty()) {
        entry.name = std::string(name);
    }
    // The whole value is replaced, so a name can change from string to dword.
    entry.value = value;
    return Save(contents);
}

std::optional<std::string> IniPreferenceStore::ReadString(platform::Hive hive, std::string_view key,
                                                          std::string_view name) {
    const auto value = Find(hive, key, name);
    // A dword stored under this name reads as nothing here, not as its digits.
    if (!value || value->isDword) {
        return std::nullopt;
    }
    return value->text;
}

std::optional<std::uint32_t>
IniPreferenceStore::ReadDword(platform::Hive hive, std::string_view key, std::string_view name) {
    const auto value = Find(hive, key, name);
    if (!value || !value->isDword) {
        return std::nullopt;
    }
    return value->number;
}

bool IniPreferenceStore::WriteString(platform::Hive hive, std::string_view key,
                                     std::string_view name, std::string_view value) {
    return Write(hive, key, name, Value{false, std::string(value), 0});
}

bool IniPreferenceStore::WriteDword(platform::Hive hive, std::string_view key,
                                    std::string_view name, std::uint32_t value) {
    return Write(hive, key, name, Value{true, {}, value});
}

} // namespace showsaver::linux_host
