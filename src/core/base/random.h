#pragma once

#include <cstdint>

namespace showsaver {

// The process-wide pseudo-random generator of the show. It is the classic C runtime
// generator (state x 214013 + 2531011, value = bits 16 to 30 of the state), so one seed gives
// the same show on every host. Hosts seed it from the clock; tests and the renderer use fixed
// seeds.
void SeedRandom(std::uint32_t seed);

// The next value, 0 to 32767.
[[nodiscard]] int NextRandom();

// random(n): the next value modulo n, so 0 to n - 1; 0 when n is not positive.
[[nodiscard]] int Random(int n);

} // namespace showsaver
