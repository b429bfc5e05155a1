#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver::platform {

// The user's language and the ANSI code page the player's texts are kept in.
class ILocale {
public:
    virtual ~ILocale() = default;
    // The user's default language id (primary language in the low 10 bits).
    [[nodiscard]] virtual std::uint16_t UserDefaultLanguageId() const = 0;
    // UTF-16 text to the ANSI code page; units that have no mapping become the default char.
    [[nodiscard]] virtual std::string WideToAnsi(std::u16string_view text) const = 0;
    // True when the byte starts a two-byte character in the ANSI code page.
    [[nodiscard]] virtual bool IsLeadByte(std::uint8_t byte) const = 0;
};

} // namespace showsaver::platform
