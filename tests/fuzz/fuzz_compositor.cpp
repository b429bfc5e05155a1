// Random small pictures through the display converters and random regions through the
// compositor: nothing may read or write outside a block, whatever the headers claim, and the
// fast and portable blit loops must agree byte for byte.
#include "core/imaging/dib_kto.h"
#include "core/imaging/display_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace showsaver {
namespace {

// Writes the four bytes in the host's byte order; memcpy lets p sit at any alignment.
void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A block that is mostly a plausible picture: a 40 or 12-byte header with small sizes, a
// depth the converters meet, and a size near what the header asks for (sometimes short).
HDIB RandomDib(FuzzedDataProvider& in) {
    // One picture in eight gets the 12-byte core header; the rest get the 40-byte one.
    const bool core = in.ConsumeIntegralInRange(0, 7) == 0;
    // Sizes start at -2, so zero and negative widths and heights reach the converters as well.
    const int width = in.ConsumeIntegralInRange(-2, 40);
    const int height = in.ConsumeIntegralInRange(-2, 40);
    // Eight entries, so each index from 0 to 7 picks one depth.
    static constexpr int kDepths[] = {1, 4, 8, 16, 24, 32, 15, 2};
    const int bitCount = kDepths[in.ConsumeIntegralInRange(0, 7)];
    // One picture in eight claims a compression from 1 to 3; the rest claim none.
    const std::uint32_t compression =
        in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(1, 3) : 0;
    const std::uint32_t colorsUsed = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 300);
    const std::size_t headerSize = core ? 12 : 40;
    // With no colour count given, depths up to 8 bits get a full table: 8 bits gives 256 entries,
    // 24 bits gives none.
    const std::size_t tableEntries =
        colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0);
    // Rows are padded to whole 32-bit words. For example, width 5 at 24 bits gives (120 + 31) / 32
    // = 4 words, so 16 bytes.
    const std::size_t stride =
        width > 0 ? ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4 : 0;
    // Core headers use 3-byte table entries; 40-byte headers use 4-byte ones.
    std::size_t size = headerSize + tableEntries * (core ? 3 : 4) +
                       stride * static_cast<std::size_t>(std::max(height, 0));
    // The block ends up to 64 bytes short or 8 bytes long. It is never smaller than the header, so
    // the header writes below stay inside it.
    size = static_cast<std::size_t>(
        std::max<long>(static_cast<long>(headerSize),
                       static_cast<long>(size) + in.ConsumeIntegralInRange(-64, 8)));
    HDIB dib = HDIB::Allocate(size);
    std::uint8_t* p = dib.Data();
    // ConsumeBytes returns fewer bytes once the input runs out. Only those overwrite the start of
    // the block.
    const std::vector<std::uint8_t> filler = in.ConsumeBytes<std::uint8_t>(size);
    std::copy(filler.begin(), filler.end(), p);
    if (core) {
        Store32(p, 12);
        // The core header holds 16-bit sizes, stored low byte then high byte. A negative size
        // wraps into the high bit.
        p[4] = static_cast<std::uint8_t>(width);
        p[5] = static_cast<std::uint8_t>(width >> 8);
        p[6] = static_cast<std::uint8_t>(height);
        p[7] = static_cast<std::uint8_t>(height >> 8);
        p[8] = 1;
        p[9] = 0;
        p[10] = static_cast<std::uint8_t>(bitCount);
        p[11] = 0;
    } else {
        Store32(p, 40);
        Store32(p + 4, static_cast<std::uint32_t>(width));
        Store32(p + 8, static_cast<std::uint32_t>(height));
        p[12] = 1;
        p[13] = 0;
        p[14] = static_cast<std::uint8_t>(bitCount);
        p[15] = 0;
        Store32(p + 16, compression);
        Store32(p + 32, colorsUsed);
    }
    return dib;
}

void ConvertPictures(FuzzedDataProvider& in) {
    const HDIB dib = RandomDib(in);
    (void)ReduceDib8(dib);
    (void)StretchDib8(dib, in.ConsumeIntegralInRange(-1, 64), in.ConsumeIntegralInRange(-1, 64));
    (void)DibToRgb555(dib);
    (void)DibToRgb32(dib);
    // Each depth gets its own copy of the block, so no image shares it with another.
    for (const int depth : {8, 16, 32}) {
        CDibKTO image(depth);
        if (image.SetDib(DibCopy(dib))) {
            // Whatever was accepted must be walkable in the image's own layout.
            const int w = image.GetWidth();
            const int h = image.GetHeight();
            // Reads every pixel the image reports. If an image accepts a size larger than its
            // block, the read lands outside it.
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    (void)image.GetPixel(x, y);
                }
            }
        }
    }
}

void DitherRegion(FuzzedDataProvider& in) {
    const int width = in.ConsumeIntegralInRange(0, 48);
    const int height = in.ConsumeIntegralInRange(0, 48);
    // Channels reach far outside 0 to 255, so the ditherer sees values beyond a byte.
    const int low = in.ConsumeIntegralInRange(-2000, 255);
    const int high = in.ConsumeIntegralInRange(low, 2000);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint32_t>();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
    std::uint32_t state = seed;
    const auto next = [&] {
        // A linear congruential step. Taking the bits above the lowest eight avoids the low bits'
        // short cycles.
        state = state * 1664525u + 1013904223u;
        // The span high - low + 1 is at least 1 and at most 4001, so the modulo never divides by
        // zero.
        return low + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    const bool filtered = in.ConsumeBool();
    const bool ok = DitherToDisplay(
        width, height,
        [&](int, DitherColor* values) {
            for (int x = 0; x < width; ++x) {
                values[x] = {next(), next(), next()};
            }
        },
        [&](int row) { return out.data() + static_cast<std::size_t>(row) * width; },
        filtered ? DitherPixelFilter([](int, int, const DitherColor&, std::uint8_t index) {
            // The filter sets each index's low bit, so its result must replace the dithered index.
            return static_cast<std::uint8_t>(index | 1);
        })
                 : DitherPixelFilter());
    if (!ok) {
        std::abort(); // small regions always have their buffers
    }
}

void FillImage(CDibKTO& image, FuzzedDataProvider& in) {
    // The stride times the height covers the whole pixel block. A short input fills only its
    // start.
    const std::size_t bytes = static_cast<std::size_t>(image.GetStride()) * image.GetHeight();
    const std::vector<std::uint8_t> pixels = in.ConsumeBytes<std::uint8_t>(bytes);
    // Checked before copying, since a zero-sized image may have no bits.
    if (image.GetBits() != nullptr) {
        std::copy(pixels.begin(), pixels.end(), image.GetBits());
    }
}

void BlitRegions(FuzzedDataProvider& in) {
    static constexpr int kDepths[] = {8, 16, 32};
    const int depth = kDepths[in.ConsumeIntegralInRange(0, 2)];
    // Now and then the images differ in depth, which must be refused.
    const int destinationDepth =
        in.ConsumeIntegralInRange(0, 15) == 0 ? kDepths[in.ConsumeIntegralInRange(0, 2)] : depth;
    CDibKTO source(depth);
    CDibKTO fast(destinationDepth);
    CDibKTO portable(destinationDepth);
    const int sw = in.ConsumeIntegralInRange(0, 40);
    const int sh = in.ConsumeIntegralInRange(0, 40);
    const int dw = in.ConsumeIntegralInRange(0, 40);
    const int dh = in.ConsumeIntegralInRange(0, 40);
    // Images that can't be made end the run without a check.
    if (!source.Create(sw, sh) || !fast.Create(dw, dh) || !portable.Create(dw, dh)) {
        return;
    }
    FillImage(source, in);
    FillImage(fast, in);
    // The portable copy starts byte for byte like the fast one, so any later difference comes from
    // the blit loops.
    if (fast.GetBits() != nullptr) {
        std::copy(fast.GetBits(), fast.GetBits() + static_cast<std::size_t>(fast.GetStride()) * dh,
                  portable.GetBits());
    }
    const int x = in.ConsumeIntegralInRange(-8, 48);
    const int y = in.ConsumeIntegralInRange(-8, 48);
    const int w = in.ConsumeIntegralInRange(-2, 48);
    const int h = in.ConsumeIntegralInRange(-2, 48);
    const int sx = in.ConsumeIntegralInRange(-8, 48);
    const int sy = in.ConsumeIntegralInRange(-8, 48);
    // Keys go up to 0x1FF, beyond the 256 values an 8-bit pixel can hold.
    const int key = in.ConsumeBool() ? CDibKTO::kNoKey : in.ConsumeIntegralInRange(0, 0x1FF);
    // Opacity ranges below 0 and above 100.
    const int opacity = in.ConsumeBool() ? 100 : in.ConsumeIntegralInRange(-50, 200);
    std::vector<std::uint8_t> mask;
    if (in.ConsumeBool()) {
        // Usually exactly the source's size, sometimes short.
        const std::size_t full = static_cast<std::size_t>(sw) * sh;
        const std::size_t size =
            in.ConsumeBool() ? full : in.ConsumeIntegralInRange<std::size_t>(0, full);
        mask = in.ConsumeBytes<std::uint8_t>(size);
        // When the input ran short, the missing mask bytes are filled with 0x80.
        mask.resize(size, 0x80);
    }
    const bool matte = in.ConsumeBool();
    const ColorRef matteColor = in.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF;
    // Both loops get exactly the same arguments. Only the path differs.
    const bool a = source.BlitWith(BlitPath::Fastest, fast, x, y, w, h, sx, sy, key, opacity, mask,
                                   matte, matteColor);
    const bool b = source.BlitWith(BlitPath::Portable, portable, x, y, w, h, sx, sy, key, opacity,
                                   mask, matte, matteColor);
    // Both the results and the whole destination blocks must match, sizes included.
    if (a != b || fast.GetDib().View().size() != portable.GetDib().View().size() ||
        !std::equal(fast.GetDib().Data(), fast.GetDib().Data() + fast.GetDib().Size(),
                    portable.GetDib().Data())) {
        std::abort(); // the two loops must agree
    }
}

} // namespace
} // namespace showsaver

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    FuzzedDataProvider in(data, size);
    // The first value picks which of the three checks this input drives.
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        ConvertPictures(in);
        break;
    case 1:
        DitherRegion(in);
        break;
    default:
        BlitRegions(in);
        break;
    }
    return 0;
}
