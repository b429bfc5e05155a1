#pragma once

#include "core/base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::authoring {

// The block the player skips after the saver's name. Written only when asked for; otherwise its
// place holds the eight 0xFF bytes that say it is absent.
struct OptionalHeaderBlock {
    // Neither word may be 0xFFFFFFFF, or the reader takes the block for absent.
    std::array<std::uint32_t, 2> marker = {0, 0};
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::array<std::string, 4> texts;

    [[nodiscard]] bool operator==(const OptionalHeaderBlock&) const = default;
};

// The four side blocks, in package order.
enum class SideBlock { MusicLibrary = 0, DialogPicture = 1, SplashPicture = 2, PreviewPicture = 3 };
inline constexpr std::size_t kSideBlockCount = 4;

// Everything a package holds, as the author gives it. Side files are the plain file contents;
// an empty one is absent. Every text and file must stay below 4 GiB.
struct PackageContents {
    std::uint32_t reserved = 0;
    std::string saverName;
    std::optional<OptionalHeaderBlock> optionalBlock;
    std::string companyName;
    // May carry '|' and text the player ignores.
    std::string ownerNotice;
    // The address, optionally followed by '|', an optional '*' (feeds not editable) and the
    // default feed addresses joined by ';'.
    std::string webLink;
    std::string descriptionText;
    std::uint16_t dialogPictureKind = 0;
    std::uint16_t splashPictureKind = 0;
    std::uint16_t noSplash = 0;
    std::uint16_t splashSeconds = 0;
    std::uint16_t previewPictureKind = 0;
    std::uint16_t useFixedPreview = 0;

    std::array<Bytes, kSideBlockCount> sideFiles;
    // The archive-encoded show document, appended after the side blocks.
    Bytes document;

    [[nodiscard]] Bytes& SideFile(SideBlock block) {
        return sideFiles[static_cast<std::size_t>(block)];
    }
    [[nodiscard]] const Bytes& SideFile(SideBlock block) const {
        return sideFiles[static_cast<std::size_t>(block)];
    }

    [[nodiscard]] bool operator==(const PackageContents&) const = default;
};

// The inflated header: the eighteen fields in order, with the given side-block sizes.
[[nodiscard]] Bytes EncodeHeaderFields(const PackageContents& source,
                                       const std::array<std::uint32_t, kSideBlockCount>& sizes);

// The header block: length L, then the uncompressed size and the zlib stream of the fields.
[[nodiscard]] Bytes EncodeHeaderBlock(ByteView fields);

// A side block: magic, uncompressed size, zlib stream. A magic other than "QVZB" makes a broken
// block for tests.
[[nodiscard]] Bytes EncodeSideBlock(ByteView contents, std::string_view magic = "QVZB");

// Header block, the given encoded side blocks (their sizes go into the header) and the document.
[[nodiscard]] Bytes AssemblePackage(const PackageContents& source,
                                    const std::array<Bytes, kSideBlockCount>& encodedBlocks);

// The whole package for a source, side files compressed into QVZB blocks.
[[nodiscard]] Bytes BuildPackage(const PackageContents& source);

// Writes bytes to a file, replacing it. False when it can't be written.
[[nodiscard]] bool WriteBytesToFile(const std::string& path, ByteView bytes);

// Reads a whole file; nothing when it can't be read.
[[nodiscard]] std::optional<Bytes> ReadFileBytes(const std::string& path);

// Writes the player file's bytes, zeros up to packageOffset and the package to outPath. False
// when the player is longer than the offset or the file can't be written.
[[nodiscard]] bool WritePlayerWithPackage(ByteView player, std::uint64_t packageOffset,
                                          ByteView package, const std::string& outPath);

} // namespace showsaver::authoring
