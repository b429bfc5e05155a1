// Throughput of the scaling and sprite-preparation routines, in destination megapixels per
// second. Run: build/default/tests/bench_imaging --benchmark_min_time=0.2
#include "core/imaging/resample.h"
#include "core/imaging/sprite_prepare.h"
#include "support/dib_builders.h"

#include <benchmark/benchmark.h>

namespace showsaver {
namespace {

// A picture with structure in every channel, so that no routine meets a uniform shortcut.
HDIB Picture(int width, int height, int bitCount) {
    return testing::PaintDib(width, height, bitCount, [](int x, int r) {
        return RgbaColor{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(r * 3),
                         static_cast<std::uint8_t>((x ^ r) & 0xFF),
                         static_cast<std::uint8_t>((x + r) & 0xFF)};
    });
}

void CountPixels(benchmark::State& state, std::int64_t pixels) {
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ResampleDib(benchmark::State& state) {
    const int sourceWidth = static_cast<int>(state.range(0));
    const int sourceHeight = static_cast<int>(state.range(1));
    const HDIB picture = Picture(sourceWidth, sourceHeight, 24);
    for (auto _ : state) {
        HDIB result = ResampleDib(picture, 1920, 1080);
        benchmark::DoNotOptimize(result.Data());
    }
    CountPixels(state, 1920 * 1080);
}
// 4K to 1080p (area averaging) and 640 × 480 to 1080p (bilinear at a working size of 1922 ×
// 1081).
BENCHMARK(BM_ResampleDib)->Args({3840, 2160})->Args({640, 480})->Unit(benchmark::kMillisecond);

void BM_StretchDib24(benchmark::State& state) {
    const int bitCount = static_cast<int>(state.range(0));
    const HDIB picture = Picture(640, 480, bitCount);
    for (auto _ : state) {
        HDIB result = StretchDib24(picture, 1920, 1080);
        benchmark::DoNotOptimize(result.Data());
    }
    CountPixels(state, 1920 * 1080);
}
// 24-bit pictures and 32-bit ones, which add the checkerboard.
BENCHMARK(BM_StretchDib24)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ShrinkDib24(benchmark::State& state) {
    const HDIB frame = Picture(1920, 1080, 32);
    for (auto _ : state) {
        HDIB result = ShrinkDib24(frame, 160, 120);
        benchmark::DoNotOptimize(result.Data());
    }
    CountPixels(state, 1920 * 1080);
}
BENCHMARK(BM_ShrinkDib24)->Unit(benchmark::kMillisecond);

void BM_PrepareSprite32(benchmark::State& state) {
    const HDIB picture = Picture(256, 256, 32);
    SpritePreparation options;
    options.scaleX = static_cast<int>(state.range(0));
    options.scaleY = static_cast<int>(state.range(0));
    options.maskWanted = true;
    const auto side = std::int64_t{256} * options.scaleX / 100;
    for (auto _ : state) {
        PreparedSprite sprite = PrepareSprite32(picture, options);
        benchmark::DoNotOptimize(sprite.pixels.Data());
    }
    CountPixels(state, side * side);
}
// Unscaled, and at 150 % through the smooth resample.
BENCHMARK(BM_PrepareSprite32)->Arg(100)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace showsaver

BENCHMARK_MAIN();
