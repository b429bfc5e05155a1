#pragma once

#include "core/base/bytes.h"
#include "core/imaging/dib.h"
#include "core/imaging/picture_file.h"
#include "platform/file_system.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// ".bmp", ".jpg" or ".png" for a PictureKind; empty for any other kind.
[[nodiscard]] std::string_view PictureExtension(std::uint16_t kind);

// The package header's fields, kept for the whole process, and what expanding it produced.
struct PackageHeader {
    std::string saverName;
    std::string companyName;
    std::string ownerNotice;
    std::string webLink;
    // The default feed addresses (';'-separated) found after '|' in the web link; absent without.
    std::optional<std::string> rssDefaultFeeds;
    int rssFeedsEditable = 0;
    std::string descriptionText;
    std::uint32_t musicLibrarySize = 0;
    std::uint32_t dialogPictureSize = 0;
    std::uint16_t dialogPictureKind = 0;
    std::uint32_t splashPictureSize = 0;
    std::uint16_t splashPictureKind = 0;
    std::uint16_t noSplash = 0;
    std::uint16_t splashSeconds = 0;
    std::uint32_t previewPictureSize = 0;
    std::uint16_t previewPictureKind = 0;
    std::uint16_t useFixedPreview = 0;

    // Length word plus compressed header: the side blocks start this far after the offset.
    std::uint32_t headerBlockSize = 0;

    // Paths of the expanded side files; empty when not expanded.
    std::string musicLibraryPath;
    std::string dialogPicturePath;
    std::string splashPicturePath;
    std::string previewPicturePath;
    // The still picture of the fixed preview, or empty.
    HDIB fixedPreviewImage;
};

PackageHeader& ThePackageHeader();

// Why a package header could not be read.
enum class PackageHeaderStatus {
    Ok,
    CannotOpen,     // the module file can't be opened
    NoLength,       // fewer than 4 bytes at the package offset
    LengthPastFile, // the compressed header runs past the end of the file
    HeaderTooShort, // the compressed header can't even hold its uncompressed size
    SizeTooLarge,   // the declared uncompressed size is beyond any sane header
    InflateFailed,  // the zlib stream does not inflate
    FieldsPastEnd,  // the fields run past the inflated bytes
};

// One line saying what went wrong, for tools.
[[nodiscard]] std::string_view DescribePackageHeaderStatus(PackageHeaderStatus status);

// What a tool may want to see of the header beyond the fields the player keeps.
struct PackageHeaderLayout {
    std::uint32_t compressedLength = 0; // L
    std::uint32_t declaredSize = 0;     // U
    std::uint32_t inflatedSize = 0;     // what the stream actually gave
    std::uint32_t reserved = 0;
    std::uint32_t marker[2] = {0, 0};
    bool hasOptionalBlock = false;
    // The optional block's two words and four texts, which the player skips.
    std::uint16_t optionalWords[2] = {0, 0};
    std::string optionalTexts[4];
    // The notice and the web link as stored, before the player cuts them at '|'.
    std::string storedNotice;
    std::string storedWebLink;
};

struct PackageHeaderOptions {
    // Reads the language override, then filters and expands the description. Tools that show
    // the header as written turn this off.
    bool localize = true;
    // When set, receives the layout of a header that was read whole.
    PackageHeaderLayout* layout = nullptr;
};

// Reads the header of the package at offset in file into header. The header is replaced only
// when the whole header was read.
[[nodiscard]] PackageHeaderStatus ReadPackageHeaderFrom(platform::IReadableFile& file,
                                                        std::uint64_t offset, PackageHeader& header,
                                                        const PackageHeaderOptions& options = {});

// Reads the header of the package in the module file at the host's package offset into
// ThePackageHeader(). False when the header can't be read.
[[nodiscard]] bool ReadPackageHeader();

// ReadPackageHeader, and when it fails the error message box the player shows before it gives up.
[[nodiscard]] bool ReadPackageHeaderOrReport();
inline constexpr std::string_view kPackageUnreadableMessage =
    "Unable to load Screen Saver extended data. Aborting.";

// Frees the header strings and the fixed preview picture and resets every field (shutdown).
void FreePackageHeader();

// Where the show document starts: the package offset, the header block and the four side blocks.
[[nodiscard]] std::uint64_t DocumentOffset();

// The magic in front of every side block.
inline constexpr std::string_view kSideBlockMagic = "QVZB";

// The contents of a side block: magic (any letter case), uncompressed size U and a zlib stream
// that inflates to at least U bytes, of which the first U are the file. Nothing when the block
// is malformed.
[[nodiscard]] std::optional<Bytes> InflateSideBlock(ByteView block);

// Inflates a side block and writes its contents to a new file at path. False when the magic
// differs, the stream does not inflate or the file can't be written.
[[nodiscard]] bool ExpandBlockToFile(ByteView block, const std::string& path);

// What the running mode asks of the side blocks.
struct PackageBlockNeeds {
    // The settings dialog: only the dialog's picture.
    bool settingsMode = false;
    // The preview: the fixed preview's picture when the package asks for one, else nothing.
    bool previewMode = false;
    // The full-screen show leaves the music library packed while the sound is off.
    bool muteSound = false;
};

// Expands the side blocks the mode needs into the scratch folder and prepares the fixed preview
// picture.
void ExtractPackageBlocks(const PackageBlockNeeds& needs);

// Decodes a picture file by its PictureKind; an empty handle when it does not decode.
using PictureFileDecoder = std::function<HDIB(const std::string& path, std::uint16_t kind)>;
// Installs the picture reader ExtractPackageBlocks uses; without one no picture is decoded.
void SetPictureFileDecoder(PictureFileDecoder decoder);

} // namespace showsaver
