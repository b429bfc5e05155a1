#include "core/imaging/bmp_file.h"

#include "core/imaging/picture_file.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace showsaver {
namespace {

constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kFileBitsOffset = 10;
constexpr std::size_t kHeaderWidth = 4;
constexpr std::size_t kHeaderHeight = 8;
constexpr std::size_t kHeaderPlanes = 12;
constexpr std::size_t kHeaderBitCount = 14;
constexpr std::size_t kHeaderCompression = 16;
constexpr std::size_t kHeaderImageSize = 20;
constexpr std::size_t kHeaderColorsUsed = 32;
// The in-memory colour count is a 16-bit number; a larger table could not be found again.
constexpr std::uint32_t kMaxColorEntries = 0xFFFF;

// Expands run-length pairs into rows. RLE8 counts in bytes; RLE4 counts in pixels of a nibble
// each (the high nibble first): its runs repeat the value's two nibbles in turn and its literal
// runs of n pixels take (n + 1) div 2 bytes. The write position runs through the rows in memory
// order (a run longer than its row goes on in the next one); pixels that would land past the last
// row are not written, and decoding stops once the position has left the rows for good.
void ExpandRunLength(ByteView data, std::uint8_t* rows, std::uint64_t rowBytes,
                     std::uint64_t stride, std::uint64_t pixelsPerByte) {
    const std::uint64_t rowPixels = rowBytes * pixelsPerByte;
    std::uint64_t rowStart = 0;
    std::uint64_t x = 0;
    auto store = [&](std::uint64_t at, std::uint8_t byte, std::uint64_t k) {
        if (pixelsPerByte == 1) {
            rows[at] = byte;
            return;
        }
        const auto nibble = static_cast<std::uint8_t>(k % 2 == 0 ? byte >> 4 : byte & 0x0F);
        std::uint8_t& target = rows[at / 2];
        target = at % 2 == 0 ? static_cast<std::uint8_t>((target & 0x0F) | (nibble << 4))
                             : static_cast<std::uint8_t>((target & 0xF0) | nibble);
    };
    auto put = [&](std::uint64_t count, const std::uint8_t* literal, std::uint8_t value) {
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::uint64_t at = rowStart + x + k;
            if (at >= rowPixels) {
                break;
            }
            store(at, literal != nullptr ? literal[k / pixelsPerByte] : value, k);
        }
        x += count;
    };
    std::size_t i = 0;
    while (i + 2 <= data.size() && rowStart < rowPixels) {
        const std::uint8_t count = data[i];
        const std::uint8_t value = data[i + 1];
        i += 2;
        if (count != 0) {
            put(count, nullptr, value);
            continue;
        }
        if (value == 0) { // end of row
            rowStart += stride * pixelsPerByte;
            x = 0;
        } else if (value == 1) { // end of picture
            return;
        } else if (value == 2) { // delta: right and up
            if (i + 2 > data.size()) {
                return;
            }
            x += data[i];
            rowStart += std::uint64_t{data[i + 1]} * stride * pixelsPerByte;
            i += 2;
        } else { // literal run of `value` pixels, its bytes padded to an even count
            const std::size_t bytes = (value + pixelsPerByte - 1) / pixelsPerByte;
            const std::size_t available = std::min<std::size_t>(bytes, data.size() - i);
            put(std::min<std::uint64_t>(value, available * pixelsPerByte), data.data() + i, 0);
            if (available < bytes) {
                return;
            }
            i += bytes + (bytes & 1u);
        }
    }
}

// One colour channel of a bit-field pixel: where its mask starts and its largest value.
struct MaskChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit MaskChannel(std::uint32_t m) : mask(m) {
        if (mask == 0) {
            return;
        }
        while (((mask >> shift) & 1u) == 0) {
            ++shift;
        }
        maximum = mask >> shift;
    }
    [[nodiscard]] int Bits() const {
        int bits = 0;
        for (std::uint32_t v = maximum; v != 0; v >>= 1) {
            ++bits;
        }
        return bits;
    }
    // The channel of a pixel scaled to 0 … top, rounded to the nearest level.
    [[nodiscard]] std::uint32_t Scaled(std::uint32_t pixel, std::uint32_t top) const {
        if (maximum == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint32_t>((value * top + maximum / 2) / maximum);
    }
};

// Bit-field pixels whose masks are not the 5-5-5 or 8-8-8 layout the rest of the system reads
// are converted: 16-bit pixels whose channels have at most five bits each become 5-5-5 pixels,
// other 16-bit pixels 24-bit ones (5-6-5 keeps its sixth green bit that way), and 32-bit pixels
// become 32-bit blue, green, red and a fourth byte of 0. Pictures with the plain masks stay as
// they are. `dib` holds a 40-byte header, the masks and bottom-up rows, of which only rows
// firstRow up to (not including) endRow came from the file: the others are zero and stay zero
// in the converted picture, so a small file that claims a huge picture costs no more work than
// its own rows.
[[nodiscard]] HDIB ConvertBitfields(HDIB dib, std::int32_t firstRow, std::int32_t endRow) {
    const std::uint8_t* block = dib.Data();
    const std::uint16_t bitCount = LoadLE16(block + kHeaderBitCount);
    const MaskChannel red(LoadLE32(block + kInfoHeaderSize));
    const MaskChannel green(LoadLE32(block + kInfoHeaderSize + 4));
    const MaskChannel blue(LoadLE32(block + kInfoHeaderSize + 8));
    const bool plain = bitCount == 16
                           ? red.mask == 0x7C00 && green.mask == 0x03E0 && blue.mask == 0x001F
                           : red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF;
    if (plain) {
        return dib;
    }
    const bool fiveBits = red.Bits() <= 5 && green.Bits() <= 5 && blue.Bits() <= 5;
    const int outBits = bitCount == 32 ? 32 : (fiveBits ? 16 : 24);
    const auto width = static_cast<std::int32_t>(LoadLE32(block + kHeaderWidth));
    const auto height = static_cast<std::int32_t>(LoadLE32(block + kHeaderHeight));
    HDIB out = DibCreate(width, height, outBits);
    const auto inFormat = DibCheckFormat(dib.View());
    const auto outFormat = DibCheckFormat(out.View());
    if (!out || !inFormat || !outFormat) {
        return {};
    }
    for (std::int32_t row = std::max(firstRow, 0); row < std::min(endRow, height); ++row) {
        const std::uint8_t* in = block + inFormat->bitsOffset + std::size_t(row) * inFormat->stride;
        std::uint8_t* to =
            out.Data() + outFormat->bitsOffset + std::size_t(row) * outFormat->stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = bitCount == 16 ? LoadLE16(in + 2 * std::size_t(x))
                                                       : LoadLE32(in + 4 * std::size_t(x));
            if (outBits == 16) {
                const std::uint32_t value = red.Scaled(pixel, 31) << 10 |
                                            green.Scaled(pixel, 31) << 5 | blue.Scaled(pixel, 31);
                StoreLE16(to + 2 * std::size_t(x), static_cast<std::uint16_t>(value));
            } else {
                std::uint8_t* p = to + std::size_t(x) * (outBits / 8);
                p[0] = static_cast<std::uint8_t>(blue.Scaled(pixel, 255));
                p[1] = static_cast<std::uint8_t>(green.Scaled(pixel, 255));
                p[2] = static_cast<std::uint8_t>(red.Scaled(pixel, 255));
            }
        }
    }
    return out;
}

// Turns top-down rows into the bottom-up order of the picture model.
void FlipRows(std::uint8_t* rows, std::uint64_t stride, std::int32_t height) {
    if (stride == 0) {
        return; // rows of no bytes (a bit count of 0): nothing to turn, and no row buffer
    }
    Bytes spare(static_cast<std::size_t>(stride));
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = rows + std::size_t(top) * stride;
        std::uint8_t* b = rows + std::size_t(bottom) * stride;
        std::memcpy(spare.data(), a, spare.size());
        std::memcpy(a, b, spare.size());
        std::memcpy(b, spare.data(), spare.size());
    }
}

} // namespace

HDIB ReadBmpFile(const std::string& path) {
    return DecodePictureFile(path, [](platform::IReadableFile& file) { return ReadBmp(file); });
}

HDIB ReadBmp(platform::IReadableFile& file) {
    const std::uint64_t fileSize = file.Size();
    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (file.ReadAt(0, fileHeader.data(), fileHeader.size()) != fileHeader.size() ||
        LoadLE16(fileHeader.data()) != kBmpType) {
        return {};
    }
    const std::uint32_t bitsOffset = LoadLE32(fileHeader.data() + kFileBitsOffset);

    std::array<std::uint8_t, kInfoHeaderSize> header{};
    if (file.ReadAt(kFileHeaderSize, header.data(), header.size()) != header.size()) {
        return {};
    }
    std::uint64_t position = kFileHeaderSize + kInfoHeaderSize;
    std::uint32_t entrySize = 4;
    const std::uint32_t headerSize = LoadLE32(header.data());
    if (headerSize == kCoreHeaderSize) {
        // An OS/2 core header becomes an information header; its table has 3-byte entries.
        const std::uint16_t width = LoadLE16(header.data() + 4);
        const std::uint16_t height = LoadLE16(header.data() + 6);
        const std::uint16_t planes = LoadLE16(header.data() + 8);
        const std::uint16_t bitCount = LoadLE16(header.data() + 10);
        header.fill(0);
        StoreLE32(header.data(), kInfoHeaderSize);
        StoreLE32(header.data() + kHeaderWidth, width);
        StoreLE32(header.data() + kHeaderHeight, height);
        StoreLE16(header.data() + kHeaderPlanes, planes);
        StoreLE16(header.data() + kHeaderBitCount, bitCount);
        position = kFileHeaderSize + kCoreHeaderSize;
        entrySize = 3;
    } else if (headerSize > kInfoHeaderSize) {
        // Version 4 and 5 headers start with the 40-byte header: keep that part and find the
        // colour table after the whole header, so the picture in memory is a plain one.
        StoreLE32(header.data(), kInfoHeaderSize);
        position = kFileHeaderSize + std::uint64_t{headerSize};
    } else if (headerSize != kInfoHeaderSize) {
        return {};
    }

    const auto width = static_cast<std::int32_t>(LoadLE32(header.data() + kHeaderWidth));
    std::int32_t height = static_cast<std::int32_t>(LoadLE32(header.data() + kHeaderHeight));
    const std::uint16_t bitCount = LoadLE16(header.data() + kHeaderBitCount);
    const std::uint32_t compression = LoadLE32(header.data() + kHeaderCompression);
    const bool runLength = compression == kBiRle8 || compression == kBiRle4;
    // A negative height marks top-down rows; they are turned into the bottom-up rows of the
    // picture model below. Run-length data is always bottom-up.
    const bool topDown = height < 0;
    if (topDown) {
        if (runLength || height < -kMaxDibSide) {
            return {};
        }
        height = -height;
        StoreLE32(header.data() + kHeaderHeight, static_cast<std::uint32_t>(height));
    }
    // Oversized pictures are refused: nothing else in the system can hold them.
    if (width < 0 || width > kMaxDibSide || height > kMaxDibSide) {
        return {};
    }
    const std::uint64_t stride = DibStride(width, bitCount);
    const std::uint64_t rowBytes = stride * static_cast<std::uint64_t>(height);
    if (rowBytes > kMaxDibPixelBytes) {
        return {};
    }
    // Run-length data expands into 8-bit (RLE8) or 4-bit (RLE4) rows; with another bit count
    // the rows would not match the header.
    if ((compression == kBiRle8 && bitCount != 8) || (compression == kBiRle4 && bitCount != 4)) {
        return {};
    }
    // Bit-field masks only describe 16- and 32-bit pixels; with another bit count the picture
    // would carry masks where its colour table belongs.
    if (compression == kBiBitfields && bitCount != 16 && bitCount != 32) {
        return {};
    }

    std::uint32_t colors = LoadLE32(header.data() + kHeaderColorsUsed);
    if (colors == 0) {
        colors = bitCount <= 8 ? (1u << bitCount) : 0;
    }
    const bool bitfields = compression == kBiBitfields;
    if (bitfields) {
        // The three masks take the table's place in memory, where every routine expects them;
        // a table the file may carry besides is not kept.
        colors = 0;
    }
    if (colors > kMaxColorEntries ||
        std::uint64_t{colors} * entrySize > fileSize - std::min(fileSize, position)) {
        return {};
    }
    StoreLE32(header.data() + kHeaderColorsUsed, colors);
    std::uint32_t imageSize = LoadLE32(header.data() + kHeaderImageSize);
    if (imageSize == 0) {
        imageSize = static_cast<std::uint32_t>(rowBytes);
        StoreLE32(header.data() + kHeaderImageSize, imageSize);
    }

    const std::size_t tableBytes = bitfields ? kBitfieldMasksSize : std::size_t{colors} * 4;
    // Uncompressed pictures always get room for every row, whatever the image-size field
    // says; compressed data is held only as far as the file has it.
    std::uint64_t pixelBytes = rowBytes;
    if (runLength) {
        const std::uint64_t start = bitsOffset != 0 ? bitsOffset : position + colors * entrySize;
        pixelBytes = std::min<std::uint64_t>(imageSize, fileSize - std::min(fileSize, start));
    }
    HDIB dib = HDIB::Allocate(kInfoHeaderSize + tableBytes + static_cast<std::size_t>(pixelBytes));
    if (!dib) {
        return {};
    }
    std::uint8_t* block = dib.Data();
    std::memcpy(block, header.data(), header.size());

    std::uint8_t* table = block + kInfoHeaderSize;
    if (bitfields) {
        // The masks follow the first 40 bytes of the header in every header version.
        if (file.ReadAt(kFileHeaderSize + kInfoHeaderSize, table, kBitfieldMasksSize) !=
            kBitfieldMasksSize) {
            return {};
        }
    } else if (colors != 0) {
        const std::size_t fileTableBytes = std::size_t{colors} * entrySize;
        if (file.ReadAt(position, table, fileTableBytes) != fileTableBytes) {
            return {};
        }
        if (entrySize == 3) {
            // Widen in place from the last entry down, so no entry is overwritten unread.
            for (std::size_t i = colors; i-- > 0;) {
                const std::uint8_t blue = table[3 * i];
                const std::uint8_t green = table[3 * i + 1];
                const std::uint8_t red = table[3 * i + 2];
                table[4 * i] = blue;
                table[4 * i + 1] = green;
                table[4 * i + 2] = red;
                table[4 * i + 3] = 0;
            }
        }
        position += fileTableBytes;
    }
    if (bitsOffset != 0) {
        position = bitsOffset;
    }

    // A short read leaves the rest of the rows as they are (zero).
    std::uint8_t* pixels = table + tableBytes;
    const std::uint64_t wanted = std::min<std::uint64_t>(imageSize, pixelBytes);
    const std::size_t got = file.ReadAt(position, pixels, static_cast<std::size_t>(wanted));

    if (!runLength) {
        if (topDown) {
            FlipRows(pixels, stride, height);
        }
        if (!bitfields) {
            return dib;
        }
        // The rows the file held: the first ones in memory, or the last ones once top-down rows
        // are turned.
        const auto held = static_cast<std::int32_t>(
            stride == 0 ? 0 : std::min<std::uint64_t>((got + stride - 1) / stride, height));
        return topDown ? ConvertBitfields(std::move(dib), height - held, height)
                       : ConvertBitfields(std::move(dib), 0, held);
    }
    HDIB expanded =
        HDIB::Allocate(kInfoHeaderSize + tableBytes + static_cast<std::size_t>(rowBytes));
    if (!expanded) {
        return {};
    }
    std::memcpy(expanded.Data(), block, kInfoHeaderSize + tableBytes);
    StoreLE32(expanded.Data() + kHeaderCompression, kBiRgb);
    StoreLE32(expanded.Data() + kHeaderImageSize, static_cast<std::uint32_t>(rowBytes));
    const ByteView data(pixels, static_cast<std::size_t>(pixelBytes));
    std::uint8_t* rows = expanded.Data() + kInfoHeaderSize + tableBytes;
    ExpandRunLength(data, rows, rowBytes, stride, compression == kBiRle8 ? 1 : 2);
    return expanded;
}

int WriteBmpFile(const HDIB& dib, const std::string& path) {
    if (!dib) {
        return kBmpNoPicture;
    }
    const ByteView block = dib.View();
    if (block.size() < kInfoHeaderSize || LoadLE32(block.data()) != kInfoHeaderSize) {
        return kBmpNotLocked;
    }
    const std::uint32_t compression = LoadLE32(block.data() + kHeaderCompression);
    std::uint64_t bitsStart = 0;
    std::uint64_t imageSize = 0;
    if (compression == kBiRle8 || compression == kBiRle4) {
        bitsStart = kInfoHeaderSize + std::uint64_t{DibColorTableSize(block)};
        imageSize = LoadLE32(block.data() + kHeaderImageSize);
    } else {
        const auto format = DibCheckFormat(block);
        if (!format) {
            return kBmpNotLocked;
        }
        bitsStart = format->bitsOffset;
        imageSize = std::uint64_t{format->stride} * static_cast<std::uint64_t>(format->height);
    }
    if (bitsStart + imageSize > block.size()) {
        return kBmpNotLocked;
    }
    const std::uint64_t byteCount = bitsStart + imageSize;

    Bytes out;
    out.reserve(kFileHeaderSize + static_cast<std::size_t>(byteCount));
    AppendLE16(out, kBmpType);
    AppendLE32(out, static_cast<std::uint32_t>(kFileHeaderSize + byteCount));
    AppendLE16(out, 0);
    AppendLE16(out, 0);
    AppendLE32(out, static_cast<std::uint32_t>(kFileHeaderSize + bitsStart));
    AppendBytes(out, block.first(static_cast<std::size_t>(byteCount)));
    // The file carries the image size the rows really take; the caller's picture is left as
    // it was.
    if (compression != kBiRle8 && compression != kBiRle4) {
        StoreLE32(out.data() + kFileHeaderSize + kHeaderImageSize,
                  static_cast<std::uint32_t>(imageSize));
    }

    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr) {
        return kBmpFileFailed;
    }
    // An existing file is replaced, as creating it would truncate it.
    if (files->Kind(path) == platform::PathKind::File && !files->DeleteFile(path)) {
        return kBmpFileFailed;
    }
    return files->WriteNewFile(path, out) ? kBmpWritten : kBmpFileFailed;
}

} // namespace showsaver
