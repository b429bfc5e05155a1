#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

#include <vector>

namespace showsaver {

// One solid rectangle of a gradient fill.
struct ColoredRect {
    Rect rect;
    RgbColor color;
    friend bool operator==(const ColoredRect&, const ColoredRect&) = default;
};

// The gradients' colour rule per channel: (i × c2 + (63 − i) × c1) / 63, for i from 0 to 63.
[[nodiscard]] RgbColor GradientColor(RgbColor c1, RgbColor c2, int i);

// The 64 strips of FillGradientH: vertical strips across the width, from c1 at the left to c2 at
// the right. Strip i runs from left + (i × width) / 64 to the next strip's edge; on rectangles
// narrower than 64 pixels some strips are empty.
[[nodiscard]] std::vector<ColoredRect> GradientStripsH(const Rect& rect, RgbColor c1, RgbColor c2);

// The 64 bands of FillGradientV: horizontal bands down the height, from c1 at the top to c2 at
// the bottom, their edges at top + (i × height) / 64.
[[nodiscard]] std::vector<ColoredRect> GradientStripsV(const Rect& rect, RgbColor c1, RgbColor c2);

// The 32 × 32 cells of FillGradient2D, row by row. With m the rule's value at 32 between c1 and
// c2, row j (0, 2, … 62) runs from the rule's value at j between c1 and m to that between m and
// c2, and cell k (0, 2, … 62) of the row takes the rule's value at k between those two. Cell edges
// are at left + (column × width) / 32 and top + (row × height) / 32.
[[nodiscard]] std::vector<ColoredRect> GradientCells2D(const Rect& rect, RgbColor c1, RgbColor c2);

} // namespace showsaver
