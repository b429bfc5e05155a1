#pragma once

#include <cstdint>

namespace showsaver {

// number × numerator ÷ denominator with a 64-bit intermediate, rounded to the nearest integer
// with halves away from zero, as the window system's MulDiv computes it (scaling code depends
// on that rounding). A zero denominator or a result outside ±2147483647 gives −1.
[[nodiscard]] constexpr std::int32_t MulDiv(std::int32_t number, std::int32_t numerator,
                                            std::int32_t denominator) {
    if (denominator == 0) {
        return -1;
    }
    std::int64_t product = std::int64_t{number} * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Division truncates towards zero, so half the divisor moves away from zero first.
    const std::int64_t half = divisor / 2;
    const std::int64_t result =
        product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (result > 2147483647 || result < -2147483647) {
        return -1;
    }
    return static_cast<std::int32_t>(result);
}

} // namespace showsaver
