// The compositor's throughput at the size of a full-HD frame, beside the physical limit of
// the plain copy (memcpy of the same bytes) and pixman doing the nearest equivalent operation.
// Run: build/default/tests/bench_blit --benchmark_min_time=0.2 (docs/performance.md has the
// exact command and the figures).

#include "core/imaging/dib_kto.h"
#include "core/imaging/display_palette.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#if defined(SHOWSAVER_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace showsaver {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int64_t kPixels = std::int64_t{kWidth} * kHeight;

// The blit modes, in the order of the benchmark arguments.
enum Mode { kPlain100, kPlain50, kKey100, kKey50, kMask, kMaskMatte };
const char* const kModeNames[] = {"plain100", "plain50", "key100", "key50", "mask", "mask+matte"};

void CountPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// A varied picture: no run of equal pixels, and at every seventh pixel the depth's transparent
// marker (the key modes then have pixels to skip).
void FillPicture(CDibKTO& image) {
    const int depth = image.GetDepth();
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t value = depth == 16 ? (seed >> 8) & 0x7FFF : (seed >> 8) & 0xFFFFFF;
            if ((x + y) % 7 == 0) {
                value = depth == 16 ? CDibKTO::kTransparent16 : CDibKTO::kTransparent32;
            }
            std::uint8_t* p = image.PixelAddress(x, y);
            std::memcpy(p, &value, static_cast<std::size_t>(depth / 8));
        }
    }
}

// A mask of soft values (a ramp), so that neither side can skip fully transparent or fully
// opaque pixels.
std::vector<std::uint8_t> MakeMask() {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(kPixels));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            mask[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(x + y);
        }
    }
    return mask;
}

// A source and a destination frame of the depth, both filled; false without memory.
bool MakeFrames(benchmark::State& state, CDibKTO& source, CDibKTO& destination) {
    if (!source.Create(kWidth, kHeight) || !destination.Create(kWidth, kHeight)) {
        state.SkipWithError("no memory");
        return false;
    }
    FillPicture(source);
    FillPicture(destination);
    return true;
}

void BM_Blit(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const auto mode = static_cast<Mode>(state.range(1));
    state.SetLabel(kModeNames[mode]);
    CDibKTO source(depth);
    CDibKTO destination(depth);
    if (!MakeFrames(state, source, destination)) {
        return;
    }
    const std::vector<std::uint8_t> mask = MakeMask();
    const bool masked = mode == kMask || mode == kMaskMatte;
    const int key = mode == kKey100 || mode == kKey50 ? 0 : CDibKTO::kNoKey;
    const int opacity = mode == kPlain50 || mode == kKey50 ? 50 : 100;
    const std::span<const std::uint8_t> useMask =
        masked ? std::span<const std::uint8_t>(mask) : std::span<const std::uint8_t>();
    for (auto _ : state) {
        source.Blit(destination, 0, 0, kWidth, kHeight, 0, 0, key, opacity, useMask,
                    mode == kMaskMatte, MakeColorRef(200, 100, 0));
        benchmark::DoNotOptimize(destination.GetBits());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_Blit)
    ->ArgsProduct({{32, 16}, {kPlain100, kPlain50, kKey100, kKey50, kMask, kMaskMatte}})
    ->Unit(benchmark::kMillisecond);

// The bytes of the plain copy, in one call.
void BM_Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(kPixels * state.range(0) / 8);
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_Memcpy)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_DitherToDisplay(benchmark::State& state) {
    // A 24-bit gradient picture, rows read as the dithering source.
    const std::size_t stride = static_cast<std::size_t>(kWidth) * 3;
    std::vector<std::uint8_t> picture(stride * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = picture.data() + y * stride + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
        }
    }
    const std::size_t outStride = (kWidth + 3) & ~3;
    std::vector<std::uint8_t> out(outStride * kHeight);
    const DitherRowSource source = [&](int row, DitherColor* values) {
        const std::uint8_t* p = picture.data() + static_cast<std::size_t>(row) * stride;
        for (int x = 0; x < kWidth; ++x, p += 3) {
            values[x] = {p[2], p[1], p[0]};
        }
    };
    const DitherRowTarget target = [&](int row) {
        return out.data() + static_cast<std::size_t>(row) * outStride;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(DitherToDisplay(kWidth, kHeight, source, target));
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_DitherToDisplay)->Unit(benchmark::kMillisecond);

#if defined(SHOWSAVER_HAVE_PIXMAN)
// pixman on the same pixel buffers: SRC copies, OVER with an a8 mask blends (the source
// formats carry no alpha, so the mask alone decides, as in the compositor's mask mode).
void BM_Pixman(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const bool over = state.range(1) != 0;
    state.SetLabel(over ? "OVER a8 mask" : "SRC");
    const pixman_format_code_t format = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_x1r5g5b5;
    CDibKTO source(depth);
    CDibKTO destination(depth);
    if (!MakeFrames(state, source, destination)) {
        return;
    }
    std::vector<std::uint8_t> mask = MakeMask();
    pixman_image_t* src = pixman_image_create_bits(
        format, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(source.GetBits()),
        source.GetStride());
    pixman_image_t* dst = pixman_image_create_bits(
        format, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(destination.GetBits()),
        destination.GetStride());
    pixman_image_t* msk = pixman_image_create_bits(
        PIXMAN_a8, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(mask.data()), kWidth);
    for (auto _ : state) {
        pixman_image_composite32(over ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, over ? msk : nullptr,
                                 dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(destination.GetBits());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(msk);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    CountPixels(state);
}
BENCHMARK(BM_Pixman)->ArgsProduct({{32, 16}, {0, 1}})->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace showsaver

BENCHMARK_MAIN();
