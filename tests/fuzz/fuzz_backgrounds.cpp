// Random small pictures, with headers built from the input (any size field, depth, compression
// and colour count, blocks cut short), through the background generators, the scaling routines
// and the sprite preparation at random sizes, zooms, phases and keys: every routine must refuse
// or produce a walkable picture of the size it promises, without touching memory outside the
// blocks it was given.
#include "core/imaging/backgrounds.h"
#include "core/imaging/resample.h"
#include "core/imaging/sprite_prepare.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace showsaver;

// Hands out the input's bytes; zero once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    std::uint32_t Word() { return Byte() | (std::uint32_t{Byte()} << 8); }
    std::uint32_t Dword() { return Word() | (Word() << 16); }
    // A value in [low, low + span).
    int Range(int low, int span) { return low + static_cast<int>(Word() % span); }
    bool Flag() { return (Byte() & 1) != 0; }
    std::size_t Remaining() const { return m_size - m_offset; }
    const std::uint8_t* Rest() const { return m_data + m_offset; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A picture whose header comes from the input: mostly a well-formed one of a random depth and
// size, sometimes with any field, and a block that may end before its rows do.
HDIB MakePicture(Input& in) {
    static constexpr int kDepths[] = {1, 4, 8, 15, 16, 24, 32, 2};
    const int depth = kDepths[in.Byte() % 8];
    const int width = in.Range(0, 40);
    const int height = in.Range(0, 40);
    HDIB dib = DibCreate(width, height, depth == 15 ? 16 : depth);
    if (!dib) {
        return {};
    }
    std::uint8_t* header = dib.Data();
    header[14] = static_cast<std::uint8_t>(depth);
    const std::uint8_t mutation = in.Byte();
    if (mutation & 0x01) {
        Put32(header + 16, in.Byte() % 4); // compression
    }
    if (mutation & 0x02) {
        Put32(header + 32, in.Word()); // colours used
    }
    if (mutation & 0x04) {
        Put32(header, in.Flag() ? 12 : in.Byte()); // header size
    }
    if (mutation & 0x08) {
        Put32(header + 4, in.Dword()); // width
        Put32(header + 8, in.Dword()); // height
    }
    // The rest of the block: table and rows from the input, possibly cut short.
    Bytes block = dib.Release();
    std::size_t size = block.size();
    if (mutation & 0x10) {
        size = std::min<std::size_t>(size, in.Word());
    }
    block.resize(size);
    const std::size_t copied = std::min(in.Remaining() / 2, size > 40 ? size - 40 : 0);
    std::copy(in.Rest(), in.Rest() + copied,
              block.begin() + static_cast<std::ptrdiff_t>(size - copied));
    return HDIB(std::move(block));
}

void CheckPicture(const HDIB& dib, int width, int height, int bitCount) {
    if (!dib) {
        return;
    }
    const auto f = DibCheckFormat(dib.View());
    if (!f || f->width != width || f->height != height || f->bitCount != bitCount) {
        std::abort();
    }
}

void CheckSprite(const PreparedSprite& sprite, int bitCount) {
    if (!sprite.pixels) {
        if (!sprite.mask.empty()) {
            std::abort();
        }
        return;
    }
    const auto f = DibCheckFormat(sprite.pixels.View());
    if (!f || f->bitCount != bitCount) {
        std::abort();
    }
    if (!sprite.mask.empty() && sprite.mask.size() != static_cast<std::size_t>(f->width) *
                                                          static_cast<std::size_t>(f->height)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const int width = in.Range(-2, 70);
    const int height = in.Range(-2, 70);
    const ColorRef c1 = in.Dword() & 0xFFFFFF;
    const ColorRef c2 = in.Dword() & 0xFFFFFF;
    const bool horizontal = in.Flag();
    const bool mirrored = in.Flag();
    const int dim = in.Range(-50, 200);

    SpritePreparation options;
    options.keyColor = {in.Byte(), in.Byte(), in.Byte()};
    options.tolerance = in.Range(-10, 130);
    options.keyEnabled = in.Flag();
    options.scaleX = in.Flag() ? 100 : in.Range(-10, 410);
    options.scaleY = in.Flag() ? 100 : in.Range(-10, 410);
    options.phaseCount = in.Range(-1, 12);
    options.maskWanted = in.Flag();
    const Rect rect{in.Range(-20, 80), in.Range(-20, 80), in.Range(-20, 80), in.Range(-20, 80)};

    const HDIB picture = MakePicture(in);

    CheckPicture(SolidDib8(c1, width, height), width, height, 8);
    CheckPicture(SolidDib24(c1, width, height), width, height, 24);
    CheckPicture(GradientDib8(c1, c2, width, height, horizontal, mirrored), width, height, 8);
    CheckPicture(GradientDib24(c1, c2, width, height, horizontal, mirrored), width, height, 24);
    CheckPicture(CenterDib8(picture, width, height, dim), width, height, 8);
    CheckPicture(CenterDib24(picture, width, height, dim), width, height, 24);
    CheckPicture(TileDib8(picture, width, height), width, height, 8);
    CheckPicture(TileDib24(picture, width, height), width, height, 24);
    const int depth = DibBitCount(picture);
    CheckPicture(ResampleDib(picture, width, height), width, height, depth);
    CheckPicture(StretchDib24(picture, width, height), width, height, 24);
    CheckPicture(ShrinkDib24(picture, width, height), width, height, 24);

    HDIB surface = DibCopy(picture);
    (void)GradientFillRect(surface, rect, c1, c2, horizontal, mirrored);

    CheckSprite(PrepareSprite8(picture, options), 8);
    CheckSprite(PrepareSprite16(picture, options), 16);
    CheckSprite(PrepareSprite32(picture, options), 32);
    CheckPicture(DibToRgba32(picture), DibWidth(picture), DibHeight(picture), 32);
    CheckPicture(DibFlatten(picture, c1), DibWidth(picture), DibHeight(picture), 24);
    return 0;
}
