#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {

// The two registry hives the player uses; other hosts map them onto their own stores.
enum class Hive { LocalMachine, CurrentUser };

// A registry-shaped store of named values under keys ("SOFTWARE\\Company\\Saver").
class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;
    [[nodiscard]] virtual std::optional<std::string> ReadString(Hive hive, std::string_view key,
                                                                std::string_view name) = 0;
    [[nodiscard]] virtual std::optional<std::uint32_t> ReadDword(Hive hive, std::string_view key,
                                                                 std::string_view name) = 0;
    // Creates the key when missing; false when the store refuses the write.
    [[nodiscard]] virtual bool WriteString(Hive hive, std::string_view key, std::string_view name,
                                           std::string_view value) = 0;
    [[nodiscard]] virtual bool WriteDword(Hive hive, std::string_view key, std::string_view name,
                                          std::uint32_t value) = 0;
};

} // namespace showsaver::platform
