#include "core/imaging/cdib.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/jpeg_file.h"
#include "core/imaging/png_file.h"
#include "core/media/file_kind.h"
#include "platform/services.h"

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CDIB, CObject, 0);

void CDIB::Clear() {
    m_hDib.Reset();
    m_palette.clear();
}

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

bool CDIB::Resample(std::int32_t, std::int32_t) {
    return false; // the backgrounds module's smooth resample plugs in here
}

bool CDIB::ToRgba32() {
    return false; // the sprite-preparation routines plug in here
}

bool CDIB::Flatten(ColorRef) {
    return false; // the sprite-preparation routines plug in here
}

bool CDIB::LoadFile(const std::string& path, std::string_view typeName) {
    m_hDib.Reset();
    platform::IFileSystem* files = platform::Host().files;
    if (path.empty() || files == nullptr || files->Kind(path) != platform::PathKind::File) {
        SetDib({});
        return false;
    }
    HDIB dib;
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
    SetDib(block ? HDIB(std::move(*block)) : HDIB());
}

} // namespace showsaver
