#include "core/ui/comment_scroll.h"

namespace showsaver {

namespace {

// 5 seconds of 100 ms ticks at the top before scrolling starts.
constexpr int kTopPauseTicks = 50;
// Set when the end is reached: 50 ticks at the end, then the box stays empty from −5 to −1.
constexpr int kEndCounter = -55;

Rect Deflate(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

} // namespace

Rect CommentMeasureArea(const Rect& box) {
    return Deflate(box, kCommentMarginX, kCommentMarginY);
}

CommentLayout LayOutComment(const Rect& box, const Rect& measured, bool commentEmpty) {
    CommentLayout layout;
    layout.box = box;
    layout.textRect = Deflate(measured, -kCommentMarginX, -kCommentMarginY);
    const int boxHeight = box.Height();
    const int textHeight = layout.textRect.Height();
    if (textHeight <= boxHeight) {
        layout.offset = (boxHeight - textHeight) / 2;
    } else {
        layout.scrolls = !commentEmpty;
    }
    const Rect bitmap = Deflate(box, 1, 1);
    // A box too small for the 1-pixel border gets no picture rather than a negative size.
    layout.bitmapWidth = bitmap.Width() > 0 ? bitmap.Width() : 0;
    layout.bitmapHeight = bitmap.Height() > 0 ? bitmap.Height() : 0;
    return layout;
}

Rect CommentDrawRect(const CommentLayout& layout, int offset) {
    Rect r = CommentMeasureArea(layout.textRect);
    r.top += offset;
    r.bottom += offset;
    return r;
}

Rect CommentInnerFrame(const CommentLayout& layout) {
    return {0, 0, layout.bitmapWidth - 2, layout.bitmapHeight - 2};
}

CommentScroller::CommentScroller(const CommentLayout& layout)
    : m_scrolls(layout.scrolls), m_textBottom(layout.textRect.bottom),
      m_boxBottom(layout.box.bottom), m_offset(layout.offset) {}

bool CommentScroller::Tick() {
    if (!m_scrolls) {
        return false;
    }
    ++m_counter;
    if (m_counter == kHiddenCounter || m_counter == 0) {
        m_offset = 0;
        return true;
    }
    if (m_counter > kTopPauseTicks) {
        --m_offset;
        if (m_textBottom + m_offset < m_boxBottom) {
            m_counter = kEndCounter;
        }
        return true;
    }
    return false;
}

} // namespace showsaver
