#pragma once

#include "core/base/geometry.h"

namespace showsaver {

// The comment box's margins around its text, in pixels.
inline constexpr int kCommentMarginX = 20;
inline constexpr int kCommentMarginY = 6;

// Where the comment box's text and off-screen picture go. The host measures the text: it takes
// MeasureArea(), measures the comment in font 5 word-wrapped, centred and without prefix
// processing, and hands the measured rectangle to LayOutComment.
struct CommentLayout {
    // The box's client rectangle.
    Rect box;
    // The measured text grown back by the margins.
    Rect textRect;
    // The text's vertical offset: centred when it fits, 0 (and then scrolling) when it is taller.
    int offset = 0;
    // True when the comment is not empty and taller than the box.
    bool scrolls = false;
    // The off-screen picture's size: the client rectangle less 1 pixel on every side.
    int bitmapWidth = 0;
    int bitmapHeight = 0;
};

// The rectangle the host measures the comment in: the client rectangle less the margins.
[[nodiscard]] Rect CommentMeasureArea(const Rect& box);

// The layout for a box's client rectangle and the text's measured rectangle (an empty comment
// neither fits nor scrolls: it is simply not drawn).
[[nodiscard]] CommentLayout LayOutComment(const Rect& box, const Rect& measured, bool commentEmpty);

// Where the comment is drawn for a given offset: the text rectangle less the margins, moved down
// by the offset.
[[nodiscard]] Rect CommentDrawRect(const CommentLayout& layout, int offset);

// The inner frame drawn on the off-screen picture: its rectangle reduced by 2 at the right and
// bottom (the frame's right and bottom pixels sit on the last but one row and column).
[[nodiscard]] Rect CommentInnerFrame(const CommentLayout& layout);

// The counter behind the comment's scrolling, advanced by the 100 ms timer. Its cycle: 50 ticks
// at the top, one pixel up per tick until the text's bottom has risen above the box's bottom,
// 50 ticks at the end, 5 ticks with the box empty, and again from the top.
class CommentScroller {
public:
    // The counter value at which the box is drawn without its text.
    static constexpr int kHiddenCounter = -5;

    CommentScroller() = default;
    explicit CommentScroller(const CommentLayout& layout);

    // One timer tick; true when the box has to be redrawn.
    [[nodiscard]] bool Tick();

    [[nodiscard]] int Counter() const { return m_counter; }
    [[nodiscard]] int Offset() const { return m_offset; }
    // The text is left out while the counter stands at kHiddenCounter.
    [[nodiscard]] bool TextVisible() const { return m_counter != kHiddenCounter; }

private:
    bool m_scrolls = false;
    int m_textBottom = 0;
    int m_boxBottom = 0;
    int m_counter = 0;
    int m_offset = 0;
};

} // namespace showsaver
