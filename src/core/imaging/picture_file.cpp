/*
 * Dispatches a package picture file to the BMP, JPEG or PNG reader by its kind number, returning
 * null for unknown kinds.
 */
#include "core/imaging/picture_file.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/jpeg_file.h"
#include "core/imaging/png_file.h"

namespace showsaver {

HDIB ReadPictureByKind(const std::string& path, std::uint16_t kind) {
    switch (static_cast<PictureKind>(kind)) {
    case PictureKind::Bmp:
        return ReadBmpFile(path);
    case PictureKind::Jpeg:
        return ReadJpegFile(path);
    case PictureKind::Png:
        return ReadPngFile(path);
    }
    // Reached for any number outside the three named kinds, since the cast accepts every 16-bit
    // value.
    return {};
}

} // namespace showsaver
