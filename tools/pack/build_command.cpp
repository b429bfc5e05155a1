#include "authoring/show_description.h"
#include "core/package/package_slot.h"
#include "pack_commands.h"

#include <iostream>

namespace showsaver::pack {

std::optional<std::uint64_t> PlayerPackageOffset(const std::string& playerPath, ByteView player) {
    const PackageSlot slot = ReadPackageSlot(player);
    switch (slot.state) {
    case PackageSlotState::Missing:
        std::cerr << "error: " << playerPath
                  << " has no package slot; it is not a Windows player of this build\n";
        return std::nullopt;
    case PackageSlotState::Unset:
        std::cerr << "error: the package slot of " << playerPath
                  << " is empty; the build's padding step did not run on it\n";
        return std::nullopt;
    case PackageSlotState::Set:
        break;
    }
    return slot.offset;
}

int WriteScreenSaver(const std::string& playerPath, ByteView package, const std::string& outPath) {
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
        std::cerr << "error: the player " << playerPath << " (" << player->size()
                  << " bytes) already carries a package after " << *offset
                  << "; use a bare player, or move a package with rehost\n";
        return 1;
    }
    if (!authoring::WritePlayerWithPackage(*player, *offset, package, outPath)) {
        std::cerr << "error: can't write " << outPath << "\n";
        return 1;
    }
    return 0;
}

int BuildShow(const std::string& showPath, const std::string& outPath,
              const std::string& playerPath) {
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
    return WriteScreenSaver(playerPath, package, outPath);
}

} // namespace showsaver::pack
