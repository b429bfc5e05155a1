#include "core/package/pe_overlay.h"

#include <algorithm>
#include <array>

namespace showsaver {

namespace {

// The layout of a Windows executable's headers, as far as the overlay needs it.
constexpr std::uint64_t kDosHeaderSize = 64;
constexpr std::uint64_t kNewHeaderOffsetField = 0x3C; // e_lfanew
constexpr std::uint64_t kPeSignatureSize = 4;         // "PE\0\0"
constexpr std::uint64_t kCoffHeaderSize = 20;
constexpr std::uint64_t kSectionCountField = 2;        // NumberOfSections, in the COFF header
constexpr std::uint64_t kOptionalHeaderSizeField = 16; // SizeOfOptionalHeader
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kSectionRawSizeField = 16;    // SizeOfRawData
constexpr std::uint64_t kSectionRawPointerField = 20; // PointerToRawData
constexpr std::uint64_t kWordSize = 4;

// The headers' bytes with the bounds checks the parser needs: every read says whether the
// whole field lies inside.
class HeaderBytes {
public:
    explicit HeaderBytes(ByteView bytes) : m_bytes(bytes) {}
    [[nodiscard]] bool Holds(std::uint64_t offset, std::uint64_t count) const {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    [[nodiscard]] std::uint16_t LE16(std::uint64_t offset) const {
        return LoadLE16(m_bytes.data() + offset);
    }
    [[nodiscard]] std::uint32_t LE32(std::uint64_t offset) const {
        return LoadLE32(m_bytes.data() + offset);
    }

private:
    ByteView m_bytes;
};

std::optional<std::uint64_t> Fail(PackageOffsetError reason, PackageOffsetError* error) {
    if (error != nullptr) {
        *error = reason;
    }
    return std::nullopt;
}

// The overlay start of an executable, 0 for a file that is not one. headerView holds the file's
// first bytes (never more than the file).
std::optional<std::uint64_t> FindOverlayStart(ByteView headerView, std::uint64_t fileSize,
                                              PackageOffsetError* error) {
    const HeaderBytes headers(headerView);
    if (!headers.Holds(0, 2) || headers.LE16(0) != 0x5A4D) { // "MZ"
        return 0;
    }
    if (!headers.Holds(0, kDosHeaderSize)) {
        return Fail(PackageOffsetError::TruncatedDosHeader, error);
    }
    const std::uint64_t peHeader = headers.LE32(kNewHeaderOffsetField);
    if (!headers.Holds(peHeader, kPeSignatureSize)) {
        return Fail(PackageOffsetError::PeHeaderOutOfRange, error);
    }
    if (headers.LE32(peHeader) != 0x00004550) { // "PE\0\0"
        return Fail(PackageOffsetError::NoPeSignature, error);
    }
    const std::uint64_t coffHeader = peHeader + kPeSignatureSize;
    if (!headers.Holds(coffHeader, kCoffHeaderSize)) {
        return Fail(PackageOffsetError::TruncatedCoffHeader, error);
    }
    const std::uint64_t sectionCount = headers.LE16(coffHeader + kSectionCountField);
    const std::uint64_t optionalHeaderSize = headers.LE16(coffHeader + kOptionalHeaderSizeField);
    const std::uint64_t sectionTable = coffHeader + kCoffHeaderSize + optionalHeaderSize;
    // At most 65535 sections of 40 bytes after at most 64 KiB of optional header: no overflow.
    const std::uint64_t sectionTableSize = sectionCount * kSectionHeaderSize;
    if (!headers.Holds(sectionTable, sectionTableSize)) {
        return Fail(PackageOffsetError::SectionTableOutOfRange, error);
    }
    if (sectionCount == 0) {
        return Fail(PackageOffsetError::NoSections, error);
    }
    std::uint64_t overlay = sectionTable + sectionTableSize;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t section = sectionTable + i * kSectionHeaderSize;
        const std::uint64_t rawSize = headers.LE32(section + kSectionRawSizeField);
        const std::uint64_t rawPointer = headers.LE32(section + kSectionRawPointerField);
        // Uninitialised data has no bytes in the file, whatever its pointer says.
        if (rawSize == 0) {
            continue;
        }
        // Both are 32-bit, so the sum can't overflow in 64 bits.
        const std::uint64_t rawEnd = rawPointer + rawSize;
        if (rawEnd > fileSize) {
            return Fail(PackageOffsetError::SectionPastFile, error);
        }
        overlay = std::max(overlay, rawEnd);
    }
    return overlay;
}

} // namespace

std::string_view DescribePackageOffsetError(PackageOffsetError error) {
    switch (error) {
    case PackageOffsetError::None:
        return "no error";
    case PackageOffsetError::TruncatedDosHeader:
        return "the file starts with \"MZ\" but is too short for a DOS header";
    case PackageOffsetError::PeHeaderOutOfRange:
        return "the DOS header's e_lfanew points past the executable's headers";
    case PackageOffsetError::NoPeSignature:
        return "the executable has no \"PE\" signature where e_lfanew points";
    case PackageOffsetError::TruncatedCoffHeader:
        return "the executable's COFF header is cut off";
    case PackageOffsetError::SectionTableOutOfRange:
        return "the executable's section table runs past its headers";
    case PackageOffsetError::NoSections:
        return "the executable has no sections, so no package can follow them";
    case PackageOffsetError::SectionPastFile:
        return "a section of the executable ends past the end of the file";
    case PackageOffsetError::PaddingPastBytesGiven:
        return "the zeros after the executable's sections run past the bytes searched";
    case PackageOffsetError::CannotRead:
        return "the file can't be read";
    }
    return "unknown error";
}

std::optional<std::uint64_t> FindPackageOffset(ByteView fileStart, std::uint64_t fileSize,
                                               PackageOffsetError* error) {
    const ByteView known = fileStart.first(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileStart.size(), fileSize)));
    // The headers are looked for in the same window as when reading a file, so both forms agree.
    const ByteView headers = known.first(
        static_cast<std::size_t>(std::min<std::uint64_t>(known.size(), kPackageSearchWindow)));
    const std::optional<std::uint64_t> overlay = FindOverlayStart(headers, fileSize, error);
    if (!overlay || *overlay == 0) {
        return overlay;
    }
    for (std::uint64_t position = *overlay; kWordSize <= fileSize - position;
         position += kWordSize) {
        if (kWordSize > known.size() || position > known.size() - kWordSize) {
            return Fail(PackageOffsetError::PaddingPastBytesGiven, error);
        }
        if (LoadLE32(known.data() + position) != 0) {
            return position;
        }
    }
    return overlay;
}

std::optional<std::uint64_t> FindPackageOffset(platform::IReadableFile& file,
                                               PackageOffsetError* error) {
    const std::uint64_t fileSize = file.Size();
    Bytes headers(static_cast<std::size_t>(std::min(fileSize, kPackageSearchWindow)));
    if (file.ReadAt(0, headers.data(), headers.size()) != headers.size()) {
        return Fail(PackageOffsetError::CannotRead, error);
    }
    const std::optional<std::uint64_t> overlay = FindOverlayStart(headers, fileSize, error);
    if (!overlay || *overlay == 0) {
        return overlay;
    }
    // The padding is read a block at a time; a block is a whole number of words.
    std::array<std::uint8_t, 4096> block{};
    std::uint64_t position = *overlay;
    while (kWordSize <= fileSize - position) {
        const std::uint64_t words =
            std::min<std::uint64_t>((fileSize - position) / kWordSize, block.size() / kWordSize);
        const auto count = static_cast<std::size_t>(words * kWordSize);
        if (file.ReadAt(position, block.data(), count) != count) {
            return Fail(PackageOffsetError::CannotRead, error);
        }
        for (std::size_t at = 0; at < count; at += kWordSize) {
            if (LoadLE32(block.data() + at) != 0) {
                return position + at;
            }
        }
        position += count;
    }
    return overlay;
}

} // namespace showsaver
