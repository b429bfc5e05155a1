#pragma once

#include <cstdint>
#include <string>

namespace showsaver::pack {

// Prints every header field, the side blocks and the document of the package at offset in file.
// Returns the process exit code: 0 for a sound package, 1 with a one-line reason otherwise.
int InspectPackage(const std::string& path, std::uint64_t offset);

} // namespace showsaver::pack
