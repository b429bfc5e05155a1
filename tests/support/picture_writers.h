#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace showsaver::testing {

// A PNG picture to be written in memory with libpng: rows top-down, in the file's own sample
// layout (packed for depths below 8, big-endian for 16).
struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 8;
    int colorType = 0; // PNG_COLOR_TYPE_*
    bool interlaced = false;
    std::vector<std::uint8_t> palette;            // red, green, blue per entry
    std::vector<std::uint8_t> transparency;       // tRNS alpha values (palette pictures)
    std::optional<std::uint16_t> transparentGrey; // tRNS grey value (grey pictures)
    std::optional<double> gamma;
    std::vector<Bytes> rows;
};
[[nodiscard]] Bytes WritePng(const PngPicture& picture);

// A baseline JPEG written in memory with the IJG library from top-down samples: 1 component
// (grey) or 3 (red, green, blue).
[[nodiscard]] Bytes WriteJpeg(int width, int height, int components, const Bytes& samples,
                              int quality = 95);
// A four-component JPEG from top-down samples of cyan, magenta, yellow and black, stored as they
// are given (Adobe's files hold the inks inverted: 255 is no ink). Kept as CMYK or converted to
// YCCK by the writer; with the Adobe marker (which also says whether it is YCCK) or without.
[[nodiscard]] Bytes WriteCmykJpeg(int width, int height, const Bytes& inks, bool ycck,
                                  bool adobeMarker);

} // namespace showsaver::testing
