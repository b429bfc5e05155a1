#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

namespace showsaver {

// The generated backgrounds of the show, each width × height pixels. The 24-bit variants are
// for deeper displays; the 8-bit variants hold display-palette indexes, dithered, with the
// display palette as colour table. Sizes that are not positive and allocation failures give
// null; inputs are never freed.

// Every pixel of one colour.
[[nodiscard]] HDIB SolidDib24(ColorRef color, int width, int height);

// A gradient from color1 to color2, one colour per column (horizontal) or per row. A plain
// vertical gradient has color1 on the top row and color2 on the bottom row; a mirrored one
// runs to color2 in the middle and back.
[[nodiscard]] HDIB GradientDib24(ColorRef color1, ColorRef color2, int width, int height,
                                 bool horizontal, bool mirrored);

// The middle part of a 1, 4, 8 or 24-bit picture, centred on black, each channel dimmed to
// channel × dimPercent div 100 (100 leaves it). Null for other depths.
[[nodiscard]] HDIB CenterDib24(const HDIB& picture, int width, int height, int dimPercent);

// A 1, 4, 8 or 24-bit picture repeated from the bottom-left corner. An empty picture leaves the
// result black. Null for other depths.
[[nodiscard]] HDIB TileDib24(const HDIB& picture, int width, int height);

// Paints the gradient into rect (top-down, right and bottom exclusive) of a 16, 24 or 32-bit
// picture: one colour per column counted from the rectangle's left edge or per row counted
// from its top edge, so that a plain vertical gradient starts with color1 at the top. The part
// of the rectangle outside the picture is not painted. False for other depths.
[[nodiscard]] bool GradientFillRect(HDIB& surface, const Rect& rect, ColorRef color1,
                                    ColorRef color2, bool horizontal, bool mirrored);

} // namespace showsaver
