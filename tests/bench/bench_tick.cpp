// A whole show tick on the headless host (sprite steps, dirty rectangles and their merge,
// compose, present; no frames written), with the pixels each tick composes and presents and, in
// the same run, the presentation of those rectangles beside memcpy of the same pixels.
// Run: build/default/tests/bench_tick (docs/performance.md has the exact command and the figures).

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/imaging/dib.h"
#include "core/package/show_document.h"
#include "hosts/headless/headless_player.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <memory>
#include <png.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

constexpr int kSpriteSide = 128;

// How a sprite's picture is drawn: its own alpha (mask blend), a key colour (keyed copy), or
// neither (plain copy).
enum Kind { kAlpha, kKeyed, kOpaque };
const char* const kKindNames[] = {"alpha", "keyed", "opaque"};

// A 128 × 128 disc of one colour: soft-edged with alpha, on the magenta key, or on a grey square.
Bytes SpritePicture(Kind kind, int index) {
    testing::PngPicture picture;
    picture.width = kSpriteSide;
    picture.height = kSpriteSide;
    picture.colorType = kind == kAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const auto red = static_cast<std::uint8_t>(40 + index * 53);
    const auto green = static_cast<std::uint8_t>(200 - index * 31);
    const auto blue = static_cast<std::uint8_t>(90 + index * 17);
    const int centre2 = kSpriteSide - 1;
    const int rim = kSpriteSide * kSpriteSide;
    const int inner = rim / 4;
    for (int y = 0; y < kSpriteSide; ++y) {
        Bytes row;
        for (int x = 0; x < kSpriteSide; ++x) {
            const int dx = 2 * x - centre2;
            const int dy = 2 * y - centre2;
            const int distance2 = dx * dx + dy * dy;
            const bool inside = distance2 <= rim;
            if (kind == kAlpha) {
                const int alpha = distance2 <= inner ? 255
                                  : inside           ? 255 * (rim - distance2) / (rim - inner)
                                                     : 0;
                row.insert(row.end(), {red, green, blue, static_cast<std::uint8_t>(alpha)});
            } else if (kind == kKeyed) {
                row.insert(row.end(),
                           {inside ? red : std::uint8_t{255}, inside ? green : std::uint8_t{0},
                            inside ? blue : std::uint8_t{255}});
            } else {
                row.insert(row.end(),
                           {inside ? red : std::uint8_t{128}, inside ? green : std::uint8_t{128},
                            inside ? blue : std::uint8_t{128}});
            }
        }
        picture.rows.push_back(std::move(row));
    }
    return testing::WritePng(picture);
}

// A gradient show with count sprites of the kind, spread over the screen and moving in straight
// lines at 5 to 15 pixels a tick, bouncing at the edges; standing still when not moving.
Bytes ShowPackage(int count, Kind kind, bool moving) {
    authoring::DocumentSpec document;
    document.backgroundType = kBackgroundGradient;
    document.gradientColour1 = 0x602010;
    document.gradientColour2 = 0x1080F0;
    for (int i = 0; i < count; ++i) {
        authoring::SpriteSpec sprite;
        sprite.picturePath = "sprite.png";
        sprite.picture = SpritePicture(kind, i % 8);
        sprite.transparent = kind == kKeyed ? 1 : 0;
        sprite.keyRed = 255;
        sprite.keyBlue = 255;
        sprite.x = (i * 97) % 560;
        sprite.y = (i * 61) % 400;
        sprite.vx = (i % 2 == 0 ? 1 : -1) * (100 + (i * 37) % 200);
        sprite.vy = (i % 3 == 0 ? -1 : 1) * (100 + (i * 53) % 200);
        sprite.motion = moving ? 1 : 0;
        sprite.edgeMode = 2; // bounce
        document.sprites.push_back(std::move(sprite));
    }
    authoring::PackageContents contents;
    contents.saverName = "Tick Bench";
    contents.noSplash = 1;
    contents.document = authoring::WriteDocument(document);
    return authoring::BuildPackage(contents);
}

// Thread CPU time in seconds: steadier than the wall clock on a busy machine.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A show opened on the headless host and played past its beginning.
struct PlayingShow {
    testing::TempFolder folder;
    headless::HeadlessHost host;
    std::unique_ptr<headless::HeadlessPlayer> player;

    PlayingShow(const Bytes& package, int width, int height, int depth) {
        const std::string path = (folder.Path() / "show.pkg").string();
        const std::string scratch = folder.Slash() + "scratch/";
        std::filesystem::create_directories(scratch);
        if (!authoring::WriteBytesToFile(path, package)) {
            return;
        }
        headless::PlayerOptions options;
        options.modulePath = path;
        options.width = width;
        options.height = height;
        options.bitsPerPixel = depth;
        options.seed = 7;
        options.scratchFolder = scratch;
        player = std::make_unique<headless::HeadlessPlayer>(host, options);
        if (!player->Create()) {
            player.reset();
            return;
        }
        for (int tick = 0; tick < 8; ++tick) {
            player->Tick();
        }
    }
    [[nodiscard]] ShowStage* Stage() const { return player ? player->Show().View() : nullptr; }
};

std::uint64_t Area(const std::vector<Rect>& rects) {
    std::uint64_t pixels = 0;
    for (const Rect& rect : rects) {
        pixels +=
            static_cast<std::uint64_t>(rect.Width()) * static_cast<std::uint64_t>(rect.Height());
    }
    return pixels;
}

// Seconds per run of the rectangles through the headless screen's transfer (as the stage hands
// them over) and through memcpy of the same pixels between two screen-sized buffers, timed over
// the same number of repetitions.
struct PresentTimes {
    double transfer = 0;
    double memcpy = 0;
};
PresentTimes TimePresentation(headless::HeadlessScreen& screen, const CDibKTO& frame,
                              const std::vector<Rect>& rects) {
    const ByteView block = frame.GetDib().View();
    const int frameHeight = frame.GetHeight();
    std::vector<std::uint8_t> from(screen.Pixels().size());
    std::vector<std::uint8_t> to(screen.Pixels().size());
    const auto rowBytes = static_cast<std::size_t>(screen.Width()) * 4;
    constexpr int kRepetitions = 5;
    PresentTimes times;
    // The two alternate, so that changes in the machine's load spread over both.
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        for (int pass = 0; pass < 2; ++pass) {
            const double start = CpuSeconds();
            for (const Rect& rect : rects) {
                if (pass == 0) {
                    platform::FrameTransfer transfer;
                    transfer.destination = rect;
                    transfer.sourceX = rect.left;
                    transfer.sourceRow = frameHeight - rect.bottom;
                    transfer.info = block.first(kInfoHeaderSize);
                    transfer.bits = block.subspan(kInfoHeaderSize);
                    screen.TransferFrameRect(platform::DeviceContext{1}, transfer);
                } else {
                    const auto offset = static_cast<std::size_t>(rect.left) * 4;
                    const auto bytes = static_cast<std::size_t>(rect.Width()) * 4;
                    for (int y = rect.top; y < rect.bottom; ++y) {
                        std::memcpy(to.data() + static_cast<std::size_t>(y) * rowBytes + offset,
                                    from.data() + static_cast<std::size_t>(y) * rowBytes + offset,
                                    bytes);
                    }
                    benchmark::ClobberMemory();
                }
            }
            (pass == 0 ? times.transfer : times.memcpy) += (CpuSeconds() - start) / kRepetitions;
        }
    }
    screen.presented.clear();
    return times;
}

// Arguments: sprite count, kind, screen height (1080 or 2160, at 16:9), depth (8, 16 or 32),
// and whether the sprites move.
void BM_Tick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto kind = static_cast<Kind>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const int width = height * 16 / 9;
    const int depth = static_cast<int>(state.range(3));
    const bool moving = state.range(4) != 0;
    state.SetLabel(std::string(kKindNames[kind]) + (moving ? "" : " still"));
    PlayingShow show(ShowPackage(count, kind, moving), width, height, depth);
    ShowStage* stage = show.Stage();
    if (stage == nullptr || stage->Frame() == nullptr) {
        state.SkipWithError("the show did not open");
        return;
    }
    headless::HeadlessScreen& screen = show.player->Screen();
    screen.presented.clear();
    const std::uint64_t composedBefore = stage->ComposedPixels();
    std::uint64_t presented = 0;
    for (auto _ : state) {
        show.player->Tick();
        presented += Area(screen.presented);
        screen.presented.clear();
    }
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["composed_px"] =
        static_cast<double>(stage->ComposedPixels() - composedBefore) / ticks;
    state.counters["presented_px"] = static_cast<double>(presented) / ticks;

    // The presentation of one tick's rectangles beside memcpy of their pixels, from ticks played
    // after the timed ones (the stage's frame is what they presented).
    if (depth == 8) {
        return;
    }
    std::vector<Rect> rects;
    constexpr int kReplayedTicks = 10;
    for (int tick = 0; tick < kReplayedTicks; ++tick) {
        show.player->Tick();
        rects.insert(rects.end(), screen.presented.begin(), screen.presented.end());
        screen.presented.clear();
    }
    const PresentTimes times = TimePresentation(screen, *stage->Frame(), rects);
    state.counters["present_ms"] = times.transfer / kReplayedTicks * 1e3;
    state.counters["memcpy_ms"] = times.memcpy / kReplayedTicks * 1e3;
    state.counters["x_memcpy"] = times.memcpy > 0 ? times.transfer / times.memcpy : 0;
}

void TickArguments(benchmark::internal::Benchmark* bench) {
    for (const int height : {1080, 2160}) {
        for (const int depth : {32, 16}) {
            for (const int kind : {kAlpha, kKeyed, kOpaque}) {
                for (const int count : {10, 50, 200}) {
                    bench->Args({count, kind, height, depth, 1});
                }
            }
        }
    }
    // The 8-bit stage, and the idle tick: a show where nothing moves.
    bench->Args({50, kKeyed, 1080, 8, 1});
    bench->Args({50, kAlpha, 2160, 32, 0});
    bench->ArgNames({"sprites", "kind", "height", "depth", "moving"});
}
BENCHMARK(BM_Tick)->Apply(TickArguments)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace showsaver

BENCHMARK_MAIN();
