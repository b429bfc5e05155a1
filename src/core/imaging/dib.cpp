/*
 * Reads and builds packed DIBs: a 40-byte information header or a 12-byte core header, then a
 * colour table or three bit-field masks, then rows padded to whole 32-bit words, stored bottom-up.
 * ReadHeader and DibCheckFormat check a block once, so that every pixel routine can then walk rows
 * through RowOf without further bounds checks; PixelFormatOf also refuses run-length data, whose
 * rows can't be walked. Routines taking top-down coordinates turn y into memory row height − 1 −
 * y. The screen depth is asked of the host display once and kept until ResetScreenColorDepthCache.
 */
#include "core/imaging/dib.h"

#include "core/base/large_block.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

namespace showsaver {
namespace {

// Field offsets of the 40-byte information header.
constexpr std::size_t kInfoWidth = 4;
constexpr std::size_t kInfoHeight = 8;
constexpr std::size_t kInfoPlanes = 12;
constexpr std::size_t kInfoBitCount = 14;
constexpr std::size_t kInfoCompression = 16;
constexpr std::size_t kInfoColorsUsed = 32;
// Field offsets of the 12-byte core header.
constexpr std::size_t kCoreWidth = 4;
constexpr std::size_t kCoreHeight = 6;
constexpr std::size_t kCoreBitCount = 10;

// The 16-colour sequence DibCreate writes into indexed colour tables, as (blue, green, red).
constexpr std::array<std::array<std::uint8_t, 3>, 16> kSixteenColors{{
    {0, 0, 0},       // black
    {0, 0, 128},     // dark red
    {0, 128, 0},     // dark green
    {0, 128, 128},   // dark yellow
    {128, 0, 0},     // dark blue
    {128, 0, 128},   // dark magenta
    {128, 128, 0},   // dark cyan
    {192, 192, 192}, // light grey
    {128, 128, 128}, // dark grey
    {0, 0, 255},     // red
    {0, 255, 0},     // green
    {0, 255, 255},   // yellow
    {255, 0, 0},     // blue
    {255, 0, 255},   // magenta
    {255, 255, 0},   // cyan
    {255, 255, 255}, // white
}};

// Fields of either header kind in one form; for a core header compression and colorsUsed keep
// their defaults (uncompressed, 0).
struct HeaderFields {
    bool core = false;
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
};

// The header fields, when the block holds the whole header its size field announces.
std::optional<HeaderFields> ReadHeader(ByteView block) {
    // Four bytes are needed just to read the size field that decides which layout follows.
    if (block.size() < 4) {
        return std::nullopt;
    }
    const std::uint8_t* p = block.data();
    HeaderFields h;
    h.headerSize = LoadLE32(p);
    if (h.headerSize == kInfoHeaderSize) {
        if (block.size() < kInfoHeaderSize) {
            return std::nullopt;
        }
        h.width = static_cast<std::int32_t>(LoadLE32(p + kInfoWidth));
        h.height = static_cast<std::int32_t>(LoadLE32(p + kInfoHeight));
        h.bitCount = LoadLE16(p + kInfoBitCount);
        h.compression = LoadLE32(p + kInfoCompression);
        h.colorsUsed = LoadLE32(p + kInfoColorsUsed);
        return h;
    }
    // Any other size is a core header; its table starts at the size it gives itself.
    if (h.headerSize < kCoreHeaderSize || h.headerSize > block.size()) {
        return std::nullopt;
    }
    h.core = true;
    // Core width and height are unsigned 16-bit fields, so they are never negative here.
    h.width = LoadLE16(p + kCoreWidth);
    h.height = LoadLE16(p + kCoreHeight);
    h.bitCount = LoadLE16(p + kCoreBitCount);
    return h;
}

// The colour count, kept as the unsigned 16-bit number the rest of the system uses.
std::uint32_t ColorCountOf(const HeaderFields& h) {
    // A core header has no colours-used field, so its count comes from the depth alone; depths
    // other than 1, 4 and 8 get no table. An 8-bit information header with colorsUsed 0 gets 256.
    std::uint32_t count = 0;
    if (!h.core && h.colorsUsed != 0) {
        count = h.colorsUsed;
    } else if (h.bitCount == 1) {
        count = 2;
    } else if (h.bitCount == 4) {
        count = 16;
    } else if (h.bitCount == 8) {
        count = 256;
    }
    // The count is truncated to 16 bits: colorsUsed 65536 becomes 0, and 70000 becomes 4464.
    return static_cast<std::uint16_t>(count);
}

std::uint32_t EntrySizeOf(const HeaderFields& h) {
    return h.core ? 3 : 4;
}

// True when the colour table lies inside the block.
bool TableFits(const HeaderFields& h, std::size_t blockSize) {
    // Summed in 64 bits so a huge count can't wrap; an 8-bit information header needs 40 + 256 × 4
    // = 1064 bytes.
    const std::uint64_t end =
        std::uint64_t{h.headerSize} + std::uint64_t{ColorCountOf(h)} * EntrySizeOf(h);
    return end <= blockSize;
}

bool IsCompressed(const DibFormat& f) {
    return f.compression == kBiRle8 || f.compression == kBiRle4;
}

// A format whose pixels the operations below may walk: uncompressed rows inside the block.
std::optional<DibFormat> PixelFormatOf(const HDIB& dib) {
    auto f = DibCheckFormat(dib.View());
    if (!f || IsCompressed(*f)) {
        return std::nullopt;
    }
    return f;
}

// No bounds check: f must come from DibCheckFormat on this same block, which proved every row of
// f.height fits, and memoryRow must be below f.height.
const std::uint8_t* RowOf(const HDIB& dib, const DibFormat& f, std::size_t memoryRow) {
    return dib.Data() + f.bitsOffset + memoryRow * f.stride;
}
std::uint8_t* RowOf(HDIB& dib, const DibFormat& f, std::size_t memoryRow) {
    return dib.Data() + f.bitsOffset + memoryRow * f.stride;
}

// A colour-table entry; indexes past the table read as black instead of whatever follows it.
RgbColor TableColor(const HDIB& dib, const DibFormat& f, std::uint32_t index) {
    // A colour count of 0 makes every index read as black.
    if (index >= f.colorCount) {
        return {};
    }
    const std::uint8_t* entry = dib.Data() + f.headerSize + std::size_t{index} * f.colorEntrySize;
    return {entry[2], entry[1], entry[0]};
}

// Channel value of a 5-bit field, as the rest of the system reads 5-5-5 pixels (field × 8).
std::uint8_t Expand5(std::uint32_t field) {
    // Field 31 gives 248, so white 5-5-5 pixels read as (248, 248, 248).
    return static_cast<std::uint8_t>((field & 0x1F) << 3);
}

// One pixel of a memory row; nothing for depths the reader doesn't know.
std::optional<RgbColor> PixelColor(const HDIB& dib, const DibFormat& f, const std::uint8_t* row,
                                   std::size_t x) {
    switch (f.bitCount) {
    case 1:
        // Pixel 0 is the high bit of the first byte; x = 10 reads bit 5 of byte 1.
        return TableColor(dib, f, (row[x / 8] >> (7 - x % 8)) & 1u);
    case 4:
        // Even x takes the high nibble, odd x the low one.
        return TableColor(dib, f, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu);
    case 8:
        return TableColor(dib, f, row[x]);
    case 15:
    case 16: {
        // Every 15- and 16-bit pixel is read as 5-5-5, its top bit ignored.
        const std::uint32_t v = LoadLE16(row + 2 * x);
        return RgbColor{Expand5(v >> 10), Expand5(v >> 5), Expand5(v)};
    }
    case 24:
        return RgbColor{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 32:
        return RgbColor{row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default:
        return std::nullopt;
    }
}

// A function-local static, made on first use; empty means the display has not been asked yet.
std::optional<int>& ScreenDepthCache() {
    static std::optional<int> depth;
    return depth;
}

} // namespace

// Allocation failures, including sizes rejected with length_error, give null instead of an
// exception, so callers test the result.
HDIB HDIB::Allocate(std::size_t size) {
    try {
        return HDIB(ZeroedBlock(size));
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

std::uint64_t DibStride(std::int64_t width, std::uint32_t bitCount) {
    if (width <= 0) {
        return 0;
    }
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, rounded up to 96 bits,
    // so 12 bytes. A width of 0 or less gives 0.
    return ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
}

std::optional<Dib32Area> ClipToDib32(HDIB& surface, const Rect& rect) {
    const std::optional<DibFormat> format = DibCheckFormat(surface.View());
    // Only uncompressed 32-bit pictures qualify; the area is rect clipped to the picture and may
    // be empty, and the caller walks rows with the stride and height given.
    if (!format || format->bitCount != 32 || format->compression != kBiRgb) {
        return std::nullopt;
    }
    Dib32Area target;
    target.area = Intersect(rect, Rect{0, 0, format->width, format->height});
    target.bits = surface.Data() + format->bitsOffset;
    target.stride = format->stride;
    target.height = format->height;
    return target;
}

std::optional<DibFormat> DibCheckFormat(ByteView block) {
    const auto h = ReadHeader(block);
    // A negative height (top-down rows) is refused; ReadBmp turns such files over before they get
    // here.
    if (!h || h->width < 0 || h->height < 0 || !TableFits(*h, block.size())) {
        return std::nullopt;
    }
    DibFormat f;
    f.coreHeader = h->core;
    f.headerSize = h->headerSize;
    f.width = h->width;
    f.height = h->height;
    f.bitCount = h->bitCount;
    f.compression = h->compression;
    f.colorCount = ColorCountOf(*h);
    f.colorEntrySize = EntrySizeOf(*h);
    // After an information header the bit-field masks take the colour table's place; a core
    // header's table is always sized by its colour count.
    const std::uint64_t tableBytes = (!h->core && h->compression == kBiBitfields)
                                         ? kBitfieldMasksSize
                                         : std::uint64_t{f.colorCount} * f.colorEntrySize;
    // An 8-bit information header with 256 colours has its rows at 40 + 1024 = 1064.
    const std::uint64_t bitsOffset = h->headerSize + tableBytes;
    if (bitsOffset > block.size()) {
        return std::nullopt;
    }
    // 15-bit pixels are read as 16-bit 5-5-5 words, so their rows are walked as 16-bit rows;
    // rows measured with 15 bits per pixel would end before the last words of wide pictures.
    const std::uint64_t stride = DibStride(h->width, h->bitCount == 15 ? 16u : h->bitCount);
    const std::uint64_t rowRoom = block.size() - bitsOffset;
    // Comparing height against room / stride avoids computing stride × height, which could
    // overflow; zero height or zero-width rows need no room.
    if (h->height > 0 && stride != 0 &&
        (stride > rowRoom || static_cast<std::uint64_t>(h->height) > rowRoom / stride)) {
        return std::nullopt;
    }
    f.bitsOffset = static_cast<std::size_t>(bitsOffset);
    f.stride = static_cast<std::size_t>(stride);
    return f;
}

// Width, height and depth come from the header alone, so they also answer for blocks whose rows
// are short or compressed; an unreadable header gives 0.
std::int32_t DibWidth(ByteView block) {
    const auto h = ReadHeader(block);
    return h ? h->width : 0;
}

std::int32_t DibHeight(ByteView block) {
    const auto h = ReadHeader(block);
    return h ? h->height : 0;
}

std::uint16_t DibBitCount(ByteView block) {
    const auto h = ReadHeader(block);
    return h ? h->bitCount : 0;
}

std::uint32_t DibNumColors(ByteView block) {
    const auto h = ReadHeader(block);
    return (h && TableFits(*h, block.size())) ? ColorCountOf(*h) : 0;
}

// Bytes the table takes as stored: 3 per core entry, 4 per information entry; bit-field masks are
// not counted.
std::uint32_t DibColorTableSize(ByteView block) {
    const auto h = ReadHeader(block);
    return (h && TableFits(*h, block.size())) ? ColorCountOf(*h) * EntrySizeOf(*h) : 0;
}

const std::uint8_t* DibBits(const HDIB& dib) {
    // This uses DibCheckFormat rather than PixelFormatOf, so run-length blocks still get a pointer
    // to their data.
    const auto f = DibCheckFormat(dib.View());
    return f ? dib.Data() + f->bitsOffset : nullptr;
}

std::uint8_t* DibBits(HDIB& dib) {
    const auto f = DibCheckFormat(dib.View());
    return f ? dib.Data() + f->bitsOffset : nullptr;
}

HDIB DibCreate(std::int32_t width, std::int32_t height, int bitCount) {
    std::uint16_t bits = 4; // above 32
    // The depth rounds up to the next one supported: 2 becomes 4, 12 becomes 16, 0 or less becomes
    // 1.
    if (bitCount <= 1) {
        bits = 1;
    } else if (bitCount <= 4) {
        bits = 4;
    } else if (bitCount <= 8) {
        bits = 8;
    } else if (bitCount <= 16) {
        bits = 16;
    } else if (bitCount <= 24) {
        bits = 24;
    } else if (bitCount <= 32) {
        bits = 32;
    }
    if (width < 0 || height < 0 || width > kMaxDibSide || height > kMaxDibSide) {
        return {};
    }
    // The size is checked before anything is allocated, so oversized requests cost nothing.
    const std::uint64_t imageBytes = DibStride(width, bits) * static_cast<std::uint64_t>(height);
    if (imageBytes > kMaxDibPixelBytes) {
        return {};
    }
    const std::uint32_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    HDIB dib = HDIB::Allocate(kInfoHeaderSize + std::size_t{colors} * 4 +
                              static_cast<std::size_t>(imageBytes));
    if (!dib) {
        return {};
    }
    std::uint8_t* p = dib.Data();
    StoreLE32(p, kInfoHeaderSize);
    StoreLE32(p + kInfoWidth, static_cast<std::uint32_t>(width));
    StoreLE32(p + kInfoHeight, static_cast<std::uint32_t>(height));
    p[kInfoPlanes] = 1;
    p[kInfoBitCount] = static_cast<std::uint8_t>(bits);
    StoreLE32(p + kInfoColorsUsed, colors);
    std::uint8_t* entry = p + kInfoHeaderSize;
    // A 2-entry table gets none of the sequence (2 / 16 is 0) and is not written here; 256 entries
    // hold the 16 colours sixteen times over.
    for (std::uint32_t repeat = 0; repeat < colors / 16; ++repeat) {
        for (const auto& bgr : kSixteenColors) {
            entry[0] = bgr[0];
            entry[1] = bgr[1];
            entry[2] = bgr[2];
            entry += 4;
        }
    }
    return dib;
}

// The whole block is copied byte for byte, including any bytes past the rows; null when allocation
// fails.
HDIB DibCopy(const HDIB& dib) {
    if (!dib) {
        return {};
    }
    HDIB copy = HDIB::Allocate(dib.Size());
    if (copy) {
        std::memcpy(copy.Data(), dib.Data(), dib.Size());
    }
    return copy;
}

void DibFree(HDIB& dib) {
    dib.Reset();
}

std::uint32_t DibNumColorsOf(const HDIB& dib) {
    return DibNumColors(dib.View());
}

// Entries come out as red, green, blue, 0 from the stored blue, green, red; core tables step 3
// bytes per entry. A table that doesn't fit gives an empty palette.
Palette DibCreatePalette(const HDIB& dib) {
    const auto h = ReadHeader(dib.View());
    if (!h || !TableFits(*h, dib.Size())) {
        return {};
    }
    const std::uint32_t count = ColorCountOf(*h);
    const std::uint32_t entrySize = EntrySizeOf(*h);
    Palette palette(count);
    const std::uint8_t* entry = dib.Data() + h->headerSize;
    for (PaletteEntry& out : palette) {
        out = {entry[2], entry[1], entry[0], 0};
        entry += entrySize;
    }
    return palette;
}

HDIB DibToRgb24(const HDIB& dib) {
    const auto f = PixelFormatOf(dib);
    if (!f) {
        return {};
    }
    switch (f->bitCount) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return {};
    }
    HDIB out = DibCreate(f->width, f->height, 24);
    const auto of = DibCheckFormat(out.View());
    if (!of) {
        return {};
    }
    for (std::size_t r = 0; r < static_cast<std::size_t>(f->height); ++r) {
        const std::uint8_t* src = RowOf(dib, *f, r);
        std::uint8_t* dst = RowOf(out, *of, r);
        for (std::size_t x = 0; x < static_cast<std::size_t>(f->width); ++x) {
            // Unknown depths were refused above, so the black fallback is never reached from a
            // known depth.
            const RgbColor c = PixelColor(dib, *f, src, x).value_or(RgbColor{});
            dst[3 * x] = c.blue;
            dst[3 * x + 1] = c.green;
            dst[3 * x + 2] = c.red;
        }
    }
    return out;
}

RgbColor DibGetPixelColor(const HDIB& dib, int x, int y) {
    const auto f = PixelFormatOf(dib);
    // Positions outside the picture read as black rather than outside the block.
    if (!f || f->bitCount == 15 || f->bitCount == 16 || x < 0 || y < 0 || x >= f->width ||
        y >= f->height) {
        return {};
    }
    // y counts from the top: y 0 of a 10-row picture is memory row 9.
    const std::size_t row = static_cast<std::size_t>(f->height - 1 - y);
    return PixelColor(dib, *f, RowOf(dib, *f, row), static_cast<std::size_t>(x))
        .value_or(RgbColor{});
}

HDIB DibCrop(const HDIB& dib, int left, int top, int right, int bottom) {
    const auto f = PixelFormatOf(dib);
    if (!f || (f->bitCount != 8 && f->bitCount != 24 && f->bitCount != 32)) {
        return {};
    }
    // The rectangle is inclusive on every side and clamped to the picture: left −5 and right 3 on
    // a width of 10 give columns 0 to 3, width 4.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, f->width - 1);
    bottom = std::min(bottom, f->height - 1);
    if (right < left || bottom < top) {
        return {};
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    HDIB out = DibCreate(width, height, f->bitCount);
    const auto of = DibCheckFormat(out.View());
    if (!of) {
        return {};
    }
    if (f->bitCount == 8) {
        // The source's own entries replace the fresh table (at most its 256 entries).
        std::uint8_t* entry = out.Data() + of->headerSize;
        // DibCreate gave 256 entries; those past the source's colour count keep the default
        // sequence.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(f->colorCount, 256); ++i) {
            const RgbColor c = TableColor(dib, *f, i);
            entry[4 * i] = c.blue;
            entry[4 * i + 1] = c.green;
            entry[4 * i + 2] = c.red;
        }
    }
    // Only the pixels of the cropped width are copied, so the last row never reads past the
    // end of the source block.
    const std::size_t bytesPerPixel = f->bitCount / 8u;
    const std::size_t offset = static_cast<std::size_t>(left) * bytesPerPixel;
    const std::size_t count = static_cast<std::size_t>(width) * bytesPerPixel;
    for (int r = 0; r < height; ++r) {
        // Output memory row r is top-down row height − 1 − r of the crop; with top 2 and height 3,
        // memory row 0 takes source top-down row 4.
        const int sourceTopDown = top + height - 1 - r;
        const auto sourceRow = static_cast<std::size_t>(f->height - 1 - sourceTopDown);
        std::memcpy(RowOf(out, *of, static_cast<std::size_t>(r)),
                    RowOf(dib, *f, sourceRow) + offset, count);
    }
    return out;
}

bool DibPaste(HDIB& destination, const HDIB& source, int x, int y) {
    const auto fd = PixelFormatOf(destination);
    const auto fs = PixelFormatOf(source);
    if (!fd || !fs || fd->bitCount != fs->bitCount) {
        return false;
    }
    if (fd->bitCount != 8 && fd->bitCount != 16 && fd->bitCount != 24 && fd->bitCount != 32) {
        return false;
    }
    // (x, y) is the top-left corner in the destination's top-down coordinates; negative positions
    // are refused rather than clipped, and an 8-bit source's colour table is not copied.
    if (x < 0 || y < 0) {
        return false;
    }
    // The source is clipped at the right and bottom: 50 columns pasted at x 90 into a width of 100
    // copy 10; an x past the width copies none.
    const int columns = std::min(fs->width, fd->width - std::min(x, fd->width));
    const int rows = std::min(fs->height, fd->height - std::min(y, fd->height));
    const std::size_t bytesPerPixel = fd->bitCount / 8u;
    for (int i = 0; i < rows; ++i) {
        const auto sourceRow = static_cast<std::size_t>(fs->height - 1 - i);
        // i counts source rows from the top, and both rows are turned into memory rows.
        const auto destinationRow = static_cast<std::size_t>(fd->height - 1 - (y + i));
        std::memcpy(
            RowOf(destination, *fd, destinationRow) + static_cast<std::size_t>(x) * bytesPerPixel,
            RowOf(source, *fs, sourceRow), static_cast<std::size_t>(columns) * bytesPerPixel);
    }
    return true;
}

bool DibTileRegion32(const HDIB& source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, HDIB& destination, int destinationX, int destinationY,
                     int destinationWidth, int destinationHeight) {
    const auto fs = PixelFormatOf(source);
    const auto fd = PixelFormatOf(destination);
    if (!fs || !fd || fs->bitCount != 32 || fd->bitCount != 32) {
        return false;
    }
    // A destination size of 0 means the size of the source region.
    if (destinationWidth == 0) {
        destinationWidth = sourceWidth;
    }
    if (destinationHeight == 0) {
        destinationHeight = sourceHeight;
    }
    // A region that starts outside the source, or is empty once clipped, copies nothing.
    if (sourceX < 0 || sourceY < 0 || sourceX >= fs->width || sourceY >= fs->height) {
        return true;
    }
    sourceWidth = std::min(sourceWidth, fs->width - sourceX);
    sourceHeight = std::min(sourceHeight, fs->height - sourceY);
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return true;
    }
    for (int i = 0; i < destinationHeight; ++i) {
        const int ty = destinationY + i;
        // Skipped rows still advance i, so the pattern stays anchored at destinationY even where
        // it is clipped.
        if (ty < 0) {
            continue;
        }
        if (ty >= fd->height) {
            break;
        }
        // The source row wraps: a region 4 rows tall over 10 destination rows reads rows 0–3, 0–3,
        // 0–1 past sourceY.
        const int sy = sourceY + i % sourceHeight;
        const std::uint8_t* src = RowOf(source, *fs, static_cast<std::size_t>(fs->height - 1 - sy));
        std::uint8_t* dst = RowOf(destination, *fd, static_cast<std::size_t>(fd->height - 1 - ty));
        for (int j = 0; j < destinationWidth; ++j) {
            const int tx = destinationX + j;
            if (tx < 0) {
                continue;
            }
            if (tx >= fd->width) {
                break;
            }
            const int sx = sourceX + j % sourceWidth;
            std::memcpy(dst + 4 * static_cast<std::size_t>(tx),
                        src + 4 * static_cast<std::size_t>(sx), 4);
        }
    }
    return true;
}

bool DibOverlay32(const HDIB& source, HDIB& destination) {
    const auto fs = PixelFormatOf(source);
    const auto fd = PixelFormatOf(destination);
    if (!fs || !fd || fs->bitCount != 32 || fd->bitCount != 32) {
        return false;
    }
    // The pictures are lined up at memory row 0, the bottom row, and only their common part is
    // touched.
    const auto rows = static_cast<std::size_t>(std::min(fs->height, fd->height));
    const auto columns = static_cast<std::size_t>(std::min(fs->width, fd->width));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* src = RowOf(source, *fs, r);
        std::uint8_t* dst = RowOf(destination, *fd, r);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::uint32_t v = LoadLE32(src + 4 * c);
            // A pixel whose 32 bits are all zero counts as transparent; any other is copied with
            // its fourth byte set to 0xFF.
            if (v != 0) {
                StoreLE32(dst + 4 * c, v | 0xFF000000u);
            }
        }
    }
    return true;
}

// Each of the low three bytes is blended linearly, the top byte of the result is 0. Position 0
// gives color1, count − 1 gives color2; with count 3, a channel going 0 to 255 gives 255 / 2 = 127
// at position 1.
ColorRef InterpolateColor(int position, ColorRef color1, ColorRef color2, int count) {
    if (count <= 1) {
        return color1;
    }
    ColorRef result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::int64_t a = (color1 >> shift) & 0xFF;
        const std::int64_t b = (color2 >> shift) & 0xFF;
        // Signed division truncating towards zero; only the low 8 bits of a channel are kept.
        const std::int64_t v = (b * position + a * (count - 1 - position)) / (count - 1);
        result |= static_cast<ColorRef>(static_cast<std::uint64_t>(v) & 0xFF) << shift;
    }
    return result;
}

int ScreenColorDepth() {
    auto& cache = ScreenDepthCache();
    if (!cache) {
        const platform::IDisplay* display = platform::Host().display;
        if (display == nullptr) {
            // A host without a screen composes in true colour; nothing is kept so that a
            // display installed later is still asked.
            return 32;
        }
        // The first answer is kept for every later call until the cache is reset.
        cache = display->ScreenBitsPerPixel();
    }
    return *cache;
}

void ResetScreenColorDepthCache() {
    ScreenDepthCache().reset();
}

// 15 and 16 give 16, 24 and above give 32, every other depth (1, 4, 8 and anything unknown) gives
// 8.
int ScreenPixelDepth(int screenColorDepth) {
    if (screenColorDepth == 15 || screenColorDepth == 16) {
        return 16;
    }
    return screenColorDepth >= 24 ? 32 : 8;
}

} // namespace showsaver
