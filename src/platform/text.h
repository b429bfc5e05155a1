#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

#include <string>
#include <string_view>

namespace showsaver::platform {

// A font as the shared fonts describe it.
struct TextFont {
    std::string face;
    // The height in device pixels; negative names the character height (the em square), positive
    // the whole cell, as the system's font creation takes it.
    int height = 0;
    // 400 normal, 700 bold.
    int weight = 400;
    // False draws every glyph pixel fully in the colour or not at all.
    bool antialiased = true;
};

struct TextExtent {
    int width = 0;
    int height = 0;
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// How a text is laid out in its rectangle: always from the top-left corner, never with '&'
// prefixes; either on one line (line ends are shown as characters, not obeyed) or broken
// between words to fit the rectangle's width (line ends obeyed).
enum class TextLayout { SingleLine, WordWrap };

// Measuring and drawing text in the shared fonts. Texts are UTF-8 (a sequence that is not is
// drawn as U+FFFD); a caller with text in the ANSI code page converts it first. A face the system
// does not have is replaced by "Arial". Every call runs on the show's window thread.
class ITextRenderer {
public:
    virtual ~ITextRenderer() = default;
    // The size of the text on one line: its advance width and the font's line height. An empty
    // text is 0 wide and one line high.
    [[nodiscard]] virtual TextExtent MeasureLine(const TextFont& font, std::string_view text) = 0;
    // The size of the text broken between words to fit width: the widest line and the height of
    // all lines.
    [[nodiscard]] virtual TextExtent MeasureWrapped(const TextFont& font, std::string_view text,
                                                    int width) = 0;
    // Draws the text into a 32-bit picture (rect in top-down pixels, clipped to it and to the
    // picture) in the colour, over a transparent background: pixels outside the glyphs keep
    // their value, including their fourth byte. False for a picture that is not 32 bits.
    [[nodiscard]] virtual bool DrawText(HDIB& surface, const TextFont& font, std::string_view text,
                                        const Rect& rect, ColorRef color, TextLayout layout) = 0;
};

} // namespace showsaver::platform
