/*
 * Builds minimal PE-format byte images. Each holds an MZ header whose offset at 0x3C points to a
 * PE signature, a COFF header, an optional-header area of the chosen size, a section table, and
 * section bodies filled with 0xCC. Every other byte stays zero.
 */
#include "support/tiny_pe.h"

#include <algorithm>

namespace showsaver::testing {

namespace {

void PutLE16(Bytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLE32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

Bytes WriteTinyPe(const TinyPe& pe) {
    // The COFF header follows the 4-byte signature and is 20 bytes long; the section table comes
    // after the optional header that follows it.
    const std::size_t coff = std::size_t{pe.peHeaderOffset} + 4;
    const std::size_t sectionTable = coff + 20 + pe.optionalHeaderSize;
    // The image reaches at least the end of the 40-byte section headers, and further to the end of
    // any section's raw data.
    std::size_t end = sectionTable + 40 * pe.sections.size();
    for (const TinySection& section : pe.sections) {
        if (section.rawSize != 0) {
            end = std::max<std::size_t>(end, std::size_t{section.rawPointer} + section.rawSize);
        }
    }
    Bytes out(end, 0);
    for (const TinySection& section : pe.sections) {
        if (section.rawSize != 0) {
            // A section with rawSize 0 gets no bytes, whatever its rawPointer says.
            std::fill_n(out.begin() + section.rawPointer, section.rawSize, 0xCC);
        }
    }
    out[0] = 'M';
    out[1] = 'Z';
    PutLE32(out, 0x3C, pe.peHeaderOffset);
    out[pe.peHeaderOffset] = 'P';
    out[pe.peHeaderOffset + 1] = 'E';
    PutLE16(out, coff, 0x014C); // i386
    // A non-negative override writes a section count that can differ from the number of section
    // headers actually laid out.
    const auto count = pe.sectionCountOverride >= 0
                           ? static_cast<std::uint16_t>(pe.sectionCountOverride)
                           : static_cast<std::uint16_t>(pe.sections.size());
    PutLE16(out, coff + 2, count);
    PutLE16(out, coff + 16, pe.optionalHeaderSize);
    PutLE16(out, coff + 18, 0x0102); // executable, 32-bit
    // The PE32 magic is written only when the optional header has room for its first two bytes.
    if (pe.optionalHeaderSize >= 2) {
        PutLE16(out, coff + 20, 0x010B); // PE32
    }
    for (std::size_t i = 0; i < pe.sections.size(); ++i) {
        const std::size_t header = sectionTable + 40 * i;
        out[header] = '.';
        // Sections are named .a, .b, .c and so on by index.
        out[header + 1] = static_cast<std::uint8_t>('a' + i);
        PutLE32(out, header + 16, pe.sections[i].rawSize);
        PutLE32(out, header + 20, pe.sections[i].rawPointer);
    }
    return out;
}

TinyPe TwoSectionPe() {
    TinyPe pe;
    pe.sections = {{0x200, 0x200}, {0x400, 0x200}};
    return pe;
}

} // namespace showsaver::testing
