#include "core/base/random.h"

#include <atomic>

namespace showsaver {

namespace {

constexpr std::uint32_t kMultiplier = 214013;
constexpr std::uint32_t kIncrement = 2531011;

// Only the show thread draws numbers; the atomic keeps a stray draw elsewhere well defined.
std::atomic<std::uint32_t> g_state{1};

} // namespace

void SeedRandom(std::uint32_t seed) {
    g_state.store(seed, std::memory_order_relaxed);
}

int NextRandom() {
    const std::uint32_t state = g_state.load(std::memory_order_relaxed) * kMultiplier + kIncrement;
    g_state.store(state, std::memory_order_relaxed);
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int Random(int n) {
    // A range of 0 has no values; the modulo would divide by zero.
    return n > 0 ? NextRandom() % n : 0;
}

} // namespace showsaver
