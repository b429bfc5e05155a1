#include "core/ui/settings_dialog_paint.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using Kind = BackgroundStep::Kind;

// A dialog of 396 × 408 client pixels: line 1003 at rows 89-90 across the whole width, line
// 1018 at rows 353-354, one pixel narrower.
constexpr Rect kClient{0, 0, 396, 408};
constexpr Rect kHeaderLine{0, 89, 396, 91};
constexpr Rect kBarLine{0, 353, 395, 355};

TEST(DialogBackgroundPlanTest, ThemedTheDialogDrawsItsOwnGradientsAndLines) {
    // A 300 × 61 picture in the 396 × 91 header: centred at (48, 15), the rest filled first.
    const DialogBackgroundPlan plan =
        PlanDialogBackground(kClient, kHeaderLine, kBarLine, 300, 61, true);
    EXPECT_TRUE(plan.painted);
    EXPECT_TRUE(plan.hideLines);
    const std::vector<BackgroundStep> expected = {
        {Kind::Solid, {0, 0, 396, 91}, {202, 206, 222}, {202, 206, 222}},
        {Kind::Picture, {48, 15, 348, 76}, {}, {}},
        // The body from one pixel above the header's bottom edge to the top of line 1018.
        {Kind::Gradient2D, {0, 90, 396, 353}, {255, 255, 255}, {245, 245, 250}},
        // White on the header's last row, the shadow on the row above it.
        {Kind::Solid, {0, 90, 396, 91}, {255, 255, 255}, {255, 255, 255}},
        {Kind::Solid, {0, 89, 396, 90}, {139, 142, 154}, {139, 142, 154}},
        // Line 1018's second-to-last row in the shadow, its last row white.
        {Kind::Solid, {0, 353, 395, 354}, {139, 142, 154}, {139, 142, 154}},
        {Kind::Solid, {0, 354, 395, 355}, {255, 255, 255}, {255, 255, 255}},
        // The button bar below line 1018.
        {Kind::GradientV, {0, 355, 396, 408}, {230, 233, 238}, {210, 214, 226}},
    };
    EXPECT_EQ(plan.steps, expected);
}

TEST(DialogBackgroundPlanTest, WithoutThemesTheHeaderIsWhiteAndTheBodyTheButtonFace) {
    // No picture: the header area is only filled.
    DialogBackgroundPlan plan = PlanDialogBackground(kClient, kHeaderLine, kBarLine, 0, 0, false);
    EXPECT_TRUE(plan.painted);
    EXPECT_FALSE(plan.hideLines);
    EXPECT_EQ(plan.steps, (std::vector<BackgroundStep>{
                              {Kind::Solid, {0, 0, 396, 91}, {255, 255, 255}, {255, 255, 255}},
                              {Kind::SystemFace, {0, 90, 396, 408}, {}, {}},
                          }));
    // A picture covering the whole header leaves nothing to fill.
    plan = PlanDialogBackground(kClient, kHeaderLine, kBarLine, 400, 100, false);
    EXPECT_EQ(plan.steps, (std::vector<BackgroundStep>{
                              {Kind::Picture, {0, 0, 396, 91}, {}, {}},
                              {Kind::SystemFace, {0, 90, 396, 408}, {}, {}},
                          }));
}

TEST(DialogBackgroundPlanTest, ADialogWithoutItsLinesIsOneGradientThemedAndTheSystemsOtherwise) {
    DialogBackgroundPlan plan =
        PlanDialogBackground(kClient, std::nullopt, kBarLine, 300, 61, true);
    EXPECT_TRUE(plan.painted);
    EXPECT_EQ(plan.steps, (std::vector<BackgroundStep>{
                              {Kind::Gradient2D, kClient, {255, 255, 255}, {235, 238, 255}}}));
    plan = PlanDialogBackground(kClient, kHeaderLine, std::nullopt, 300, 61, false);
    EXPECT_FALSE(plan.painted);
    EXPECT_TRUE(plan.steps.empty());
}

TEST(ThemedStaticColoursTest, TextsAreDarkTheNoticeGreyAndOnlyTheCheckBoxesGetTheBrush) {
    struct Row {
        int id;
        std::optional<ThemedControlColours> colours;
    };
    const Row rows[] = {
        {1004, ThemedControlColours{{48, 48, 50}, false}},    // the title
        {1005, ThemedControlColours{{128, 130, 140}, false}}, // the notice line
        {1007, ThemedControlColours{{48, 48, 50}, false}},    // the link (it paints itself)
        {1008, ThemedControlColours{{48, 48, 50}, true}},     // mute sound
        {1009, ThemedControlColours{{48, 48, 50}, true}},     // multi-monitor
        {1, std::nullopt},                                    // OK keeps the system's colours
        {5592, std::nullopt},                                 // the RSS button too
        {1010, std::nullopt},                                 // the owner-drawn comment box
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ThemedStaticColours(row.id), row.colours) << row.id;
    }
}

} // namespace
} // namespace showsaver
