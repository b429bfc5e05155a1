/*
 * Splits a rectangle into solid-coloured pieces that together approximate a gradient: 64 vertical
 * strips, 64 horizontal bands, or a 32 × 32 grid of cells. Each piece's colour comes from
 * GradientColor, a per-channel linear mix of two colours. Each piece's edges come from Edge, so
 * neighbouring pieces share their edges and the last piece ends exactly at the rectangle's far
 * side.
 */
#include "core/ui/gradient_fill.h"

#include <cstdint>

namespace showsaver {

namespace {

constexpr int kStrips = 64;
constexpr int kRuleSteps = 63;
constexpr int kCells = 32;

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, int i) {
    // The bytes are promoted to int, so the sum cannot wrap. Example: a = 0, b = 255, i = 32 gives
    // (32 × 255) / 63 = 129 after truncation; i = 0 gives a and i = 63 gives b.
    return static_cast<std::uint8_t>((i * b + (kRuleSteps - i) * a) / kRuleSteps);
}

// The edge of part i of n along an extent starting at origin, truncated as the fills have always
// placed them.
int Edge(int origin, int extent, int i, int n) {
    // A piece's right edge and the next piece's left edge use the same formula, so pieces never
    // overlap or leave gaps. Example: width 100 and n 64 give strip 1 the edges 1 and 3.
    return origin + (i * extent) / n;
}

} // namespace

RgbColor GradientColor(RgbColor c1, RgbColor c2, int i) {
    return {Mix(c1.red, c2.red, i), Mix(c1.green, c2.green, i), Mix(c1.blue, c2.blue, i)};
}

std::vector<ColoredRect> GradientStripsH(const Rect& rect, RgbColor c1, RgbColor c2) {
    std::vector<ColoredRect> strips;
    strips.reserve(kStrips);
    const int width = rect.Width();
    for (int i = 0; i < kStrips; ++i) {
        strips.push_back({{Edge(rect.left, width, i, kStrips), rect.top,
                           Edge(rect.left, width, i + 1, kStrips), rect.bottom},
                          GradientColor(c1, c2, i)});
    }
    return strips;
}

std::vector<ColoredRect> GradientStripsV(const Rect& rect, RgbColor c1, RgbColor c2) {
    std::vector<ColoredRect> bands;
    bands.reserve(kStrips);
    const int height = rect.Height();
    for (int i = 0; i < kStrips; ++i) {
        bands.push_back({{rect.left, Edge(rect.top, height, i, kStrips), rect.right,
                          Edge(rect.top, height, i + 1, kStrips)},
                         GradientColor(c1, c2, i)});
    }
    return bands;
}

std::vector<ColoredRect> GradientCells2D(const Rect& rect, RgbColor c1, RgbColor c2) {
    std::vector<ColoredRect> cells;
    cells.reserve(kCells * kCells);
    // The rule's value at 32 of 63 lies a little past halfway from c1 to c2. It ends the first
    // half of each row's blend and starts the second half.
    const RgbColor middle = GradientColor(c1, c2, kCells);
    const int width = rect.Width();
    const int height = rect.Height();
    for (int row = 0; row < kCells; ++row) {
        // The rule runs over 64 steps; 32 rows and cells take every second one.
        const int j = 2 * row;
        // Row 0 runs from c1 to the middle colour, and the last row (j = 62) runs from almost the
        // middle colour to almost c2.
        const RgbColor rowStart = GradientColor(c1, middle, j);
        const RgbColor rowEnd = GradientColor(middle, c2, j);
        const int top = Edge(rect.top, height, row, kCells);
        const int bottom = Edge(rect.top, height, row + 1, kCells);
        for (int column = 0; column < kCells; ++column) {
            cells.push_back({{Edge(rect.left, width, column, kCells), top,
                              Edge(rect.left, width, column + 1, kCells), bottom},
                             GradientColor(rowStart, rowEnd, 2 * column)});
        }
    }
    return cells;
}

} // namespace showsaver
