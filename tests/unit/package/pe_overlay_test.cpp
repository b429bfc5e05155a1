#include "core/base/memory_file.h"
#include "core/package/pe_overlay.h"
#include "support/tiny_pe.h"

#include <functional>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::TinyPe;
using testing::TwoSectionPe;
using testing::WriteTinyPe;

// The start of a package whose compressed header is 256 bytes long: its first byte is zero, so
// only a search in whole words finds where it begins.
const Bytes kPackageStart = {0x00, 0x01, 0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x78, 0x9C};

Bytes Joined(Bytes first, std::size_t zeros, const Bytes& second) {
    first.resize(first.size() + zeros, 0);
    AppendBytes(first, second);
    return first;
}

void PatchLE32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Where TwoSectionPe's pieces lie: "PE\0\0" at 0x80, the COFF header at 0x84, the section table
// at 0x84 + 20 + 0xE0 = 0x178.
constexpr std::size_t kCoff = 0x84;
constexpr std::size_t kSectionTable = 0x178;

struct OffsetCase {
    const char* name;
    std::function<Bytes()> file;
    std::optional<std::uint64_t> offset;
    PackageOffsetError error;
};

const OffsetCase kOffsetCases[] = {
    // A package file on its own starts at its first byte.
    {"bare package", [] { return Joined(kPackageStart, 0, {}); }, 0, PackageOffsetError::None},
    // Nothing to search: the header reader reports the missing package.
    {"empty file", [] { return Bytes{}; }, 0, PackageOffsetError::None},
    // One byte can't be the "MZ" magic.
    {"one byte", [] { return Bytes{'M'}; }, 0, PackageOffsetError::None},
    // The package follows the sections directly: .data ends at 0x400 + 0x200.
    {"package right behind the sections",
     [] { return Joined(WriteTinyPe(TwoSectionPe()), 0, kPackageStart); }, 0x600,
     PackageOffsetError::None},
    // The furthest section wins, not the last in the table, and a section without raw data
    // (uninitialised data) is skipped whatever its pointer says.
    {"sections out of file order",
     [] {
         TinyPe pe;
         pe.sections = {{0x400, 0x200}, {0x200, 0x200}, {0x9000, 0}};
         return Joined(WriteTinyPe(pe), 0, kPackageStart);
     },
     0x600, PackageOffsetError::None},
    // A player padded with zeros up to its package offset: 0x600 + 0x200 zeros.
    {"zero padding before the package",
     [] { return Joined(WriteTinyPe(TwoSectionPe()), 0x200, kPackageStart); }, 0x800,
     PackageOffsetError::None},
    // A player without a package: the overlay start, which is the end of the file.
    {"nothing behind the sections", [] { return WriteTinyPe(TwoSectionPe()); }, 0x600,
     PackageOffsetError::None},
    // Only zeros behind the sections: the overlay start again.
    {"only zeros behind the sections", [] { return Joined(WriteTinyPe(TwoSectionPe()), 64, {}); },
     0x600, PackageOffsetError::None},
    // Less than a word behind the zeros is no package start.
    {"a part of a word behind the zeros",
     [] {
         return Joined(WriteTinyPe(TwoSectionPe()), 8, {0x55, 0x66});
     },
     0x600, PackageOffsetError::None},
    // "MZ" and 61 more bytes: one short of the DOS header.
    {"DOS header cut off",
     [] {
         Bytes bytes(63, 0);
         bytes[0] = 'M';
         bytes[1] = 'Z';
         return bytes;
     },
     std::nullopt, PackageOffsetError::TruncatedDosHeader},
    // e_lfanew two bytes before the end: the signature does not fit.
    {"e_lfanew at the end of the file",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         PatchLE32(bytes, 0x3C, static_cast<std::uint32_t>(bytes.size() - 2));
         return bytes;
     },
     std::nullopt, PackageOffsetError::PeHeaderOutOfRange},
    // e_lfanew at the top of the 32-bit range must not wrap round.
    {"e_lfanew of 0xFFFFFFFF",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         PatchLE32(bytes, 0x3C, 0xFFFFFFFF);
         return bytes;
     },
     std::nullopt, PackageOffsetError::PeHeaderOutOfRange},
    // A PE header behind the first 64 KiB is beyond what the search reads.
    {"PE header beyond the search window",
     [] {
         TinyPe pe;
         pe.peHeaderOffset = 0x10000;
         pe.sections = {{0x10200, 0x200}};
         return WriteTinyPe(pe);
     },
     std::nullopt, PackageOffsetError::PeHeaderOutOfRange},
    // An old "NE" executable has no sections to end.
    {"no PE signature",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         bytes[0x81] = 'N';
         return bytes;
     },
     std::nullopt, PackageOffsetError::NoPeSignature},
    // The file ends ten bytes into the 20-byte COFF header.
    {"COFF header cut off",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         bytes.resize(kCoff + 10);
         return bytes;
     },
     std::nullopt, PackageOffsetError::TruncatedCoffHeader},
    // 65535 sections of 40 bytes can't fit in a 0x600-byte file.
    {"section count past the file",
     [] {
         TinyPe pe = TwoSectionPe();
         pe.sectionCountOverride = 0xFFFF;
         return WriteTinyPe(pe);
     },
     std::nullopt, PackageOffsetError::SectionTableOutOfRange},
    // An optional header of 65535 bytes puts the section table past the end.
    {"optional header size past the file",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         bytes[kCoff + 16] = 0xFF;
         bytes[kCoff + 17] = 0xFF;
         return bytes;
     },
     std::nullopt, PackageOffsetError::SectionTableOutOfRange},
    // Without sections there is no end of the last one.
    {"no sections", [] { return WriteTinyPe(TinyPe{}); }, std::nullopt,
     PackageOffsetError::NoSections},
    // .data claims 0x400 to 0x600 in a file of 0x500 bytes.
    {"section past the end of the file",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         bytes.resize(0x500);
         return bytes;
     },
     std::nullopt, PackageOffsetError::SectionPastFile},
    // Pointer and size both 0xFFFFFFFF: their sum must not wrap round to a small end.
    {"section end that wraps in 32 bits",
     [] {
         Bytes bytes = WriteTinyPe(TwoSectionPe());
         PatchLE32(bytes, kSectionTable + 40 + 16, 0xFFFFFFFF);
         PatchLE32(bytes, kSectionTable + 40 + 20, 0xFFFFFFFF);
         return bytes;
     },
     std::nullopt, PackageOffsetError::SectionPastFile},
};

TEST(FindPackageOffset, FindsThePackageBehindAnExecutablesSectionsAndRefusesMalformedHeaders) {
    for (const OffsetCase& c : kOffsetCases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.file();
        PackageOffsetError error = PackageOffsetError::None;
        EXPECT_EQ(FindPackageOffset(file, file.size(), &error), c.offset);
        EXPECT_EQ(error, c.error);

        MemoryFile reader(file);
        PackageOffsetError readerError = PackageOffsetError::None;
        EXPECT_EQ(FindPackageOffset(reader, &readerError), c.offset);
        EXPECT_EQ(readerError, c.error);
    }
}

TEST(FindPackageOffset, SaysWhenTheZerosAfterTheSectionsRunPastTheBytesGiven) {
    // 0x600 bytes of executable, 0x1000 zeros, the package at 0x1600.
    const Bytes file = Joined(WriteTinyPe(TwoSectionPe()), 0x1000, kPackageStart);
    PackageOffsetError error = PackageOffsetError::None;
    EXPECT_EQ(FindPackageOffset(ByteView(file).first(0x800), file.size(), &error), std::nullopt);
    EXPECT_EQ(error, PackageOffsetError::PaddingPastBytesGiven);
    // Bytes that reach the package's first word are enough.
    EXPECT_EQ(FindPackageOffset(ByteView(file).first(0x1604), file.size()), 0x1600u);
}

TEST(FindPackageOffset, ReadsThePaddingOfALargePlayerBlockByBlock) {
    // More zeros than one read block holds, ending a word before the package.
    const Bytes file = Joined(WriteTinyPe(TwoSectionPe()), 3 * 4096 + 4, kPackageStart);
    MemoryFile reader(file);
    EXPECT_EQ(FindPackageOffset(reader), 0x600u + 3 * 4096 + 4);
}

} // namespace
} // namespace showsaver
