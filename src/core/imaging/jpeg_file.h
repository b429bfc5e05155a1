#pragma once

#include "core/imaging/dib.h"
#include "platform/file_system.h"
#include "platform/module.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// A fixed colour map for 8-bit decoding: 256 entries of red, green, blue.
using JpegColorMap = std::array<std::uint8_t, 768>;

// A JPEG file as a packed DIB: 8 bits with Floyd-Steinberg dithering on an 8-bit screen (the
// decoder's own 256 colours), 24 bits otherwise. Null on any decoding error.
[[nodiscard]] HDIB ReadJpegFile(const std::string& path);
// The same from an open file. With a fixed map the picture is always 8 bits and its indexes
// are indexes of that map (fixed-palette mode, two-pass quantisation).
[[nodiscard]] HDIB ReadJpeg(platform::IReadableFile& file, const JpegColorMap* fixedMap = nullptr);

// The module's resource of type "JPEG" by name; null when it is missing or doesn't decode.
[[nodiscard]] HDIB ReadJpegResource(const platform::IModule& module, std::string_view name);
// The same, dithered to the first 256 entries of the palette (missing entries are black).
[[nodiscard]] HDIB ReadJpegResourceWithPalette(const platform::IModule& module,
                                               std::string_view name, const Palette& palette);

} // namespace showsaver
