#include "core/base/bytes.h"
#include "hosts/headless/screen_rows.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using headless::WidenRow555;
using headless::WidenRow555Plain;

// Bytes past a row's end, which no conversion may touch.
constexpr std::uint8_t kGuard = 0xA7;
constexpr std::size_t kGuardBytes = 16;

using RowLoop = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

// The target bytes of a row of the given pixels, with the guard bytes after it.
Bytes Widened(RowLoop widen, const std::vector<std::uint16_t>& pixels) {
    Bytes source;
    for (const std::uint16_t pixel : pixels) {
        AppendLE16(source, pixel);
    }
    Bytes target(pixels.size() * 4 + kGuardBytes, kGuard);
    widen(target.data(), source.data(), pixels.size());
    return target;
}

TEST(ScreenRows, FiveBitFieldsWidenByRepeatingTheirTopBits) {
    struct Case {
        std::uint16_t pixel;
        std::uint8_t blue, green, red;
    };
    // Worked by hand: a field v becomes (v << 3) | (v >> 2).
    const Case cases[] = {
        {0x0000, 0x00, 0x00, 0x00}, {0x7FFF, 0xFF, 0xFF, 0xFF}, // 31 → 248 | 7
        {0xFFFF, 0xFF, 0xFF, 0xFF},                             // bit 15 carries nothing
        {0x8000, 0x00, 0x00, 0x00}, {0x0421, 0x08, 0x08, 0x08}, // 1 → 8 | 0
        {0x5294, 0xA5, 0xA5, 0xA5},                             // 20 → 160 | 5
        {0x07D1, 0x8C, 0xF7, 0x08}, // red 1, green 30 → 240 | 7, blue 17 → 136 | 4
        {0x7C00, 0x00, 0x00, 0xFF}, {0x03E0, 0x00, 0xFF, 0x00}, {0x001F, 0xFF, 0x00, 0x00},
    };
    for (const RowLoop widen : {RowLoop{WidenRow555}, RowLoop{WidenRow555Plain}}) {
        // One row of every case, repeated so that the fast loop sees each of them in every lane.
        std::vector<std::uint16_t> pixels;
        for (int repeat = 0; repeat < 5; ++repeat) {
            for (const Case& c : cases) {
                pixels.push_back(c.pixel);
            }
        }
        const Bytes target = Widened(widen, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Case& c = cases[i % std::size(cases)];
            SCOPED_TRACE(::testing::Message() << "pixel " << i << " = " << std::hex << c.pixel);
            EXPECT_EQ(target[4 * i], c.blue);
            EXPECT_EQ(target[4 * i + 1], c.green);
            EXPECT_EQ(target[4 * i + 2], c.red);
            EXPECT_EQ(target[4 * i + 3], 0);
        }
        for (std::size_t at = pixels.size() * 4; at < target.size(); ++at) {
            EXPECT_EQ(target[at], kGuard) << "past the row's end at byte " << at;
        }
    }
}

// A row loop, with whether this CPU runs it.
struct FastLoop {
    const char* name;
    RowLoop run;
    bool runs;
};
std::vector<FastLoop> FastLoops() {
    std::vector<FastLoop> loops;
#if defined(__SSE2__)
    loops.push_back({"SSE2", headless::WidenRow555Sse2, true});
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    loops.push_back({"AVX2", headless::WidenRow555Avx2, __builtin_cpu_supports("avx2") != 0});
#endif
    return loops;
}

TEST(ScreenRows, TheVectorLoopsGiveThePlainLoopsBytesForAnyWidthAndStart) {
    // Every 16-bit value once, in a scrambled order, read from odd source and target addresses
    // and cut into rows of widths around the loops' step of sixteen pixels.
    Bytes source(2 * 65536 + 8);
    for (std::uint32_t i = 0; i < 65536; ++i) {
        const std::uint32_t value = (i * 40503u) & 0xFFFFu;
        source[2 * i + 3] = static_cast<std::uint8_t>(value);
        source[2 * i + 4] = static_cast<std::uint8_t>(value >> 8);
    }
    const std::size_t widths[] = {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 47, 100, 1023, 65536};
    const std::size_t sourceStarts[] = {3, 4, 5};
    const std::size_t targetStarts[] = {0, 1, 2, 3};
    for (const FastLoop& loop : FastLoops()) {
        if (!loop.runs) {
            continue;
        }
        for (const std::size_t width : widths) {
            for (const std::size_t sourceStart : sourceStarts) {
                for (const std::size_t targetStart : targetStarts) {
                    SCOPED_TRACE(::testing::Message()
                                 << loop.name << ", width " << width << ", source at "
                                 << sourceStart << ", target at " << targetStart);
                    const std::size_t bytes = targetStart + width * 4 + kGuardBytes;
                    Bytes fast(bytes, kGuard);
                    Bytes plain(bytes, kGuard);
                    loop.run(fast.data() + targetStart, source.data() + sourceStart, width);
                    WidenRow555Plain(plain.data() + targetStart, source.data() + sourceStart,
                                     width);
                    ASSERT_EQ(fast, plain);
                    for (std::size_t at = targetStart + width * 4; at < bytes; ++at) {
                        ASSERT_EQ(fast[at], kGuard) << "past the row's end at byte " << at;
                    }
                }
            }
        }
    }
}

TEST(ScreenRows, ThirtyTwoBitRowsKeepTheColourBytesAndClearTheFourthOnEveryLoop) {
    // Pixel n holds the bytes 4n, 4n + 1, 4n + 2, 4n + 3 (mod 256): the copy keeps the first three
    // and writes 0 for the fourth, at odd addresses and widths around the vector step.
    Bytes source(4 * 300 + 3);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    std::vector<FastLoop> loops = {{"plain", headless::CopyColours32, true},
                                   {"chosen", headless::CopyRow32, true}};
#if defined(__x86_64__) && defined(__GNUC__)
    loops.push_back({"AVX2", headless::CopyColours32Avx2, __builtin_cpu_supports("avx2") != 0});
#endif
    for (const FastLoop& loop : loops) {
        if (!loop.runs) {
            continue;
        }
        for (const std::size_t width : {0, 1, 15, 16, 17, 33, 300}) {
            for (const std::size_t start : {0, 1, 3}) {
                SCOPED_TRACE(::testing::Message()
                             << loop.name << ", width " << width << ", at " << start);
                Bytes target(start + width * 4 + kGuardBytes, kGuard);
                loop.run(target.data() + start, source.data() + start, width);
                for (std::size_t at = 0; at < target.size(); ++at) {
                    const std::size_t byte = at - start;
                    if (at < start || byte >= width * 4) {
                        ASSERT_EQ(target[at], kGuard) << "outside the row at byte " << at;
                    } else if (byte % 4 == 3) {
                        ASSERT_EQ(target[at], 0) << "fourth byte at " << at;
                    } else {
                        ASSERT_EQ(target[at], source[at]) << "colour byte at " << at;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace showsaver
