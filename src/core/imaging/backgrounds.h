#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

namespace showsaver {

// The generated backgrounds of the show, each width × height pixels. The 24-bit variants are
// for deeper displays; the 8-bit variants hold display-palette indexes, dithered, with the
// display palette as colour table. Sizes that are not positive and allocation failures give
// null; inputs are never freed.

// Every pixel of one colour (in 8 bits, the dithered mixture of indexes approximating it).
[[nodiscard]] HDIB SolidDib8(ColorRef color, int width, int height);
[[nodiscard]] HDIB SolidDib24(ColorRef color, int width, int height);

// A gradient from color1 to color2, one colour per column (horizontal) or per row. A plain
// vertical gradient has color1 on the top row and color2 on the bottom row; a mirrored one
// runs to color2 in the middle and back. In 8 bits the exact colour of every pixel is dithered.
[[nodiscard]] HDIB GradientDib8(ColorRef color1, ColorRef color2, int width, int height,
                                bool horizontal, bool mirrored);
[[nodiscard]] HDIB GradientDib24(ColorRef color1, ColorRef color2, int width, int height,
                                 bool horizontal, bool mirrored);

// The middle part of a 1, 4, 8 or 24-bit picture, centred on black, each channel dimmed to
// channel × dimPercent div 100 (100 leaves it). In 8 bits the result is cleared to index 0 and
// the error diffusion runs over the copied rectangle alone. Null for other depths.
[[nodiscard]] HDIB CenterDib8(const HDIB& picture, int width, int height, int dimPercent);
[[nodiscard]] HDIB CenterDib24(const HDIB& picture, int width, int height, int dimPercent);

// A 1, 4, 8 or 24-bit picture repeated from the bottom-left corner. An empty picture leaves the
// result cleared. In 8 bits the tile is dithered once and its indexes repeated. Null for other
// depths.
[[nodiscard]] HDIB TileDib8(const HDIB& picture, int width, int height);
[[nodiscard]] HDIB TileDib24(const HDIB& picture, int width, int height);

// Paints the gradient into rect (top-down, right and bottom exclusive) of a 16, 24 or 32-bit
// picture: one colour per column counted from the rectangle's left edge or per row counted
// from its top edge, so that a plain vertical gradient starts with color1 at the top. The part
// of the rectangle outside the picture is not painted. False for other depths.
[[nodiscard]] bool GradientFillRect(HDIB& surface, const Rect& rect, ColorRef color1,
                                    ColorRef color2, bool horizontal, bool mirrored);

} // namespace showsaver
