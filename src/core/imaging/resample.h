#pragma once

#include "core/imaging/dib.h"

namespace showsaver {

// Smooth scaling of a 24 or 32-bit picture to width × height (both positive): area averaging
// when both sides shrink, bilinear interpolation otherwise, with a working size enlarged by
// (target ÷ source − 1) on a side that grows twice or more and the surplus cropped off at the
// top and at the right afterwards. The result has the picture's depth; a picture of its own
// size comes back as a copy. Null for other depths, empty pictures, sizes that are not positive
// or too large, and when memory runs out.
[[nodiscard]] HDIB ResampleDib(const HDIB& picture, int width, int height);

// The picture at width × height in 24 bits, from 1, 4, 8, 15, 16, 24 or 32 bits: first smoothly
// resampled when the size changes (pictures that can't be resampled are sampled as they are),
// then sampled row by row with averaged column spans. 32-bit pixels are composited over a grey
// and white checkerboard of 5-pixel cells by their fourth byte. Null for other depths, empty
// pictures and sizes that are not positive.
[[nodiscard]] HDIB StretchDib24(const HDIB& picture, int width, int height);

// The same sampling without the smooth step and without the checkerboard (32-bit pixels give
// their blue, green and red only): a cheap reduction for the preview.
[[nodiscard]] HDIB ShrinkDib24(const HDIB& picture, int width, int height);

} // namespace showsaver
