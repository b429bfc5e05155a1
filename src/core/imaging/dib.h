#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace showsaver {

// A packed device-independent bitmap: the 40-byte information header, the colour table and the
// pixel rows, bottom-up, each row padded to four bytes. The handle owns its block; moving it
// hands the picture on. A null handle (an empty block) means there is no picture.
class HDIB {
public:
    HDIB() = default;
    explicit HDIB(Bytes block) : m_block(std::move(block)) {}
    HDIB(HDIB&&) noexcept = default;
    HDIB& operator=(HDIB&&) noexcept = default;
    HDIB(const HDIB&) = delete;
    HDIB& operator=(const HDIB&) = delete;

    // A zero-filled block of size bytes; null when the memory can't be had.
    [[nodiscard]] static HDIB Allocate(std::size_t size);

    explicit operator bool() const { return !m_block.empty(); }
    [[nodiscard]] std::uint8_t* Data() { return m_block.data(); }
    [[nodiscard]] const std::uint8_t* Data() const { return m_block.data(); }
    [[nodiscard]] std::size_t Size() const { return m_block.size(); }
    [[nodiscard]] ByteView View() const { return {m_block.data(), m_block.size()}; }
    void Reset() { Bytes().swap(m_block); }
    // Hands the block over, leaving the handle null.
    [[nodiscard]] Bytes Release() { return std::exchange(m_block, Bytes()); }

private:
    Bytes m_block;
};

// Header sizes: the information header every producer writes, and the OS/2 core header that
// only BMP files carry. A header whose size field is not 40 is read as a core header.
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kCoreHeaderSize = 12;

// Compression field values.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
// Three 32-bit colour masks stand between the header and the rows instead of a colour table.
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr std::uint32_t kBitfieldMasksSize = 12;

// Pictures larger than this are refused wherever one is created: decoders meet sizes from
// files, and a hostile header must not make the player allocate gigabytes.
inline constexpr std::int32_t kMaxDibSide = 16384;
inline constexpr std::uint64_t kMaxDibPixelBytes = 256u * 1024u * 1024u;

// A colour as a single value: red in bits 0-7, green in 8-15, blue in 16-23.
using ColorRef = std::uint32_t;
[[nodiscard]] constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green,
                                              std::uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// One entry of a logical palette; the host turns the entries into its own palette object.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
// A palette value; empty stands for "no palette".
using Palette = std::vector<PaletteEntry>;

// Bytes per pixel row: ((width × bit count + 31) div 32) × 4.
[[nodiscard]] std::uint64_t DibStride(std::int64_t width, std::uint32_t bitCount);

// Everything needed to walk a picture's pixels, read from a block whose header, colour table
// (or masks) and stride × height row bytes all lie inside it.
struct DibFormat {
    bool coreHeader = false;
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorCount = 0;
    std::uint32_t colorEntrySize = 4;
    std::size_t bitsOffset = 0;
    std::size_t stride = 0;
};
// Null for a block too small for its header, table or rows, or with a negative size.
[[nodiscard]] std::optional<DibFormat> DibCheckFormat(ByteView block);

// Where drawing may go on a 32-bit uncompressed picture: the part of a rectangle (top-down picture
// coordinates) that lies on the picture, and the address of its pixels row by row.
struct Dib32Area {
    Rect area;
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int height = 0;
    // The first byte of the area's leftmost pixel in picture row y (area.top <= y < area.bottom);
    // the rows are stored bottom-up.
    [[nodiscard]] std::uint8_t* Row(int y) const {
        return bits + static_cast<std::size_t>(height - 1 - y) * stride +
               static_cast<std::size_t>(area.left) * 4;
    }
};
// Null when the picture is not a 32-bit uncompressed picture; the area may be empty.
[[nodiscard]] std::optional<Dib32Area> ClipToDib32(HDIB& surface, const Rect& rect);

// The documented accessors. Each returns 0 (or null) for a block too small for what it reads:
// the header for the sizes and bit count, the colour table for the colour count and table
// size, and every row for the pixel pointer.
[[nodiscard]] std::int32_t DibWidth(ByteView block);
[[nodiscard]] std::int32_t DibHeight(ByteView block);
[[nodiscard]] std::uint16_t DibBitCount(ByteView block);
[[nodiscard]] std::uint32_t DibNumColors(ByteView block);
[[nodiscard]] std::uint32_t DibColorTableSize(ByteView block);
[[nodiscard]] const std::uint8_t* DibBits(const HDIB& dib);
[[nodiscard]] std::uint8_t* DibBits(HDIB& dib);

[[nodiscard]] inline std::int32_t DibWidth(const HDIB& dib) {
    return DibWidth(dib.View());
}
[[nodiscard]] inline std::int32_t DibHeight(const HDIB& dib) {
    return DibHeight(dib.View());
}
[[nodiscard]] inline std::uint16_t DibBitCount(const HDIB& dib) {
    return DibBitCount(dib.View());
}
[[nodiscard]] inline std::uint32_t DibNumColors(const HDIB& dib) {
    return DibNumColors(dib.View());
}
[[nodiscard]] inline std::uint32_t DibColorTableSize(const HDIB& dib) {
    return DibColorTableSize(dib.View());
}

// A blank picture with a 40-byte header. The bit count is normalised to 1, 4, 8, 16, 24 or 32
// (above 32 gives 4); indexed depths get the 16-colour sequence repeated over their table.
// Null for a negative or oversized picture.
[[nodiscard]] HDIB DibCreate(std::int32_t width, std::int32_t height, int bitCount);
// A byte copy of the whole block; null for a null input.
[[nodiscard]] HDIB DibCopy(const HDIB& dib);
void DibFree(HDIB& dib);
// The colour count of a picture; 0 for a null or malformed one.
[[nodiscard]] std::uint32_t DibNumColorsOf(const HDIB& dib);
// The colour table as a palette (3-byte entries after a core header); empty without a table.
[[nodiscard]] Palette DibCreatePalette(const HDIB& dib);

// The picture as 24 bits, from 1, 4, 8, 15, 16, 24 or 32 bits; null for other depths.
[[nodiscard]] HDIB DibToRgb24(const HDIB& dib);
// One pixel (top-down coordinates) of a 1, 4, 8, 24 or 32-bit picture; black otherwise.
[[nodiscard]] RgbColor DibGetPixelColor(const HDIB& dib, int x, int y);
// The inclusive top-down rectangle of an 8, 24 or 32-bit picture, clamped to it.
[[nodiscard]] HDIB DibCrop(const HDIB& dib, int left, int top, int right, int bottom);
// Copies source onto destination with its top-left pixel at (x, y), clipped at the
// destination's right and bottom edges. Both need the same depth, one of 8, 16, 24 or 32.
[[nodiscard]] bool DibPaste(HDIB& destination, const HDIB& source, int x, int y);
// Repeats the source region over the destination region (top-down; a destination width or
// height of 0 takes the region's). 32-bit pictures only.
[[nodiscard]] bool DibTileRegion32(const HDIB& source, int sourceX, int sourceY, int sourceWidth,
                                   int sourceHeight, HDIB& destination, int destinationX,
                                   int destinationY, int destinationWidth, int destinationHeight);
// Writes every non-zero source pixel over the destination with its fourth byte 255, the two
// pictures aligned at their bottom-left corners. 32-bit pictures only.
[[nodiscard]] bool DibOverlay32(const HDIB& source, HDIB& destination);
// The colour at position of count steps from colour1 to colour2 (gradients).
[[nodiscard]] ColorRef InterpolateColor(int position, ColorRef color1, ColorRef color2, int count);

// Planes × bits per pixel of the screen, asked of the host once and then kept.
[[nodiscard]] int ScreenColorDepth();
// Forgets the kept screen depth (tests that change the host's depth).
void ResetScreenColorDepthCache();
// The pixel format the screen-format images use for a depth: 16 for 15 or 16, 32 for 24 and
// above, 8 for everything else.
[[nodiscard]] int ScreenPixelDepth(int screenColorDepth);

} // namespace showsaver
