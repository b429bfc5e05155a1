#pragma once

#include <cstdint>
#include <string>

namespace showsaver::linux_host {

// The settings run of the player: the "Screen Saver Properties" dialog for the package at the
// offset of that file, in GTK. OK writes the preferences (the proxy password to the desktop's
// secret store), Cancel writes nothing. The exit code: 0 after OK or Cancel, 1 when there is no
// display or the package can't be read (the user was told).
[[nodiscard]] int RunGtkSettings(const std::string& packagePath, std::uint64_t packageOffset);

} // namespace showsaver::linux_host
