#pragma once

#include "core/base/bytes.h"

#include <string>

namespace showsaver {

// A Flash movie's stage size in pixels, as its clip window is placed by.
struct SwfStageSize {
    int width = 640;
    int height = 480;
    friend bool operator==(const SwfStageSize&, const SwfStageSize&) = default;
};

// The stage size from the start of an SWF file: the frame-size rectangle of an uncompressed
// movie (signature "FWS" in any case), in twips. A compressed movie, a short file, or a stage
// below 10 pixels either way gives 640 × 480.
[[nodiscard]] SwfStageSize ReadSwfStageSize(ByteView header);
// The same for the file at path; 640 × 480 when it can't be opened (a network address included).
[[nodiscard]] SwfStageSize ReadSwfStageSizeFromFile(const std::string& path);

} // namespace showsaver
