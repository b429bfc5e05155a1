#include "core/package/package_header.h"
#include "core/package/zlib_block.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <array>

namespace showsaver {

namespace {

// Magic and uncompressed size stand in front of the zlib stream of a side block.
constexpr std::size_t kSideBlockPrefix = 8;
// The side block's buffer has room for a few bytes more than it declares.
constexpr std::uint32_t kSideBlockSlack = 10;

PictureFileDecoder& Decoder() {
    static PictureFileDecoder decoder;
    return decoder;
}

bool IsSideBlockMagic(const std::uint8_t* p) {
    for (std::size_t i = 0; i < kSideBlockMagic.size(); ++i) {
        std::uint8_t c = p[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<std::uint8_t>(c - 'a' + 'A');
        }
        if (c != static_cast<std::uint8_t>(kSideBlockMagic[i])) {
            return false;
        }
    }
    return true;
}

// Reads a side block whole; nothing when it runs past the end of the file or a read comes back
// short.
std::optional<Bytes> ReadSideBlock(platform::IReadableFile& file, std::uint64_t start,
                                   std::uint32_t size) {
    const std::uint64_t fileSize = file.Size();
    if (start > fileSize || size > fileSize - start) {
        return std::nullopt;
    }
    Bytes block(size);
    if (file.ReadAt(start, block.data(), size) != size) {
        return std::nullopt;
    }
    return block;
}

// Expands one side block to the scratch folder file name; the path stays empty when it fails so
// that later users treat the item as absent.
void ExpandSideBlock(platform::IReadableFile& file, std::uint64_t start, std::uint32_t size,
                     std::string_view name, std::string& path) {
    path.clear();
    // Without a scratch folder the name would land in whatever the current folder is.
    if (ScratchFolder().empty()) {
        return;
    }
    const std::optional<Bytes> block = ReadSideBlock(file, start, size);
    if (!block) {
        return;
    }
    const std::string target = ScratchFolder() + std::string(name);
    if (ExpandBlockToFile(*block, target)) {
        path = target;
    }
}

bool IsDecodableKind(std::uint16_t kind) {
    return !PictureExtension(kind).empty();
}

HDIB DecodePicture(const std::string& path, std::uint16_t kind) {
    const PictureFileDecoder& decoder = Decoder();
    if (!decoder || !IsDecodableKind(kind)) {
        return {};
    }
    return decoder(path, kind);
}

} // namespace

void SetPictureFileDecoder(PictureFileDecoder decoder) {
    Decoder() = std::move(decoder);
}

std::optional<Bytes> InflateSideBlock(ByteView block) {
    if (block.size() < kSideBlockPrefix || !IsSideBlockMagic(block.data())) {
        return std::nullopt;
    }
    const std::uint32_t size = LoadLE32(block.data() + 4);
    std::optional<Bytes> inflated =
        InflateBounded(block.subspan(kSideBlockPrefix), size, kSideBlockSlack);
    // A stream that ends before the declared size would leave the tail of the file unwritten
    // memory; such a block is refused instead.
    if (!inflated || inflated->size() < size) {
        return std::nullopt;
    }
    inflated->resize(size);
    return inflated;
}

bool ExpandBlockToFile(ByteView block, const std::string& path) {
    const std::optional<Bytes> contents = InflateSideBlock(block);
    if (!contents) {
        return false;
    }
    // The file is created anew, never truncated in place: a name planted in a shared folder
    // (a link to another file) is removed first and the new file is created exclusively.
    DeleteFileIfPresent(path);
    return platform::Host().files->WriteNewFile(path, *contents);
}

void ExtractPackageBlocks(const PackageBlockNeeds& needs) {
    const platform::Services& host = platform::Host();
    const std::unique_ptr<platform::IReadableFile> file =
        host.files->OpenRead(host.module->ModuleFilePath());
    if (!file) {
        return;
    }
    PackageHeader& header = ThePackageHeader();

    // The side blocks follow the header block one after another; absent ones take no bytes.
    const std::uint64_t musicStart = host.module->PackageOffset() + header.headerBlockSize;
    const std::uint64_t dialogStart = musicStart + header.musicLibrarySize;
    const std::uint64_t splashStart = dialogStart + header.dialogPictureSize;
    const std::uint64_t previewStart = splashStart + header.splashPictureSize;

    if (needs.settingsMode) {
        if (header.dialogPictureSize != 0) {
            ExpandSideBlock(*file, dialogStart, header.dialogPictureSize,
                            "dialog" + std::string(PictureExtension(header.dialogPictureKind)),
                            header.dialogPicturePath);
        }
    } else if (needs.previewMode && header.useFixedPreview != 0) {
        if (header.previewPictureSize != 0) {
            ExpandSideBlock(*file, previewStart, header.previewPictureSize,
                            "fixedpreview" +
                                std::string(PictureExtension(header.previewPictureKind)),
                            header.previewPicturePath);
        }
    } else if (!needs.previewMode) {
        // The full-screen show. A live preview is left out on purpose: it needs neither the
        // music library nor the splash picture, so it writes nothing to the scratch folder.
        if (header.musicLibrarySize != 0 && !needs.muteSound) {
            ExpandSideBlock(*file, musicStart, header.musicLibrarySize, "qvmmp.dll",
                            header.musicLibraryPath);
        }
        if (header.splashPictureSize != 0) {
            ExpandSideBlock(*file, splashStart, header.splashPictureSize,
                            "splash" + std::string(PictureExtension(header.splashPictureKind)),
                            header.splashPicturePath);
        }
    }

    if (header.previewPictureSize != 0 && !header.previewPicturePath.empty()) {
        header.fixedPreviewImage =
            DecodePicture(header.previewPicturePath, header.previewPictureKind);
    }
    if (header.useFixedPreview != 0 && header.previewPictureSize == 0) {
        // The program's own preview picture stands in when the author packed none.
        const std::optional<std::string> resourcePath =
            WriteResourceToScratchFile("JPEG", "PREVIEWPIC");
        if (resourcePath) {
            header.fixedPreviewImage =
                DecodePicture(*resourcePath, static_cast<std::uint16_t>(PictureKind::Jpeg));
            DeleteFileIfPresent(*resourcePath);
        }
    }
}

} // namespace showsaver
