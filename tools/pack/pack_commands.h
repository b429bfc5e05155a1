#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {
class IReadableFile;
}
namespace showsaver::headless {
class HeadlessHost;
}

namespace showsaver::pack {

// Prints every header field, the side blocks and the document of the package at offset in file;
// without an offset the package is looked for as the player looks for it (0 for a bare package,
// behind the sections of an executable). Returns the process exit code: 0 for a sound package,
// 1 with a one-line reason otherwise.
int InspectPackage(const std::string& path, std::optional<std::uint64_t> offset);

// Loads the show document at offset in file under the host (scratch files go to a private
// folder removed afterwards) and prints everything it holds. False, with the reason on stderr,
// when it does not load.
[[nodiscard]] bool InspectDocument(platform::IReadableFile& file, std::uint64_t offset,
                                   headless::HeadlessHost& host);

// A text field in quotes, with line breaks and other control bytes made visible.
[[nodiscard]] std::string Quoted(std::string_view text);

// Builds the package of the show described by the TOML file showPath and writes it to outPath,
// or, with a player file, writes the player with the package at the offset its package slot
// holds: a ready screen saver. With a player, a show whose music is module music and whose
// description names no music library gets the player's module-music library as its first side
// block: musicLibraryPath, or when that is empty the library built beside the player (see
// DefaultMusicLibraryPath). Errors are printed one per line; returns the exit code.
int BuildShow(const std::string& showPath, const std::string& outPath,
              const std::string& playerPath, const std::string& musicLibraryPath = {});

// Where a build puts the module-music library of the player at playerPath: qvmmp.dll in the
// player's own folder when there is one, else tools/modlib/qvmmp.dll of the build folder the
// player was built in (build/<preset>/src/hosts/win32/showsaver.scr).
[[nodiscard]] std::string DefaultMusicLibraryPath(const std::string& playerPath);

// Moves the package of inPath onto a fresh copy of the player and writes it to outPath. The
// package starts at sourceOffset, or, without it, where the player would look for it (behind the
// sections of an executable and their zero padding, or 0 for a bare package). The player must
// carry a filled package slot and no package yet. Errors are printed; returns the exit code.
int RehostPackage(const std::string& inPath, const std::string& outPath,
                  const std::string& playerPath, std::optional<std::uint64_t> sourceOffset);

// Takes the package of inPath (a bare package or a finished screen saver; at the offset given,
// or where the player would look for it) apart into outDir: show.toml, which holds every field
// of the header and the document, and the embedded files under safe names in outDir/assets.
// Building show.toml again gives the same package, byte for byte for packages this tool builds;
// a package that holds something no description can say is refused, naming it, and nothing is
// written. outDir must be absent or empty unless force. Texts that are not UTF-8 are read in
// textEncoding (windows-1252 when it is empty) and the description names that code page.
// Returns the exit code.
int UnpackPackage(const std::string& inPath, const std::string& outDir,
                  std::optional<std::uint64_t> offset, bool force,
                  const std::string& textEncoding = {});

// Writes a copy of the Windows player at playerPath with the package at the offset its package
// slot holds. Refuses a player without a filled slot or one that already carries a package.
// Errors are printed; returns the exit code.
int WriteScreenSaver(const std::string& playerPath, ByteView package, const std::string& outPath);

// The package offset a Windows player's slot holds; nothing, with the reason printed, for a
// player without a filled slot.
[[nodiscard]] std::optional<std::uint64_t> PlayerPackageOffset(const std::string& playerPath,
                                                               ByteView player);

} // namespace showsaver::pack
