#pragma once

#include "core/base/memory_file.h"
#include "core/imaging/dib.h"
#include "platform/services.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// Picture formats of the package's side blocks, by their number in the package header.
enum class PictureKind : std::uint16_t { Bmp = 0, Jpeg = 1, Png = 2 };

// Opens a picture file through the host and decodes it with read (a reader over an open
// file); null when there is no such file.
template <class Read>
[[nodiscard]] HDIB DecodePictureFile(const std::string& path, Read read) {
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr) {
        return {};
    }
    auto file = files->OpenRead(path);
    if (!file) {
        return {};
    }
    return read(*file);
}

// Decodes a resource of the module with read; null when the module has no such resource.
template <class Read>
[[nodiscard]] HDIB DecodePictureResource(const platform::IModule& module, std::string_view type,
                                         std::string_view name, Read read) {
    const auto bytes = module.FindResource(type, name);
    if (!bytes) {
        return {};
    }
    MemoryFile file(*bytes);
    return read(file);
}

// Decodes a picture file of the package by its kind (BMP, JPEG or PNG); null for another kind or
// a file that does not decode.
[[nodiscard]] HDIB ReadPictureByKind(const std::string& path, std::uint16_t kind);

} // namespace showsaver
