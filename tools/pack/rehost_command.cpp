/*
 * Reads the whole input file and takes the package either at the offset given or where
 * FindPackageOffset finds it. WriteScreenSaver then gets every byte from there to the end of the
 * file, and it checks the player and writes the result.
 */
#include "authoring/package_writer.h"
#include "core/package/pe_overlay.h"
#include "pack_commands.h"

#include <iostream>

namespace showsaver::pack {

int RehostPackage(const std::string& inPath, const std::string& outPath,
                  const std::string& playerPath, std::optional<std::uint64_t> sourceOffset) {
    const std::optional<Bytes> source = authoring::ReadFileBytes(inPath);
    if (!source) {
        std::cerr << "error: can't read " << inPath << "\n";
        return 1;
    }
    std::uint64_t from = 0;
    if (sourceOffset) {
        from = *sourceOffset;
    } else {
        PackageOffsetError error = PackageOffsetError::None;
        const std::optional<std::uint64_t> found =
            FindPackageOffset(*source, source->size(), &error);
        if (!found) {
            std::cerr << "error: " << inPath << ": " << DescribePackageOffsetError(error)
                      << "; give the package's place with --offset\n";
            return 1;
        }
        from = *found;
    }
    // Given and found offsets are checked alike, since an offset at or past the end of the file
    // leaves no package bytes to move.
    if (from >= source->size()) {
        std::cerr << "error: " << inPath << " holds no package after byte " << from << "\n";
        return 1;
    }
    // The view points into source, which stays alive until WriteScreenSaver returns.
    return WriteScreenSaver(playerPath, ByteView(*source).subspan(static_cast<std::size_t>(from)),
                            outPath);
}

} // namespace showsaver::pack
