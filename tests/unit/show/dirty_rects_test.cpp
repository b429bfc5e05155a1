#include "core/show/dirty_rects.h"

#include <gtest/gtest.h>
#include <vector>

namespace showsaver {
namespace {

struct MergeCase {
    const char* name;
    std::vector<Rect> dirty;
    std::vector<Rect> expected;
};

TEST(DirtyRectsTest, MergeJoinsWhereCheapAndCutsApartOtherwise) {
    const MergeCase cases[] = {
        // Two sprite-sized rectangles that overlap: their 20 × 20 box (400 pixels) costs less
        // than 300 pixels in three rectangles.
        {"small overlap joins", {{10, 10, 20, 20}, {15, 15, 30, 30}}, {{10, 10, 30, 30}}},
        // Apart rectangles stay as they are, in their order; an empty one too.
        {"apart stay",
         {{60, 60, 70, 70}, {0, 0, 5, 5}, {8, 8, 8, 8}},
         {{60, 60, 70, 70}, {0, 0, 5, 5}, {8, 8, 8, 8}}},
        // A rectangle inside an earlier one adds nothing.
        {"inside", {{0, 0, 500, 500}, {100, 100, 200, 200}}, {{0, 0, 500, 500}}},
        // Two 1000 × 1000 squares meeting at a 100 × 100 corner: their box would be 3.61 M
        // pixels against 1.99 M, so the later one keeps its parts below and right of the first.
        {"large corner overlap is cut",
         {{0, 0, 1000, 1000}, {900, 900, 1900, 1900}},
         {{0, 0, 1000, 1000}, {900, 1000, 1900, 1900}, {1000, 900, 1900, 1000}}},
        // A later rectangle crossing the middle of an earlier wide one: cut into its parts above
        // and below (the band's width is the later one's).
        {"crossing is cut into bands",
         {{0, 400, 2000, 600}, {900, 0, 1100, 1000}},
         {{0, 400, 2000, 600}, {900, 0, 1100, 400}, {900, 600, 1100, 1000}}},
        // The third joins the first cheaply (the box {0,0,200,120} is 24 000 pixels against
        // 18 000 in three rectangles); the grown first then reaches into the large second one,
        // which keeps its parts below and right of it.
        {"grown rectangle cuts an earlier neighbour",
         {{0, 0, 100, 100}, {150, 0, 1150, 1000}, {50, 50, 200, 120}},
         {{0, 0, 200, 120}, {150, 120, 1150, 1000}, {200, 0, 1150, 120}}},
        // The small merge of the stage's documented case: P meets R only, the grown P then
        // covers Q as well.
        {"restart after growing",
         {{0, 0, 10, 10}, {30, 0, 35, 4}, {5, 5, 40, 15}},
         {{0, 0, 40, 15}}},
    };
    for (const MergeCase& c : cases) {
        std::vector<Rect> rects = c.dirty;
        MergeDirtyRects(rects);
        EXPECT_EQ(rects, c.expected) << c.name;
    }
}

TEST(DirtyRectsTest, AppendOutsideLeavesBandsThenSides) {
    struct Case {
        Rect r;
        Rect cut;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        // A hole in the middle: above, below, left, right.
        {{0, 0, 10, 10},
         {3, 4, 6, 8},
         {{0, 0, 10, 4}, {0, 8, 10, 10}, {0, 4, 3, 8}, {6, 4, 10, 8}}},
        // Covered whole: nothing left.
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {}},
        // Apart: the rectangle itself.
        {{0, 0, 2, 2}, {5, 5, 6, 6}, {{0, 0, 2, 2}}},
        // Cut off the left edge only.
        {{0, 0, 10, 10}, {-5, -5, 4, 20}, {{4, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> parts;
        AppendOutside(c.r, c.cut, parts);
        EXPECT_EQ(parts, c.expected);
    }
}

// The field the coverage is counted on: 64 × 64 cells of 40 × 40 pixels. Every edge below lies
// on a cell boundary, and joining and cutting make no new edges, so a cell is held by a
// rectangle exactly when its top-left pixel is.
constexpr int kCells = 64;
constexpr int kCell = 40;

Rect Cells(int left, int top, int right, int bottom) {
    return {left * kCell, top * kCell, right * kCell, bottom * kCell};
}

// Every cell of the field: how many of the rectangles hold it.
std::vector<int> Coverage(const std::vector<Rect>& rects) {
    std::vector<int> counts(kCells * kCells, 0);
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            for (const Rect& r : rects) {
                const int x = cx * kCell;
                const int y = cy * kCell;
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    ++counts[cy * kCells + cx];
                }
            }
        }
    }
    return counts;
}

TEST(DirtyRectsTest, MergedRectanglesCoverTheDirtyPixelsEachOnce) {
    // Crowded lists of large and small rectangles: whatever is joined or cut, every dirty pixel
    // is repainted exactly once, and a pixel no rectangle held only inside a joined box.
    struct Case {
        std::vector<Rect> dirty;
        // How many rectangles the merge leaves (worked out by hand from the costs).
        std::size_t count;
    };
    const Case cases[] = {
        // The two upright bars join (they share most of their length); the bars crossing them
        // are cut, the single cell stays.
        {{Cells(0, 0, 64, 10), Cells(0, 5, 10, 64), Cells(5, 0, 15, 64), Cells(0, 50, 64, 60),
          Cells(30, 30, 31, 31)},
         4},
        // A square crossed by two bars and overlapped at a corner: all cut.
        {{Cells(10, 10, 50, 50), Cells(20, 0, 30, 64), Cells(0, 20, 64, 30), Cells(40, 40, 64, 64)},
         7},
        // A staircase of squares, each overlapping the next by a quarter: cut into L shapes; a
        // frame of two bars meeting at a corner.
        {{Cells(0, 0, 8, 8), Cells(4, 4, 12, 12), Cells(8, 8, 16, 16), Cells(12, 12, 20, 20),
          Cells(16, 16, 24, 24), Cells(0, 60, 64, 62), Cells(62, 0, 64, 64)},
         12},
    };
    for (const Case& c : cases) {
        std::vector<Rect> merged = c.dirty;
        MergeDirtyRects(merged);
        const std::vector<int> before = Coverage(c.dirty);
        const std::vector<int> after = Coverage(merged);
        for (std::size_t i = 0; i < before.size(); ++i) {
            ASSERT_LE(after[i], 1) << "cell " << i % kCells << "," << i / kCells;
            if (before[i] > 0) {
                ASSERT_EQ(after[i], 1) << "cell " << i % kCells << "," << i / kCells;
            }
        }
        EXPECT_EQ(merged.size(), c.count);
    }
}

} // namespace
} // namespace showsaver
