/*
 * Builds a package: a zlib-compressed header block, then one block per side file (magic,
 * uncompressed size, zlib stream), then the document bytes. BuildPackage compresses each non-empty
 * side file with EncodeSideBlock and passes the blocks to AssemblePackage. AssemblePackage needs
 * the encoded block sizes before it can encode the header, so the header is built last but placed
 * first. File helpers read and write whole files, and WritePlayerWithPackage appends a package to
 * a player at a fixed offset.
 */
#include "authoring/package_writer.h"

#include <cassert>
#include <fstream>
#include <iterator>
#include <new>
#include <zlib.h>

namespace showsaver::authoring {

namespace {

// Written twice in place of an optional block to mark it absent.
constexpr std::uint32_t kNoOptionalBlock = 0xFFFFFFFFu;

// Callers keep every item far below 4 GiB (the player refuses far less); see the header.
std::uint32_t SizeAsU32(std::size_t size) {
    assert(size <= 0xFFFFFFFFu);
    return static_cast<std::uint32_t>(size);
}

// A string field: the byte count including the terminating zero, the bytes, the zero.
void AppendString(Bytes& out, std::string_view text) {
    AppendLE32(out, SizeAsU32(text.size() + 1));
    AppendBytes(out, AsBytes(text));
    out.push_back(0);
}

// Uses the best compression level, then shrinks the buffer from the bound down to the length
// compress2 reports.
Bytes Deflate(ByteView contents) {
    uLongf length = ::compressBound(static_cast<uLong>(contents.size()));
    Bytes out(length);
    // With a buffer of compressBound bytes the only way compress2 can fail is running out of
    // memory, which is reported the way any other allocation failure is.
    if (::compress2(out.data(), &length, contents.data(), static_cast<uLong>(contents.size()),
                    Z_BEST_COMPRESSION) != Z_OK) {
        throw std::bad_alloc();
    }
    out.resize(length);
    return out;
}

} // namespace

// The field order here is the package header layout. Each side-block size sits just before the
// picture kind and flags that belong to that block.
Bytes EncodeHeaderFields(const PackageContents& source,
                         const std::array<std::uint32_t, kSideBlockCount>& sizes) {
    Bytes out;
    AppendLE32(out, source.reserved);
    AppendString(out, source.saverName);
    if (source.optionalBlock) {
        const OptionalHeaderBlock& block = *source.optionalBlock;
        AppendLE32(out, block.marker[0]);
        AppendLE32(out, block.marker[1]);
        AppendLE16(out, block.first);
        AppendLE16(out, block.second);
        for (const std::string& text : block.texts) {
            AppendString(out, text);
        }
    } else {
        AppendLE32(out, kNoOptionalBlock);
        AppendLE32(out, kNoOptionalBlock);
    }
    AppendString(out, source.companyName);
    AppendString(out, source.ownerNotice);
    AppendString(out, source.webLink);
    AppendString(out, source.descriptionText);
    AppendLE32(out, sizes[static_cast<std::size_t>(SideBlock::MusicLibrary)]);
    AppendLE32(out, sizes[static_cast<std::size_t>(SideBlock::DialogPicture)]);
    AppendLE16(out, source.dialogPictureKind);
    AppendLE32(out, sizes[static_cast<std::size_t>(SideBlock::SplashPicture)]);
    AppendLE16(out, source.splashPictureKind);
    AppendLE16(out, source.noSplash);
    AppendLE16(out, source.splashSeconds);
    AppendLE32(out, sizes[static_cast<std::size_t>(SideBlock::PreviewPicture)]);
    AppendLE16(out, source.previewPictureKind);
    AppendLE16(out, source.useFixedPreview);
    return out;
}

Bytes EncodeHeaderBlock(ByteView fields) {
    const Bytes stream = Deflate(fields);
    Bytes out;
    // L counts the stream plus the four-byte uncompressed size that follows it; a 100-byte stream
    // gives L = 104.
    AppendLE32(out, SizeAsU32(stream.size() + 4));
    AppendLE32(out, SizeAsU32(fields.size()));
    AppendBytes(out, stream);
    return out;
}

Bytes EncodeSideBlock(ByteView contents, std::string_view magic) {
    Bytes out;
    AppendBytes(out, AsBytes(magic));
    AppendLE32(out, SizeAsU32(contents.size()));
    AppendBytes(out, Deflate(contents));
    return out;
}

Bytes AssemblePackage(const PackageContents& source,
                      const std::array<Bytes, kSideBlockCount>& encodedBlocks) {
    // The sizes must be known before the header is encoded, because the header stores them.
    std::array<std::uint32_t, kSideBlockCount> sizes{};
    for (std::size_t i = 0; i < kSideBlockCount; ++i) {
        sizes[i] = SizeAsU32(encodedBlocks[i].size());
    }
    Bytes out = EncodeHeaderBlock(EncodeHeaderFields(source, sizes));
    for (const Bytes& block : encodedBlocks) {
        AppendBytes(out, block);
    }
    AppendBytes(out, source.document);
    return out;
}

Bytes BuildPackage(const PackageContents& source) {
    std::array<Bytes, kSideBlockCount> blocks;
    for (std::size_t i = 0; i < kSideBlockCount; ++i) {
        // An empty side file gets no block, so the header records size 0 and the reader skips it.
        if (!source.sideFiles[i].empty()) {
            blocks[i] = EncodeSideBlock(source.sideFiles[i]);
        }
    }
    return AssemblePackage(source, blocks);
}

bool WriteBytesToFile(const std::string& path, ByteView bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state after close reflects any failure to open, write or flush.
    return static_cast<bool>(out);
}

std::optional<Bytes> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Only bad() counts as failure, so hitting the end of the file while copying is not mistaken
    // for an error.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WritePlayerWithPackage(ByteView player, std::uint64_t packageOffset, ByteView package,
                            const std::string& outPath) {
    // When the player is exactly packageOffset bytes long, no padding is added.
    if (player.size() > packageOffset) {
        return false;
    }
    Bytes out(player.begin(), player.end());
    out.resize(static_cast<std::size_t>(packageOffset), 0);
    AppendBytes(out, package);
    return WriteBytesToFile(outPath, out);
}

} // namespace showsaver::authoring
