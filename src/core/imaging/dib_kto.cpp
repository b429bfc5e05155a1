#include "core/imaging/dib_kto.h"

#include "core/imaging/dib_colors.h"
#include "core/imaging/dib_kto_blit.h"
#include "core/imaging/display_palette.h"
#include "platform/services.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace showsaver {
namespace {

// The header fields the screen-format layout sets differently from DibCreate.
constexpr std::size_t kInfoSizeImage = 20;
constexpr std::size_t kInfoColorsUsed = 32;

void StoreField(HDIB& dib, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        dib.Data()[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

int NormalisedDepth(int depth) {
    return depth == 8 || depth == 16 || depth == 32 ? depth : ScreenPixelDepth(depth);
}

// A 24-bit row's count pixels as 32-bit ones (blue, green, red, 0), four at a time from three
// 32-bit words; no byte is read past the row's last pixel.
void Rgb24RowToRgb32(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const std::uint32_t first = LoadLE32(in + 3 * x);      // B0 G0 R0 B1
        const std::uint32_t second = LoadLE32(in + 3 * x + 4); // G1 R1 B2 G2
        const std::uint32_t third = LoadLE32(in + 3 * x + 8);  // R2 B3 G3 R3
        const std::uint32_t pixels[4] = {
            first & 0xFFFFFFu,
            (first >> 24) | ((second & 0xFFFFu) << 8),
            (second >> 16) | ((third & 0xFFu) << 16),
            third >> 8,
        };
        for (std::size_t i = 0; i < 4; ++i) {
            StoreLE32(out + 4 * (x + i), pixels[i]);
        }
    }
    for (; x < count; ++x) {
        out[4 * x] = in[3 * x];
        out[4 * x + 1] = in[3 * x + 1];
        out[4 * x + 2] = in[3 * x + 2];
        out[4 * x + 3] = 0;
    }
}

// Converts every pixel of a 1, 4, 8 or 24-bit picture with store(row pointer, x, colour), or a
// 24-bit picture's whole rows with row24(out, in, width) where one is given.
template <class Store, class Row24 = std::nullptr_t>
HDIB ConvertDib(const HDIB& dib, int bitCount, Store store, Row24 row24 = nullptr) {
    const DibColorReader reader(dib);
    if (!reader.IsValid()) {
        return {};
    }
    // DibCreate hands out cleared rows, so the padding is already zero.
    HDIB result = DibCreate(reader.Width(), reader.Height(), bitCount);
    if (!result) {
        return {};
    }
    std::uint8_t* bits = DibBits(result);
    const std::size_t stride = DibStride(reader.Width(), static_cast<std::uint32_t>(bitCount));
    const auto convert = [&](auto at) {
        for (int row = 0; row < reader.Height(); ++row) {
            const std::uint8_t* in = reader.Row(row);
            std::uint8_t* out = bits + static_cast<std::size_t>(row) * stride;
            for (int x = 0; x < reader.Width(); ++x) {
                store(out, x, at(in, x));
            }
        }
    };
    if constexpr (!std::is_null_pointer_v<Row24>) {
        if (reader.BitCount() == 24) {
            for (int row = 0; row < reader.Height(); ++row) {
                row24(bits + static_cast<std::size_t>(row) * stride, reader.Row(row),
                      static_cast<std::size_t>(reader.Width()));
            }
            return result;
        }
    }
    if (reader.BitCount() == 24) {
        // Photographs and backgrounds: the colour is read straight from the bytes, without
        // asking the depth at every pixel.
        convert([](const std::uint8_t* row, int x) {
            return RgbColor{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        });
    } else {
        convert([&](const std::uint8_t* row, int x) { return reader.At(row, x); });
    }
    return result;
}

// True for a picture an 8-bit image can keep as it is: its rows must start where the image's
// layout puts them.
bool IsDisplayLayout8(const HDIB& dib) {
    const auto format = DibCheckFormat(dib.View());
    return format && !format->coreHeader && format->bitCount == 8 &&
           format->compression == kBiRgb && format->bitsOffset == CDibKTO::kBits8Offset;
}

} // namespace

SHOWSAVER_IMPLEMENT_SERIAL(CDibKTO, CObject, 0);

CDibKTO::CDibKTO() : m_nDepth(ScreenPixelDepth(ScreenColorDepth())) {}

CDibKTO::CDibKTO(int depth) : m_nDepth(NormalisedDepth(depth)) {}

CDibKTO::~CDibKTO() {
    Free();
}

void CDibKTO::Free() {
    Unlock();
    m_hDib.Reset();
}

int CDibKTO::Lock() {
    if (m_pLocked != nullptr || !m_hDib) {
        return 0;
    }
    m_pLocked = m_hDib.Data();
    return 1;
}

void CDibKTO::Unlock() {
    m_pLocked = nullptr;
}

int CDibKTO::GetWidth() const {
    return ImageWidth();
}

int CDibKTO::GetHeight() const {
    return ImageHeight();
}

int CDibKTO::ImageWidth() const {
    return m_hDib ? DibWidth(m_hDib) : 0;
}

int CDibKTO::ImageHeight() const {
    return m_hDib ? DibHeight(m_hDib) : 0;
}

Rect CDibKTO::GetRect() const {
    return {0, 0, GetWidth(), GetHeight()};
}

std::size_t CDibKTO::StrideFor(int width) const {
    const auto w = static_cast<std::size_t>(width);
    switch (m_nDepth) {
    case 8:
        return (w + 3) & ~std::size_t{3};
    case 16:
        return (w + w % 2) * 2;
    default:
        return 4 * w;
    }
}

std::size_t CDibKTO::BitsOffset() const {
    return m_nDepth == 8 ? kBits8Offset : kInfoHeaderSize;
}

int CDibKTO::GetStride() const {
    return m_hDib ? static_cast<int>(StrideFor(ImageWidth())) : 0;
}

bool CDibKTO::Create(int width, int height) {
    Free();
    if (width < 0 || height < 0 || width > kMaxDibSide || height > kMaxDibSide) {
        return false;
    }
    // DibCreate writes the header (planes 1, the depth) and, at 8 bits, a 256-entry table; its
    // rows have the layout's stride and start where the layout says.
    HDIB block = DibCreate(width, height, m_nDepth);
    if (!block) {
        return false;
    }
    const std::size_t imageBytes = StrideFor(width) * static_cast<std::size_t>(height);
    StoreField(block, kInfoColorsUsed, 0);
    // The 8-bit layout leaves the image size 0; the deeper ones give it.
    StoreField(block, kInfoSizeImage, m_nDepth == 8 ? 0u : static_cast<std::uint32_t>(imageBytes));
    if (m_nDepth == 8) {
        WriteDisplayColorTable(block.Data() + kInfoHeaderSize);
    }
    m_hDib = std::move(block);
    return true;
}

bool CDibKTO::SetDib(HDIB dib) {
    Free();
    switch (m_nDepth) {
    case 8:
        // Pictures are kept as they are; one whose rows lie elsewhere than the layout says
        // would send every later access to the wrong bytes, so it is refused instead.
        if (IsDisplayLayout8(dib)) {
            m_hDib = std::move(dib);
        }
        break;
    case 16:
        m_hDib = DibToRgb555(dib);
        break;
    default:
        m_hDib = DibToRgb32(dib);
        break;
    }
    return static_cast<bool>(m_hDib);
}

bool CDibKTO::AdoptPrepared(HDIB block) {
    Free();
    // A prepared block is already in the layout of its depth; anything else (another depth, a
    // table where none belongs, rows that don't fit) would send later accesses astray.
    const auto format = DibCheckFormat(block.View());
    if (format && !format->coreHeader && format->bitCount == m_nDepth &&
        format->compression == kBiRgb && format->bitsOffset == BitsOffset()) {
        m_hDib = std::move(block);
    }
    return static_cast<bool>(m_hDib);
}

bool CDibKTO::UsesPalette(const Palette* palette) const {
    return m_nDepth == 8 && palette != nullptr;
}

void CDibKTO::Draw(platform::DeviceContext dc, int x, int y) {
    platform::IGraphicsDevice* graphics = platform::Host().graphics;
    if (graphics == nullptr || !m_hDib) {
        return;
    }
    const int locked = Lock();
    (void)graphics->DrawDibBits(dc, x, y, m_hDib);
    if (locked == 1) {
        Unlock();
    }
}

std::uint8_t* CDibKTO::PixelAddress(int x, int y) {
    const int width = ImageWidth();
    const int height = ImageHeight();
    // Negative coordinates are refused too; callers keep them non-negative, but a stray one
    // must not reach memory before the rows.
    if (!m_hDib || x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    const int locked = Lock();
    std::uint8_t* address = m_hDib.Data() + BitsOffset() +
                            static_cast<std::size_t>(height - 1 - y) * StrideFor(width) +
                            static_cast<std::size_t>(x) * static_cast<std::size_t>(m_nDepth / 8);
    if (locked == 1) {
        Unlock();
    }
    return address;
}

std::uint32_t CDibKTO::GetPixel(int x, int y) {
    const std::uint8_t* p = PixelAddress(x, y);
    if (p == nullptr) {
        return 0;
    }
    switch (m_nDepth) {
    case 8:
        return *p;
    case 16:
        return LoadLE16(p);
    default:
        return LoadLE32(p);
    }
}

const std::uint8_t* CDibKTO::GetColorTable() {
    return m_nDepth == 8 && m_hDib ? m_hDib.Data() + kInfoHeaderSize : nullptr;
}

int CDibKTO::GetColorCount() {
    return m_nDepth == 8 && m_hDib ? static_cast<int>(DibNumColors(m_hDib)) : 0;
}

std::uint8_t* CDibKTO::GetBits() {
    return m_hDib ? m_hDib.Data() + BitsOffset() : nullptr;
}

void CDibKTO::Blit(CDibKTO& destination, int x, int y, int width, int height, int sourceX,
                   int sourceY, int key, int opacity, std::span<const std::uint8_t> mask,
                   bool matte, ColorRef matteColor) {
    (void)BlitWith(BlitPath::Fastest, destination, x, y, width, height, sourceX, sourceY, key,
                   opacity, mask, matte, matteColor);
}

bool CDibKTO::BlitWith(BlitPath path, CDibKTO& destination, int x, int y, int width, int height,
                       int sourceX, int sourceY, int key, int opacity,
                       std::span<const std::uint8_t> mask, bool matte, ColorRef matteColor) {
    const std::int64_t sourceWidth = ImageWidth();
    const std::int64_t sourceHeight = ImageHeight();
    const std::int64_t destinationWidth = destination.ImageWidth();
    const std::int64_t destinationHeight = destination.ImageHeight();
    // The callers clip, but the compositor still refuses what would reach outside either
    // image, so that no rectangle can make it write out of bounds.
    const auto inside = [](std::int64_t start, std::int64_t length, std::int64_t limit) {
        return start >= 0 && start + length <= limit;
    };
    if (!m_hDib || !destination.m_hDib || m_nDepth != destination.m_nDepth || width <= 0 ||
        height <= 0 || !inside(sourceX, width, sourceWidth) ||
        !inside(sourceY, height, sourceHeight) || !inside(x, width, destinationWidth) ||
        !inside(y, height, destinationHeight)) {
        return false;
    }
    if (!mask.empty() && mask.size() < static_cast<std::size_t>(sourceWidth) *
                                           static_cast<std::size_t>(sourceHeight)) {
        return false;
    }
    const int sourceLocked = Lock();
    const int destinationLocked = destination.Lock();
    const std::size_t bytesPerPixel = static_cast<std::size_t>(m_nDepth / 8);
    // Rows go from the bottom of the region upwards, which is forwards in memory.
    const auto sourceRow = static_cast<std::size_t>(sourceHeight - sourceY - height);
    const auto destinationRow = static_cast<std::size_t>(destinationHeight - y - height);
    BlitRows rows;
    rows.sourceStride = StrideFor(static_cast<int>(sourceWidth));
    rows.destinationStride = destination.StrideFor(static_cast<int>(destinationWidth));
    rows.source = GetBits() + sourceRow * rows.sourceStride +
                  static_cast<std::size_t>(sourceX) * bytesPerPixel;
    rows.destination = destination.GetBits() + destinationRow * rows.destinationStride +
                       static_cast<std::size_t>(x) * bytesPerPixel;
    if (!mask.empty()) {
        rows.maskStride = static_cast<std::size_t>(sourceWidth);
        rows.mask = mask.data() + sourceRow * rows.maskStride + static_cast<std::size_t>(sourceX);
    }
    rows.width = width;
    rows.height = height;
    BlitSettings settings;
    settings.depth = m_nDepth;
    settings.key = key;
    settings.opacity = opacity;
    settings.useMask = !mask.empty();
    settings.matte = matte;
    settings.matteColor = matteColor;
    BlitPixels(rows, settings, path);
    if (destinationLocked == 1) {
        destination.Unlock();
    }
    if (sourceLocked == 1) {
        Unlock();
    }
    return true;
}

HDIB DibToRgb555(const HDIB& dib) {
    return ConvertDib(dib, 16, [](std::uint8_t* row, int x, RgbColor c) {
        const unsigned value = (c.red / 8u) * 1024u + (c.green / 8u) * 32u + c.blue / 8u;
        row[2 * x] = static_cast<std::uint8_t>(value);
        row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
    });
}

HDIB DibToRgb32(const HDIB& dib) {
    return ConvertDib(
        dib, 32,
        [](std::uint8_t* row, int x, RgbColor c) {
            std::uint8_t* p = row + 4 * x;
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            p[3] = 0;
        },
        Rgb24RowToRgb32);
}

bool CreateImagePalette(Palette& palette, CDibKTO& image) {
    const int count = image.GetColorCount();
    const std::uint8_t* table = image.GetColorTable();
    if (count <= 0 || table == nullptr) {
        return false;
    }
    Palette entries(static_cast<std::size_t>(count));
    for (PaletteEntry& entry : entries) {
        entry = {table[2], table[1], table[0], 0};
        table += 4;
    }
    palette = std::move(entries);
    return true;
}

} // namespace showsaver
