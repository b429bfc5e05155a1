#pragma once

#include <string>
#include <string_view>

namespace showsaver {

// The bytes in Base64: the standard alphabet with '=' padding (RFC 2045), without line breaks.
[[nodiscard]] std::string Base64Encode(std::string_view bytes);

} // namespace showsaver
