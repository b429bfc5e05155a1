#pragma once

#include "platform/preferences_store.h"

#include <map>
#include <string>
#include <tuple>

namespace showsaver::linux_host {

// The preferences as an INI-style text file: one section per hive and key
// ("[HKEY_CURRENT_USER\SOFTWARE\Company\Saver]"), one line per value, strings quoted with
// backslash escapes (name="text") and numbers marked (name=dword:0000000a). Names and keys are
// found without regard to case, as in the registry. Every write reads the file again, changes the
// one value and replaces the file atomically (a temporary file beside it, flushed, then renamed),
// so another process's values are kept and a crash never leaves a half-written file.
class IniPreferenceStore final : public platform::IPreferenceStore {
public:
    explicit IniPreferenceStore(std::string path) : m_path(std::move(path)) {}

    // $XDG_CONFIG_HOME/showsaver/showsaver.conf, or ~/.config/showsaver/showsaver.conf.
    [[nodiscard]] static std::string DefaultPath();

    [[nodiscard]] std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                                        std::string_view name) override;
    [[nodiscard]] std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                                         std::string_view name) override;
    [[nodiscard]] bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                                   std::string_view value) override;
    [[nodiscard]] bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                                  std::uint32_t value) override;

    [[nodiscard]] const std::string& Path() const { return m_path; }

    // Answers reads of one value with this text for the life of the store, without touching the
    // file (a switch on the command line that outranks the stored setting for one run).
    void Force(platform::Hive hive, std::string_view key, std::string_view name,
               std::string_view text);

private:
    struct Value {
        bool isDword = false;
        std::string text;
        std::uint32_t number = 0;
    };
    // Sections and names as written first, looked up by their lower-case forms.
    struct Entry {
        std::string name;
        Value value;
    };
    struct Section {
        std::string title;
        std::map<std::string, Entry> values;
    };
    using Contents = std::map<std::string, Section>;

    [[nodiscard]] Contents Load() const;
    [[nodiscard]] bool Save(const Contents& contents) const;
    [[nodiscard]] std::optional<Value> Find(platform::Hive hive, std::string_view key,
                                            std::string_view name) const;
    [[nodiscard]] bool Write(platform::Hive hive, std::string_view key, std::string_view name,
                             const Value& value);

    std::string m_path;
    Contents m_forced;
};

} // namespace showsaver::linux_host
