/*
 * Prints a package's header fields and checks its side blocks and document, for a bare package
 * file or a player carrying one. InspectPackage takes the given offset or searches for one, then
 * reads the header together with its raw layout. Stored fields are printed with their numbers
 * through Field; values the reader derives are printed unnumbered through Derived. It then walks
 * the four side blocks in their stored order, each one starting where the previous one ended.
 * InspectBlock bounds-checks, reads and inflates a single block, and decodes picture blocks with
 * the matching reader. The document that follows the blocks goes to InspectDocument only when
 * every block is sound.
 */
#include "core/base/memory_file.h"
#include "core/imaging/bmp_file.h"
#include "core/imaging/jpeg_file.h"
#include "core/imaging/png_file.h"
#include "core/package/package_header.h"
#include "core/package/pe_overlay.h"
#include "hosts/headless/headless_host.h"
#include "pack_commands.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <string_view>

namespace showsaver::pack {

// CR, LF, the quote and the backslash get named escapes, and any other byte below 0x20 becomes
// \xNN, so a tab (0x09) prints as \x09. Bytes of 0x80 and above pass through unchanged.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // The cast to unsigned char keeps bytes above 0x7F, which are negative where char is
            // signed, from being taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

namespace {

// An empty extension marks a kind the reader has no name for, and the number is printed anyway.
std::string KindName(std::uint16_t kind) {
    const std::string_view extension = PictureExtension(kind);
    return std::to_string(kind) +
           (extension.empty() ? " (unknown, no extension)" : " (" + std::string(extension) + ")");
}

// Always eight uppercase hex digits, so 255 prints as 0x000000FF.
std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Field right-aligns the stored field's number in three columns. Derived leaves those columns
// blank, so both kinds of line share one name column. The name is printed with a precision, so the
// string_view needs no terminator.
void Field(int number, std::string_view name, const std::string& value) {
    std::printf("%3d %-20.*s %s\n", number, static_cast<int>(name.size()), name.data(),
                value.c_str());
}
void Derived(std::string_view name, const std::string& value) {
    std::printf("    %-20.*s %s\n", static_cast<int>(name.size()), name.data(), value.c_str());
}

// The size is the block's stored, compressed size. pictureKind selects the decoder used after the
// block inflates.
struct BlockInfo {
    const char* name;
    std::uint32_t size;
    std::optional<std::uint16_t> pictureKind; // none for the music library
};

// What the player's reader of the picture kind makes of the bytes.
std::string DecodedSidePicture(std::uint16_t kind, const Bytes& contents) {
    MemoryFile file(contents);
    HDIB dib;
    // Kinds 0, 1 and 2 go to the bmp, jpeg and png readers. Any other kind is reported rather than
    // tried with some reader.
    switch (kind) {
    case 0:
        dib = ReadBmp(file);
        break;
    case 1:
        dib = ReadJpeg(file);
        break;
    case 2:
        dib = ReadPng(file);
        break;
    default:
        return "not decoded (unknown kind)";
    }
    if (!dib) {
        return "does not decode";
    }
    return "decodes to " + std::to_string(DibWidth(dib)) + " x " + std::to_string(DibHeight(dib)) +
           ", " + std::to_string(DibBitCount(dib)) + " bits";
}

// Checks one side block and prints a line about it; false when it is broken.
bool InspectBlock(platform::IReadableFile& file, std::uint64_t start, const BlockInfo& block,
                  const std::string& kind) {
    std::printf("  %-16s ", block.name);
    // A size of zero means the block takes no bytes. The caller's running start therefore stays
    // where it is for the next block.
    if (block.size == 0) {
        std::printf("absent\n");
        return true;
    }
    std::printf("at %llu, %u bytes%s: ", static_cast<unsigned long long>(start), block.size,
                kind.c_str());
    const std::uint64_t fileSize = file.Size();
    // Checking start first lets the size be compared against fileSize - start without that
    // subtraction wrapping, and without start + size overflowing.
    if (start > fileSize || block.size > fileSize - start) {
        std::printf("runs past the end of the file\n");
        return false;
    }
    Bytes bytes(block.size);
    if (file.ReadAt(start, bytes.data(), bytes.size()) != bytes.size()) {
        std::printf("can't be read\n");
        return false;
    }
    // Inflating is tried first. The magic is examined only after inflating fails, to tell a wrong
    // header apart from a damaged stream.
    const std::optional<Bytes> contents = InflateSideBlock(bytes);
    if (contents) {
        std::printf("magic ok, inflates to %zu bytes", contents->size());
        if (block.pictureKind) {
            std::printf(", %s", DecodedSidePicture(*block.pictureKind, *contents).c_str());
        }
        std::printf("\n");
        return true;
    }
    bool magicOk = bytes.size() >= kSideBlockMagic.size();
    for (std::size_t i = 0; magicOk && i < kSideBlockMagic.size(); ++i) {
        // Each file byte is uppercased before the comparison, so a magic written in lower case
        // also passes.
        magicOk = std::toupper(bytes[i]) == kSideBlockMagic[i];
    }
    std::printf("%s\n", magicOk ? "magic ok, but the stream does not inflate"
                                : "bad magic (or a block too short for one)");
    return false;
}

} // namespace

int InspectPackage(const std::string& path, std::optional<std::uint64_t> givenOffset) {
    // The headless host gives the reader real files and an empty preferences store, so nothing
    // is read from or written to the user's settings or scratch folder.
    headless::HeadlessHost host;
    // The host is pointed at the inspected file before anything is read through it.
    host.modulePath = path;

    const std::unique_ptr<platform::IReadableFile> file = host.files.OpenRead(path);
    if (!file) {
        std::cerr << "error: " << DescribePackageHeaderStatus(PackageHeaderStatus::CannotOpen)
                  << ": " << path << "\n";
        return 1;
    }
    PackageOffsetError offsetError = PackageOffsetError::None;
    // An explicit --offset skips the search. offsetError then stays None, and it is read only when
    // a search fails.
    const std::optional<std::uint64_t> found =
        givenOffset ? givenOffset : FindPackageOffset(*file, &offsetError);
    if (!found) {
        std::cerr << "error: " << DescribePackageOffsetError(offsetError)
                  << " (give the package's place with --offset)\n";
        return 1;
    }
    const std::uint64_t offset = *found;
    // The offset is stored on the host before the document is loaded through that host.
    host.packageOffset = offset;
    PackageHeader header;
    PackageHeaderLayout layout;
    const PackageHeaderStatus status = ReadPackageHeaderFrom(
        *file, offset, header, PackageHeaderOptions{.localize = false, .layout = &layout});
    if (status != PackageHeaderStatus::Ok) {
        std::cerr << "error: " << DescribePackageHeaderStatus(status) << "\n";
        return 1;
    }

    std::printf("package %s at offset %llu (file %llu bytes)\n", path.c_str(),
                static_cast<unsigned long long>(offset),
                static_cast<unsigned long long>(file->Size()));
    std::printf("header: %u compressed bytes, %u inflated (declared %u), headerBlockSize %u\n",
                layout.compressedLength, layout.inflatedSize, layout.declaredSize,
                header.headerBlockSize);
    Field(1, "reserved", Hex32(layout.reserved));
    Field(2, "saverName", Quoted(header.saverName));
    Field(3, "optional marker", Hex32(layout.marker[0]) + " " + Hex32(layout.marker[1]));
    Field(4, "optional block", layout.hasOptionalBlock ? "present (skipped)" : "absent");
    Field(5, "companyName", Quoted(header.companyName));
    Field(6, "ownerNotice", Quoted(header.ownerNotice));
    Field(7, "webLink", Quoted(header.webLink));
    Derived("rssDefaultFeeds",
            header.rssDefaultFeeds ? Quoted(*header.rssDefaultFeeds) : std::string("(absent)"));
    Derived("rssFeedsEditable", std::to_string(header.rssFeedsEditable));
    Field(8, "descriptionText", Quoted(header.descriptionText));
    Field(9, "musicLibrarySize", std::to_string(header.musicLibrarySize));
    Field(10, "dialogPictureSize", std::to_string(header.dialogPictureSize));
    Field(11, "dialogPictureKind", KindName(header.dialogPictureKind));
    Field(12, "splashPictureSize", std::to_string(header.splashPictureSize));
    Field(13, "splashPictureKind", KindName(header.splashPictureKind));
    Field(14, "noSplash", std::to_string(header.noSplash));
    Field(15, "splashSeconds", std::to_string(header.splashSeconds));
    Field(16, "previewPictureSize", std::to_string(header.previewPictureSize));
    Field(17, "previewPictureKind", KindName(header.previewPictureKind));
    Field(18, "useFixedPreview", std::to_string(header.useFixedPreview));

    std::printf("side blocks:\n");
    // InspectBlock comes first in the && so that every block is still checked and printed after a
    // broken one.
    bool sound = true;
    // Side blocks start right after the header block. With offset 1000, headerBlockSize 200, no
    // library and a 300-byte dialog picture, the dialog picture starts at 1200 and the splash
    // picture at 1500.
    std::uint64_t start = offset + header.headerBlockSize;
    const std::array<std::pair<BlockInfo, std::string>, 4> blocks = {{
        {{"music library", header.musicLibrarySize, std::nullopt}, ""},
        {{"dialog picture", header.dialogPictureSize, header.dialogPictureKind},
         ", kind " + KindName(header.dialogPictureKind)},
        {{"splash picture", header.splashPictureSize, header.splashPictureKind},
         ", kind " + KindName(header.splashPictureKind)},
        {{"preview picture", header.previewPictureSize, header.previewPictureKind},
         ", kind " + KindName(header.previewPictureKind)},
    }};
    for (const auto& [block, kind] : blocks) {
        sound = InspectBlock(*file, start, block, kind) && sound;
        // Start advances by the stored size even for a broken block, so later blocks are still
        // looked for where the layout places them.
        start += block.size;
    }

    const std::uint64_t documentOffset = start;
    // A document offset past the end is fatal whether or not the blocks looked sound.
    if (documentOffset > file->Size()) {
        std::printf("document: offset %llu, past the end of the file\n",
                    static_cast<unsigned long long>(documentOffset));
        std::cerr << "error: the side blocks run past the end of the file\n";
        return 1;
    }
    std::printf("document: offset %llu, %llu bytes\n",
                static_cast<unsigned long long>(documentOffset),
                static_cast<unsigned long long>(file->Size() - documentOffset));
    // The document line is printed first, but a broken block stops the run before the document is
    // loaded.
    if (!sound) {
        std::cerr << "error: a side block is broken\n";
        return 1;
    }
    return InspectDocument(*file, documentOffset, host) ? 0 : 1;
}

} // namespace showsaver::pack
