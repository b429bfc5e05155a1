#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <vector>

namespace showsaver::testing {

// One section of a tiny executable: where its raw data lies in the file.
struct TinySection {
    std::uint32_t rawPointer = 0;
    std::uint32_t rawSize = 0;
};

// The headers of a tiny 32-bit Windows executable, with the fields the package search reads
// set from here and the rest left zero.
struct TinyPe {
    std::uint32_t peHeaderOffset = 0x80; // e_lfanew
    std::uint16_t optionalHeaderSize = 0xE0;
    std::vector<TinySection> sections;
    // The section count written into the COFF header; sections.size() when left at -1.
    std::int32_t sectionCountOverride = -1;
};

// The executable's bytes: DOS header, "PE\0\0", COFF header, an optional header of zeros but for
// its magic, the section table, then zeros up to the end of the last section's raw data (each
// section's raw bytes are filled with 0xCC so they never look like padding).
[[nodiscard]] Bytes WriteTinyPe(const TinyPe& pe);

// A tiny executable with two sections, .text at 0x200 and .data at 0x400, 0x200 bytes each: its
// sections end at 0x600.
[[nodiscard]] TinyPe TwoSectionPe();

} // namespace showsaver::testing
