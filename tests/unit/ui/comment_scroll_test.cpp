#include "core/ui/comment_scroll.h"

#include <gtest/gtest.h>
#include <map>

namespace showsaver {
namespace {

// A comment box of 300 × 100 pixels; the text is measured in the box less 20 and 6.
constexpr Rect kBox{0, 0, 300, 100};

TEST(CommentLayoutTest, AShortCommentIsCentredAndNeverScrolls) {
    EXPECT_EQ(CommentMeasureArea(kBox), (Rect{20, 6, 280, 94}));
    // 40 pixels of text: grown back it is 52 high, so (100 − 52) / 2 = 24 is the offset and the
    // text itself is drawn from 6 + 24 = 30, centred in the box.
    const CommentLayout layout = LayOutComment(kBox, Rect{20, 6, 280, 46}, false);
    EXPECT_EQ(layout.textRect, (Rect{0, 0, 300, 52}));
    EXPECT_EQ(layout.offset, 24);
    EXPECT_FALSE(layout.scrolls);
    EXPECT_EQ(CommentDrawRect(layout, layout.offset), (Rect{20, 30, 280, 70}));
    // The picture is the box less one pixel all round; its frame ends 2 short of it.
    EXPECT_EQ(layout.bitmapWidth, 298);
    EXPECT_EQ(layout.bitmapHeight, 98);
    EXPECT_EQ(CommentInnerFrame(layout), (Rect{0, 0, 296, 96}));

    CommentScroller scroller(layout);
    for (int tick = 1; tick <= 200; ++tick) {
        ASSERT_FALSE(scroller.Tick()) << tick;
    }
    EXPECT_EQ(scroller.Offset(), 24);
}

TEST(CommentLayoutTest, ATallOrEmptyCommentStartsAtTheTop) {
    // 120 pixels of text grow back to 132, taller than the box.
    CommentLayout layout = LayOutComment(kBox, Rect{20, 6, 280, 126}, false);
    EXPECT_EQ(layout.offset, 0);
    EXPECT_TRUE(layout.scrolls);
    // The same measure for an empty comment never scrolls.
    layout = LayOutComment(kBox, Rect{20, 6, 280, 126}, true);
    EXPECT_FALSE(layout.scrolls);
    CommentScroller scroller(layout);
    EXPECT_FALSE(scroller.Tick());
    EXPECT_EQ(scroller.Counter(), 0);
}

TEST(CommentScrollerTest, ATallCommentWaitsScrollsWaitsVanishesAndStartsAgain) {
    // 132 pixels of text in a 100-pixel box: the bottom is above the box's bottom once
    // 132 + offset < 100, that is at offset −33, the 33rd scrolling tick.
    const CommentLayout layout = LayOutComment(kBox, Rect{20, 6, 280, 126}, false);
    struct Expect {
        int counter;
        int offset;
        bool redraw;
        bool textVisible;
    };
    const std::map<int, Expect> timeline{
        // Five seconds at the top: nothing happens for 50 ticks.
        {1, {1, 0, false, true}},
        {50, {50, 0, false, true}},
        // Then one pixel per tick.
        {51, {51, -1, true, true}},
        {82, {82, -32, true, true}},
        // The end is visible: the counter jumps back to −55.
        {83, {-55, -33, true, true}},
        // Five seconds at the end.
        {84, {-54, -33, false, true}},
        {132, {-6, -33, false, true}},
        // Half a second with an empty box, drawn from the top.
        {133, {-5, 0, true, false}},
        {137, {-1, 0, false, true}},
        // The text returns at the top and the cycle repeats.
        {138, {0, 0, true, true}},
        {188, {50, 0, false, true}},
        {189, {51, -1, true, true}},
        {221, {-55, -33, true, true}},
    };
    CommentScroller scroller(layout);
    for (int tick = 1; tick <= 221; ++tick) {
        const bool redraw = scroller.Tick();
        const auto found = timeline.find(tick);
        if (found == timeline.end()) {
            continue;
        }
        SCOPED_TRACE(tick);
        EXPECT_EQ(scroller.Counter(), found->second.counter);
        EXPECT_EQ(scroller.Offset(), found->second.offset);
        EXPECT_EQ(redraw, found->second.redraw);
        EXPECT_EQ(scroller.TextVisible(), found->second.textVisible);
    }
}

} // namespace
} // namespace showsaver
