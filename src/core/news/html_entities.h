#pragma once

#include "core/base/code_page.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// The character a named reference of HTML 4 (and XML's "apos") stands for, by its exact name
// without '&' and ';' ("eacute", "mdash"); nothing for any other name.
[[nodiscard]] std::optional<char32_t> NamedCharacterReference(std::string_view name);

// The character a numeric reference gives, as browsers read it: 128–159 are the windows-1252
// characters of those bytes, and 0, surrogates and numbers beyond Unicode give U+FFFD.
[[nodiscard]] char32_t NumericReferenceCharacter(std::uint32_t number);

} // namespace showsaver
