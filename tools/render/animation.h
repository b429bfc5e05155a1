#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace showsaver::render {

// One frame of an animation: 8-bit RGB pixels, top row first, three bytes per pixel.
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    [[nodiscard]] bool operator==(const RgbFrame&) const = default;
};

// A screen of 32-bit BGRX pixels (top row first) as an RGB frame, scaled to percent of its size
// (1 to 100; each frame pixel is the average of the screen pixels it covers). Sides never go
// below one pixel.
[[nodiscard]] RgbFrame FrameFromBgrx(const std::uint8_t* bgrx, int width, int height, int percent);

enum class AnimationFormat { Png, Gif };

// The format a file name asks for by its extension (".png" or ".gif", any letter case).
[[nodiscard]] std::optional<AnimationFormat> AnimationFormatOfPath(const std::string& path);

// Writes frames as they come into an animated PNG (APNG) or GIF that loops forever, every frame
// shown for the same delay. After the first frame, only the rectangle that changed since the
// previous frame is stored. All frames must have the first frame's size.
class AnimationWriter {
public:
    virtual ~AnimationWriter() = default;

    // Opens path for an animation of frameCount frames (at least 1; an animated PNG names its
    // frame count before the first frame), each shown delayMs milliseconds. Nothing, with the
    // reason in error, when the file can't be made.
    [[nodiscard]] static std::unique_ptr<AnimationWriter> Open(const std::string& path,
                                                               AnimationFormat format,
                                                               int frameCount, int delayMs,
                                                               std::string& error);

    // Adds the next frame; false, with the reason in Error(), when it can't be written.
    [[nodiscard]] virtual bool Add(const RgbFrame& frame) = 0;
    // Ends the file after the last frame; false when frames are missing or it can't be written.
    [[nodiscard]] virtual bool Finish() = 0;
    [[nodiscard]] const std::string& Error() const { return m_error; }

protected:
    std::string m_error;
};

// The smallest rectangle holding every pixel where two frames of the same size differ, as
// left, top, width, height; width 0 when they are equal.
struct ChangedArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
[[nodiscard]] ChangedArea FindChangedArea(const RgbFrame& before, const RgbFrame& after);

} // namespace showsaver::render
