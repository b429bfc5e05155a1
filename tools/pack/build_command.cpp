/*
 * Turns a show description into a package and, when a player is given, appends that package to a
 * copy of the player at the offset the player's package slot names. BuildShow loads the
 * description and prints every error the loader reports. When the show's music is a module kind
 * and the package has no library yet, it fills the music-library side block from a file. It then
 * builds the package and either writes it bare or hands it to WriteScreenSaver. WriteScreenSaver
 * reads the player, gets the offset from PlayerPackageOffset and refuses a player that is already
 * longer than that offset.
 */
#include "authoring/show_description.h"
#include "core/media/file_kind.h"
#include "core/package/package_slot.h"
#include "pack_commands.h"

#include <filesystem>
#include <iostream>

namespace showsaver::pack {

// Only a slot in the Set state yields an offset. Missing and Unset each print their own reason and
// give nothing, so a caller only has to return 1.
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
    // A player exactly as long as the offset is bare, and the package goes right at its end. Any
    // byte past the offset is refused: a 500000-byte player whose slot says 400000 already carries
    // 100000 bytes there.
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

// Prefers a qvmmp.dll in the player's own folder. Otherwise it returns a lexically normalised path
// three folders up into tools/modlib, without checking that this file exists; the caller's read
// reports a missing file.
std::string DefaultMusicLibraryPath(const std::string& playerPath) {
    const std::filesystem::path folder = std::filesystem::path(playerPath).parent_path();
    const std::filesystem::path beside = folder / "qvmmp.dll";
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as not found instead of
    // throwing.
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside.string();
    }
    return (folder / ".." / ".." / ".." / "tools" / "modlib" / "qvmmp.dll")
        .lexically_normal()
        .string();
}

namespace {

// True when the show's music plays through the module-music library.
[[nodiscard]] bool HasModuleMusic(const authoring::ShowDescription& show) {
    return IsModuleKind(GetFileKind(show.document.musicPath));
}

} // namespace

int BuildShow(const std::string& showPath, const std::string& outPath,
              const std::string& playerPath, const std::string& musicLibraryPath) {
    authoring::ShowDescriptionResult result = authoring::LoadShowDescription(showPath);
    for (const authoring::ShowDescriptionError& error : result.errors) {
        std::cerr << error.ToString() << "\n";
    }
    if (!result.show) {
        return 1;
    }
    // The reference points into the package, so assigning the read bytes below fills the side
    // block directly.
    Bytes& library = result.show->package.SideFile(authoring::SideBlock::MusicLibrary);
    // A library the description already supplies is kept. A file is looked up only when a player
    // is given and the show's music is a module kind.
    if (!playerPath.empty() && library.empty() && HasModuleMusic(*result.show)) {
        const std::string path =
            musicLibraryPath.empty() ? DefaultMusicLibraryPath(playerPath) : musicLibraryPath;
        std::optional<Bytes> bytes = authoring::ReadFileBytes(path);
        // An empty file is refused just like an unreadable one.
        if (!bytes || bytes->empty()) {
            std::cerr << "error: the show has module music, but the music library " << path
                      << " can't be read; give it with --music-library\n";
            return 1;
        }
        library = std::move(*bytes);
    }
    const Bytes package = authoring::BuildShowPackage(*result.show);

    // Without a player, the bare package is the whole output.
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
