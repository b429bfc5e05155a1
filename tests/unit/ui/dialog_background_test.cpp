#include "core/ui/dialog_background.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

TEST(DialogBackgroundTest, TheHeaderAreaRunsFromTheTopToTheLinesBottomAcrossItsWidth) {
    EXPECT_EQ(HeaderArea(Rect{0, 0, 396, 408}, Rect{0, 89, 396, 91}), (Rect{0, 0, 396, 91}));
}

TEST(DialogBackgroundTest, TheHeaderPictureIsCentredAndCutToTheArea) {
    const Rect area{0, 0, 400, 90};
    struct Row {
        const char* name;
        int width;
        int height;
        bool fill;
        Rect destination;
    };
    const Row rows[] = {
        // Exactly the area's size: no fill, drawn at the corner.
        {"same size", 400, 90, false, {0, 0, 400, 90}},
        // Smaller: centred at (400 − 300) / 2 = 50 and (90 − 61) / 2 = 14, the area filled first.
        {"smaller", 300, 61, true, {50, 14, 350, 75}},
        // Wider and lower: the top left 400 columns, centred vertically.
        {"wider", 500, 50, true, {0, 20, 400, 70}},
        // Larger both ways: the top left corner, cut to the area, no fill.
        {"larger", 640, 120, false, {0, 0, 400, 90}},
        // No picture: only the fill.
        {"none", 0, 0, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HeaderPicturePlacement placement = PlaceHeaderPicture(area, row.width, row.height);
        EXPECT_EQ(placement.fillArea, row.fill);
        EXPECT_EQ(placement.destination, row.destination);
    }
}

} // namespace
} // namespace showsaver
