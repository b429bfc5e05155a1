/*
 * Keeps one packed picture and the palette built from it in step: every path that changes the
 * picture (Copy, the conversions through Replace, LoadFile and Serialize) ends in SetDib, which
 * rebuilds the palette from the new picture's colour table. Conversions build a fresh picture and
 * swap it in only when it is not null, so a refused conversion leaves the object as it was.
 */
#include "core/imaging/cdib.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/jpeg_file.h"
#include "core/imaging/png_file.h"
#include "core/imaging/resample.h"
#include "core/imaging/sprite_prepare.h"
#include "core/media/file_kind.h"
#include "platform/services.h"

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CDIB, CObject, 0);

void CDIB::Clear() {
    m_hDib.Reset();
    m_palette.clear();
}

// DibCopy gives null for an empty source or a failed allocation, which leaves this object empty;
// the reserved members are copied either way.
void CDIB::Copy(const CDIB& other) {
    Clear();
    SetDib(DibCopy(other.m_hDib));
    m_reserved1 = other.m_reserved1;
    m_reserved2 = other.m_reserved2;
}

void CDIB::SetDib(HDIB dib) {
    m_hDib = std::move(dib);
    // A palette left from an earlier picture would describe colours this one doesn't have, so
    // it goes with the picture it was made for.
    m_palette = DibNumColorsOf(m_hDib) != 0 ? DibCreatePalette(m_hDib) : Palette{};
}

bool CDIB::Resample(std::int32_t width, std::int32_t height) {
    const int depth = GetBitCount();
    // Other depths give false before the resampler runs, so the picture is kept.
    if (depth != 24 && depth != 32) {
        return false;
    }
    return Replace(ResampleDib(m_hDib, width, height));
}

bool CDIB::ToRgba32() {
    return Replace(DibToRgba32(m_hDib));
}

bool CDIB::Flatten(ColorRef background) {
    // 1- and 4-bit pictures are refused here; other depths are left to DibFlatten to accept or
    // refuse.
    if (GetBitCount() <= 7) {
        return false;
    }
    return Replace(DibFlatten(m_hDib, background));
}

bool CDIB::Replace(HDIB dib) {
    if (!dib) {
        return false;
    }
    SetDib(std::move(dib));
    return true;
}

bool CDIB::LoadFile(const std::string& path, std::string_view typeName) {
    // The old picture goes before anything is checked, so every failure below leaves the object
    // empty.
    m_hDib.Reset();
    platform::IFileSystem* files = platform::Host().files;
    if (path.empty() || files == nullptr || files->Kind(path) != platform::PathKind::File) {
        SetDib({});
        return false;
    }
    HDIB dib;
    // An empty typeName falls back to the path's own name; kinds other than BMP, JPEG and PNG
    // leave dib null.
    switch (GetFileKind(typeName.empty() ? std::string_view(path) : typeName)) {
    case kFileKindBmp:
        dib = ReadBmpFile(path);
        break;
    case kFileKindJpeg:
        dib = ReadJpegFile(path);
        break;
    case kFileKindPng:
        dib = ReadPngFile(path);
        break;
    default:
        break;
    }
    SetDib(std::move(dib));
    return !IsEmpty();
}

void CDIB::Serialize(ArchiveReader& archive) {
    const std::uint32_t present = archive.ReadDword();
    if (present == 0) {
        Clear();
        return;
    }
    const std::uint32_t size = archive.ReadDword();
    auto block = archive.ReadRawBlock(size);
    // A block that could not be read gives null, which empties the object.
    SetDib(block ? HDIB(std::move(*block)) : HDIB());
}

} // namespace showsaver
