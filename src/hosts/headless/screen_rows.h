#pragma once

#include <cstddef>
#include <cstdint>

namespace showsaver::headless {

// Rows of frame pixels turned into the screen's 32-bit pixels (blue, green, red, 0 in memory).
// Each writes count × 4 bytes at target and reads count pixels at source; neither needs any
// alignment.

// 32-bit frame pixels, whose fourth byte the screen keeps at 0: the colour bytes copied, the
// fourth byte cleared, with the fastest loop this CPU runs.
void CopyRow32(std::uint8_t* target, const std::uint8_t* source, std::size_t count);

// The same, one pixel at a time: the loop of CPUs without AVX2 and of every row's end.
void CopyColours32(std::uint8_t* target, const std::uint8_t* source, std::size_t count);

#if defined(__x86_64__) && defined(__GNUC__)
// The same in AVX2 registers, for CPUs that have AVX2 only (CopyRow32 checks at run time).
[[gnu::target("avx2")]] void CopyColours32Avx2(std::uint8_t* target, const std::uint8_t* source,
                                               std::size_t count);
#endif

// 16-bit 5-5-5 pixels (little-endian words, bit 15 carries nothing), each five-bit field widened
// to eight bits by repeating its top bits (31 becomes 255), with the fastest loop this build has.
void WidenRow555(std::uint8_t* target, const std::uint8_t* source, std::size_t count);

// The same, one pixel at a time: the loop of builds without SSE2 and of every row's end.
void WidenRow555Plain(std::uint8_t* target, const std::uint8_t* source, std::size_t count);

#if defined(__SSE2__)
// The same, sixteen pixels a step in SSE2 registers; the same bytes as the plain loop.
void WidenRow555Sse2(std::uint8_t* target, const std::uint8_t* source, std::size_t count);
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same in AVX2 registers, for CPUs that have AVX2 only (WidenRow555 checks at run time).
[[gnu::target("avx2")]] void WidenRow555Avx2(std::uint8_t* target, const std::uint8_t* source,
                                             std::size_t count);
#endif

} // namespace showsaver::headless
