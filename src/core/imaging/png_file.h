#pragma once

#include "core/imaging/dib.h"
#include "platform/file_system.h"
#include "platform/module.h"

#include <string>
#include <string_view>

namespace showsaver {

// A PNG file as a packed DIB of 1, 4, 8, 16, 24 or 32 bits. Pictures with alpha or a
// transparency chunk come out as 32 bits with the alpha in the fourth byte. Null on any
// decoding error.
[[nodiscard]] HDIB ReadPngFile(const std::string& path);
// The same from an open file (memory, tests, fuzzing).
[[nodiscard]] HDIB ReadPng(platform::IReadableFile& file);

// The module's resource of type "PNG" by name; null when it is missing or doesn't decode.
[[nodiscard]] HDIB ReadPngResource(const platform::IModule& module, std::string_view name);
// The same from the running program's own module.
[[nodiscard]] HDIB LoadPngResource(std::string_view name);

} // namespace showsaver
