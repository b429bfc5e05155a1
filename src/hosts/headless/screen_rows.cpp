#include "hosts/headless/screen_rows.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace showsaver::headless {

namespace {

// The screen's pixels are handled as 32-bit words whose bytes are blue, green, red, 0 in memory.
static_assert(std::endian::native == std::endian::little);

using RowLoop = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

// The AVX2 loop where this CPU runs AVX2, the other one otherwise; asked once per loop.
[[nodiscard]] RowLoop Fastest([[maybe_unused]] RowLoop avx2, RowLoop other) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) {
        return avx2;
    }
#endif
    return other;
}

// The fields of a 5-5-5 pixel moved to the top five bits of their bytes (blue in the low byte),
// then each byte's top three bits repeated below them: (v << 3) | (v >> 2) for every field. Bit
// 15 falls outside every mask.
[[nodiscard]] std::uint32_t Widen555(std::uint32_t pixel) {
    const std::uint32_t top =
        ((pixel << 3) & 0x0000F8u) | ((pixel << 6) & 0x00F800u) | ((pixel << 9) & 0xF80000u);
    return top | ((top >> 5) & 0x070707u);
}

} // namespace

void WidenRow555Plain(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel =
            Widen555(std::uint32_t{source[2 * i]} | (std::uint32_t{source[2 * i + 1]} << 8));
        std::memcpy(target + 4 * i, &pixel, 4);
    }
}

#if defined(__SSE2__)
namespace {

// Eight pixels as two registers of four screen pixels each. In 16-bit lanes, blue and green
// go to the top five bits of the low and the high byte, red to the top five bits of the low byte
// of a second word; each byte's top three bits repeated below them; the words interleaved into
// blue, green, red, 0.
struct Widened555x8 {
    __m128i low;
    __m128i high;
};
[[nodiscard]] Widened555x8 Widen555x8(__m128i pixels) {
    const __m128i blueGreenTop = _mm_or_si128(
        _mm_and_si128(_mm_slli_epi16(pixels, 3), _mm_set1_epi16(0x00F8)),
        _mm_and_si128(_mm_slli_epi16(pixels, 6), _mm_set1_epi16(static_cast<short>(0xF800))));
    const __m128i blueGreen = _mm_or_si128(
        blueGreenTop, _mm_and_si128(_mm_srli_epi16(blueGreenTop, 5), _mm_set1_epi16(0x0707)));
    const __m128i redTop = _mm_and_si128(_mm_srli_epi16(pixels, 7), _mm_set1_epi16(0x00F8));
    const __m128i red = _mm_or_si128(redTop, _mm_srli_epi16(redTop, 5));
    return {_mm_unpacklo_epi16(blueGreen, red), _mm_unpackhi_epi16(blueGreen, red)};
}

} // namespace

void WidenRow555Sse2(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    std::size_t i = 0;
    // Both source vectors are loaded before any store: frame and screen rows may lie a multiple
    // of 4 KiB apart, where a load right after a store to the same low address bits waits for it.
    for (; i + 16 <= count; i += 16) {
        const auto* from = reinterpret_cast<const __m128i*>(source + 2 * i);
        auto* to = reinterpret_cast<__m128i*>(target + 4 * i);
        const Widened555x8 first = Widen555x8(_mm_loadu_si128(from));
        const Widened555x8 second = Widen555x8(_mm_loadu_si128(from + 1));
        _mm_storeu_si128(to, first.low);
        _mm_storeu_si128(to + 1, first.high);
        _mm_storeu_si128(to + 2, second.low);
        _mm_storeu_si128(to + 3, second.high);
    }
    WidenRow555Plain(target + 4 * i, source + 2 * i, count - i);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels a step in 32-byte registers, as Widen555x8 does in each 16-byte half; the
// interleave works within the halves, so the halves are put back in order before the stores.
[[gnu::target("avx2")]] void WidenRow555Avx2(std::uint8_t* target, const std::uint8_t* source,
                                             std::size_t count) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * i));
        const __m256i blueGreenTop = _mm256_or_si256(
            _mm256_and_si256(_mm256_slli_epi16(pixels, 3), _mm256_set1_epi16(0x00F8)),
            _mm256_and_si256(_mm256_slli_epi16(pixels, 6),
                             _mm256_set1_epi16(static_cast<short>(0xF800))));
        const __m256i blueGreen =
            _mm256_or_si256(blueGreenTop, _mm256_and_si256(_mm256_srli_epi16(blueGreenTop, 5),
                                                           _mm256_set1_epi16(0x0707)));
        const __m256i redTop =
            _mm256_and_si256(_mm256_srli_epi16(pixels, 7), _mm256_set1_epi16(0x00F8));
        const __m256i red = _mm256_or_si256(redTop, _mm256_srli_epi16(redTop, 5));
        // Pixels 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i low = _mm256_unpacklo_epi16(blueGreen, red);
        const __m256i high = _mm256_unpackhi_epi16(blueGreen, red);
        auto* to = reinterpret_cast<__m256i*>(target + 4 * i);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
    }
    WidenRow555Plain(target + 4 * i, source + 2 * i, count - i);
}
#endif

void WidenRow555(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const RowLoop widen = Fastest(WidenRow555Avx2, WidenRow555Sse2);
#elif defined(__SSE2__)
    static const RowLoop widen = WidenRow555Sse2;
#else
    static const RowLoop widen = WidenRow555Plain;
#endif
    widen(target, source, count);
}

void CopyColours32(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + 4 * i, 4);
        pixel &= 0x00FFFFFFu;
        std::memcpy(target + 4 * i, &pixel, 4);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels a step in 32-byte vectors, all loaded before any is stored: the frame and the
// screen rows often lie a multiple of 4 KiB apart, where a load right after a store to the same
// low address bits would wait for it.
[[gnu::target("avx2")]] void CopyColours32Avx2(std::uint8_t* target, const std::uint8_t* source,
                                               std::size_t count) {
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* from = reinterpret_cast<const __m256i*>(source + 4 * i);
        auto* to = reinterpret_cast<__m256i*>(target + 4 * i);
        const __m256i a = _mm256_loadu_si256(from);
        const __m256i b = _mm256_loadu_si256(from + 1);
        _mm256_storeu_si256(to, _mm256_and_si256(a, colour));
        _mm256_storeu_si256(to + 1, _mm256_and_si256(b, colour));
    }
    CopyColours32(target + 4 * i, source + 4 * i, count - i);
}
#endif

void CopyRow32(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const RowLoop copy = Fastest(CopyColours32Avx2, CopyColours32);
#else
    static const RowLoop copy = CopyColours32;
#endif
    copy(target, source, count);
}

} // namespace showsaver::headless
