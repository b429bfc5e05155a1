#pragma once

#include "core/base/bytes.h"
#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace showsaver {

// Why a file's package start could not be found. Every reason but CannotRead is a malformed
// Windows executable: the file starts with "MZ" but its headers do not hold together.
enum class PackageOffsetError {
    None,
    TruncatedDosHeader,     // "MZ" but fewer than the 64 bytes of the DOS header
    PeHeaderOutOfRange,     // e_lfanew points past the bytes holding the headers
    NoPeSignature,          // no "PE\0\0" where e_lfanew points
    TruncatedCoffHeader,    // the 20-byte COFF file header runs past the headers' bytes
    SectionTableOutOfRange, // optional header or section table run past the headers' bytes
    NoSections,             // the section table is empty, so there is no end of the sections
    SectionPastFile,        // a section's raw data ends beyond the end of the file
    PaddingPastBytesGiven,  // the zeros after the sections run past the bytes given
    CannotRead,             // the file could not be read
};

// One line saying what went wrong, for tools.
[[nodiscard]] std::string_view DescribePackageOffsetError(PackageOffsetError error);

// How many bytes from the start of a file hold everything FindPackageOffset looks at in the
// headers. Executables whose PE header or section table lie beyond this are refused.
inline constexpr std::uint64_t kPackageSearchWindow = 64 * 1024;

// Where the package starts in a file: a bare package, or a Windows executable with the package
// appended behind its sections (the PE overlay).
//
// fileStart holds the file's first bytes: the whole file, or at least its first
// min(fileSize, kPackageSearchWindow) bytes. fileSize is the size of the whole file.
//
// - A file that does not start with "MZ" is a bare package: the answer is 0. (A package whose
//   compressed header length happens to start with the bytes "MZ" needs an explicit offset.)
// - An executable's package starts at the overlay: the end of the last section's raw data, the
//   largest PointerToRawData + SizeOfRawData over the sections (never before the end of the
//   section table). Sections without raw data are skipped.
// - Zero words that follow the overlay start are skipped: a player is padded with zeros up to
//   its fixed package offset, and a package never starts with a zero word (its first word is
//   the length of the compressed header). The padding is counted in whole 4-byte words from the
//   overlay start, so a package placed a part of a word behind it needs an explicit offset.
//   When nothing but zeros follows, the answer is the overlay start itself.
//
// Nothing when the executable's headers are malformed; the reason then goes to *error when
// error is given. Every byte is bounds-checked against fileStart before it is read.
[[nodiscard]] std::optional<std::uint64_t>
FindPackageOffset(ByteView fileStart, std::uint64_t fileSize, PackageOffsetError* error = nullptr);

// The same over a file: reads the headers' window and, word by word, the padding behind the
// sections.
[[nodiscard]] std::optional<std::uint64_t> FindPackageOffset(platform::IReadableFile& file,
                                                             PackageOffsetError* error = nullptr);

} // namespace showsaver
