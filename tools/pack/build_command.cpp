#include "authoring/show_description.h"
#include "pack_commands.h"

#include <iostream>

namespace showsaver::pack {

namespace {

// Where the player looks for its package: the size of the player file as shipped.
constexpr std::uint64_t kDefaultPackageOffset = 0x55600;

} // namespace

int BuildShow(const std::string& showPath, const std::string& outPath,
              const std::string& playerPath, std::optional<std::uint64_t> packageOffset) {
    const authoring::ShowDescriptionResult result = authoring::LoadShowDescription(showPath);
    for (const authoring::ShowDescriptionError& error : result.errors) {
        std::cerr << error.ToString() << "\n";
    }
    if (!result.show) {
        return 1;
    }
    const Bytes package = authoring::BuildShowPackage(*result.show);

    if (playerPath.empty()) {
        if (!authoring::WriteBytesToFile(outPath, package)) {
            std::cerr << "error: can't write " << outPath << "\n";
            return 1;
        }
        return 0;
    }
    const std::optional<Bytes> player = authoring::ReadFileBytes(playerPath);
    if (!player) {
        std::cerr << "error: can't read the player " << playerPath << "\n";
        return 1;
    }
    const std::uint64_t offset = packageOffset.value_or(kDefaultPackageOffset);
    if (player->size() > offset) {
        std::cerr << "error: the player " << playerPath << " (" << player->size()
                  << " bytes) is longer than the package offset " << offset << "\n";
        return 1;
    }
    if (!authoring::WritePlayerWithPackage(*player, offset, package, outPath)) {
        std::cerr << "error: can't write " << outPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace showsaver::pack
