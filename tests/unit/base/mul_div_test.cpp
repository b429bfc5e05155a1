#include "core/base/mul_div.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsImpossibleResults) {
    struct Case {
        std::int32_t number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {1, 1, 2, 1},                 // 0.5 rounds up
        {3, 2, 4, 2},                 // 1.5 rounds up
        {4, 1, 3, 1},                 // 1.33 rounds down
        {5, 1, 3, 2},                 // 1.67 rounds up
        {-1, 1, 2, -1},               // -0.5 rounds away from zero
        {1, -1, 2, -1},               // the sign may come from either factor
        {7, 1, -2, -4},               // or from the denominator: -3.5 gives -4
        {-7, -1, -2, -4},             // two negatives and a negative denominator
        {0, -5, 3, 0},                // zero stays zero whatever the signs
        {65536, 65536, 65536, 65536}, // the product exceeds 32 bits on the way
        {1, 1, 0, -1},                // zero denominator
        {2147483647, 2, 1, -1},       // result too large
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

} // namespace
} // namespace showsaver
