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
    if (from >= source->size()) {
        std::cerr << "error: " << inPath << " holds no package after byte " << from << "\n";
        return 1;
    }
    const std::optional<Bytes> player = authoring::ReadFileBytes(playerPath);
    if (!player) {
        std::cerr << "error: can't read the player " << playerPath << "\n";
        return 1;
    }
    const std::optional<std::uint64_t> offset = PlayerPackageOffset(playerPath, *player);
    if (!offset) {
        return 1;
    }
    if (player->size() > *offset) {
        std::cerr << "error: the player " << playerPath << " already carries a package after "
                  << *offset << "\n";
        return 1;
    }
    const ByteView package = ByteView(*source).subspan(static_cast<std::size_t>(from));
    if (!authoring::WritePlayerWithPackage(*player, *offset, package, outPath)) {
        std::cerr << "error: can't write " << outPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace showsaver::pack
