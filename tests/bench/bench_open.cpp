// Package open to first presented frame on the headless host, for a show whose background is a
// 3840 × 2160 picture (a PNG that makes the package about 20 MB, or a JPEG), played full screen
// at 3840 × 2160 and 32 bits: the whole way, and its stages one by one.
// Run: build/default/tests/bench_open (docs/performance.md has the exact command and the figures).

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/imaging/jpeg_file.h"
#include "core/imaging/png_file.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "hosts/headless/headless_player.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <png.h>
#include <string>

namespace showsaver {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

enum Format { kPng, kJpeg };
const char* const kFormatNames[] = {"png", "jpeg"};

// A photograph-like picture: smooth colour ramps with fine noise, which neither PNG nor JPEG can
// squeeze much (the PNG comes out near 20 MB).
Bytes Samples() {
    Bytes samples(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t seed = 2026;
    std::size_t at = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 8);
            samples[at++] = static_cast<std::uint8_t>(x * 150 / kWidth + (noise & 0xFF) % 100);
            samples[at++] =
                static_cast<std::uint8_t>(y * 150 / kHeight + (noise >> 8 & 0xFF) % 100);
            samples[at++] =
                static_cast<std::uint8_t>((x + y) * 75 / kWidth + (noise >> 16 & 0xFF) % 100);
        }
    }
    return samples;
}

Bytes PictureFile(Format format) {
    const Bytes samples = Samples();
    if (format == kJpeg) {
        return testing::WriteJpeg(kWidth, kHeight, 3, samples, 95);
    }
    testing::PngPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y) {
        const auto row = samples.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        picture.rows.emplace_back(row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return testing::WritePng(picture);
}

// The packages and the background pictures as files, made once for the whole run.
struct Fixture {
    testing::TempFolder folder;
    std::string package[2];
    std::string picture[2];
    std::uint64_t packageBytes[2] = {};

    Fixture() {
        std::filesystem::create_directories(folder.Path() / "scratch");
        for (const Format format : {kPng, kJpeg}) {
            const Bytes file = PictureFile(format);
            picture[format] = (folder.Path() / (format == kPng ? "back.png" : "back.jpg")).string();
            (void)authoring::WriteBytesToFile(picture[format], file);
            authoring::DocumentSpec document;
            document.backgroundType = kBackgroundPicture;
            document.pictureFit = 0; // stretched: the picture has the screen's size
            document.backgroundPicturePath = format == kPng ? "back.png" : "back.jpg";
            document.backgroundPicture = file;
            authoring::PackageContents contents;
            contents.saverName = "Open Bench";
            contents.noSplash = 1;
            contents.document = authoring::WriteDocument(document);
            const Bytes bytes = authoring::BuildPackage(contents);
            package[format] =
                (folder.Path() / (std::string(kFormatNames[format]) + ".pkg")).string();
            (void)authoring::WriteBytesToFile(package[format], bytes);
            packageBytes[format] = bytes.size();
        }
    }
    [[nodiscard]] headless::PlayerOptions Options(Format format) const {
        headless::PlayerOptions options;
        options.modulePath = package[format];
        options.width = kWidth;
        options.height = kHeight;
        options.bitsPerPixel = 32;
        options.scratchFolder = folder.Slash() + "scratch/";
        return options;
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

void Describe(benchmark::State& state, Format format) {
    state.SetLabel(kFormatNames[format]);
    state.counters["package_MB"] =
        static_cast<double>(TheFixture().packageBytes[format]) / (1024.0 * 1024.0);
}

// The whole way: start-up and window creation to the first frame on the screen. The headless
// screen (the pretended display) is made and the window destroyed outside the timing.
void BM_OpenToFirstFrame(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    const Fixture& fixture = TheFixture();
    Describe(state, format);
    for (auto _ : state) {
        state.PauseTiming();
        headless::HeadlessHost host;
        auto player = std::make_unique<headless::HeadlessPlayer>(host, fixture.Options(format));
        state.ResumeTiming();
        const bool created = player->Create();
        state.PauseTiming();
        if (!created || player->Screen().presented.empty()) {
            state.SkipWithError("the show did not open");
            break;
        }
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Arg(kPng)->Arg(kJpeg)->Unit(benchmark::kMillisecond);

// The stages, each timed alone on an opened show: the package header read and inflated, the
// document read (which decodes its background picture), the decoding of the picture file alone,
// the background built for the screen, turned into the screen's format and refreshed (composed
// and presented whole), and a compose and present of the whole stage alone.
enum Stage { kHeader, kDocument, kDecode, kBackground, kComposePresent };
const char* const kStageNames[] = {"header", "document", "decode", "background", "compose+present"};

void BM_OpenStage(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    const auto stage = static_cast<Stage>(state.range(1));
    const Fixture& fixture = TheFixture();
    Describe(state, format);
    state.SetLabel(std::string(kFormatNames[format]) + " " + kStageNames[stage]);
    headless::HeadlessHost host;
    headless::HeadlessPlayer player(host, fixture.Options(format));
    ShowView* view = player.Create() ? player.Show().View() : nullptr;
    if (view == nullptr) {
        state.SkipWithError("the show did not open");
        return;
    }
    for (auto _ : state) {
        switch (stage) {
        case kHeader:
            benchmark::DoNotOptimize(ReadPackageHeader());
            break;
        case kDocument:
            benchmark::DoNotOptimize(TheDocument().LoadShowDocument());
            break;
        case kDecode: {
            HDIB picture = format == kPng ? ReadPngFile(fixture.picture[format])
                                          : ReadJpegFile(fixture.picture[format]);
            benchmark::DoNotOptimize(picture.Data());
            break;
        }
        case kBackground:
            // The show's own way: built, turned into the screen's format and refreshed once.
            view->BuildBackground(kWidth, kHeight);
            player.Screen().presented.clear();
            break;
        case kComposePresent:
            view->ComposeAndPresentAll();
            player.Screen().presented.clear();
            break;
        }
    }
}
BENCHMARK(BM_OpenStage)
    ->ArgsProduct({{kPng, kJpeg}, {kHeader, kDocument, kDecode, kBackground, kComposePresent}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace showsaver

BENCHMARK_MAIN();
