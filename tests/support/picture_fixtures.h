#pragma once

#include "core/base/bytes.h"

#include <cstdint>

namespace showsaver::testing {

// A complete 24-bit BMP file of one colour (0x00RRGGBB), rows bottom-up and padded to 4 bytes.
[[nodiscard]] Bytes MakeBmp24(int width, int height, std::uint32_t rgb);

} // namespace showsaver::testing
