#pragma once

#include "core/base/geometry.h"

#include <cstdint>
#include <vector>

namespace showsaver {

// What repainting a rectangle costs beyond its pixels, in pixels: the compose and presentation
// calls, the clipping of every sprite against it and the presentation's margin.
inline constexpr std::int64_t kRepaintRectCost = 4096;

// Whether repainting the smallest rectangle holding both a and b costs no more than repainting a
// and the parts of b outside it, each with its own cost per rectangle.
[[nodiscard]] bool JoinsCheaply(const Rect& a, const Rect& b);

// Appends the parts of r outside cut (none when cut covers r, r itself when they do not
// overlap): the bands above and below cut at r's full width, then the parts left and right of
// cut between them. The parts never overlap one another or cut.
void AppendOutside(const Rect& r, const Rect& cut, std::vector<Rect>& parts);

// Turns the dirty list into rectangles no two of which overlap, covering the same pixels and no
// pixel twice: taken in list order, overlapping rectangles are joined into their bounding box
// where that costs no more than keeping them apart (the earlier one takes the joined rectangle's
// place), and otherwise the later one keeps only its parts outside the earlier one. Rectangles
// that overlap nothing, empty ones included, stay as they are and in their order.
void MergeDirtyRects(std::vector<Rect>& rects);

} // namespace showsaver
