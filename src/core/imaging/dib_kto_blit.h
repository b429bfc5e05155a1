#pragma once

#include "core/imaging/dib.h"
#include "core/imaging/dib_kto.h"

#include <cstddef>
#include <cstdint>

namespace showsaver {

// The rows of one clipped blit region, from its bottom row upwards (forwards in memory).
struct BlitRows {
    std::uint8_t* destination = nullptr;
    std::size_t destinationStride = 0;
    const std::uint8_t* source = nullptr;
    std::size_t sourceStride = 0;
    const std::uint8_t* mask = nullptr; // null without a mask
    std::size_t maskStride = 0;
    int width = 0;
    int height = 0;
};

struct BlitSettings {
    int depth = 32;
    int key = CDibKTO::kNoKey;
    int opacity = 100;
    bool useMask = false;
    bool matte = false;
    ColorRef matteColor = 0;
};

// The compositor's pixel work: picks the row loop for the mode once, then runs it over every
// row. The region must already lie inside both images.
void BlitPixels(const BlitRows& rows, const BlitSettings& settings, BlitPath path);

} // namespace showsaver
