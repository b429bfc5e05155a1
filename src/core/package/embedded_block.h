#pragma once

#include "core/storage/archive.h"

namespace showsaver {

// A file embedded in the document (picture, sound, clip): a size word, then the bytes.
struct EmbeddedBlock {
    std::uint32_t size = 0;
    Bytes data;

    [[nodiscard]] bool IsPresent() const { return size != 0; }
    void Free() { *this = EmbeddedBlock{}; }
};

// Reads a size word and its raw bytes. A block that can't be held is skipped in the stream and
// counts as size 0, as does a block of size 0.
[[nodiscard]] inline EmbeddedBlock ReadEmbeddedBlock(ArchiveReader& archive) {
    const std::uint32_t size = archive.ReadDword();
    std::optional<Bytes> bytes = archive.ReadRawBlock(size);
    if (!bytes) {
        return {};
    }
    return {size, std::move(*bytes)};
}

} // namespace showsaver
