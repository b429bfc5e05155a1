/*
 * Works out, without drawing anything, how the main settings dialog's background is painted and
 * which colours its controls take under visual styles. PlanDialogBackground turns the client
 * rectangle, the two line controls' rectangles and the header picture's size into an ordered list
 * of fills, gradients and a picture. Each later step paints over the earlier ones.
 * ThemedStaticColours maps a control id to its themed text colour and brush. Both results depend
 * only on their arguments.
 */
#include "core/ui/settings_dialog_paint.h"

#include "core/ui/dialog_background.h"
#include "core/ui/settings_dialog.h"

namespace showsaver {

namespace {

constexpr RgbColor kWhite{255, 255, 255};
// The header area's fill where the picture leaves it uncovered.
constexpr RgbColor kThemedHeaderFill{202, 206, 222};
// The whole client area of a dialog without its lines.
constexpr RgbColor kBareGradientEnd{235, 238, 255};
// Between the header and the button bar.
constexpr RgbColor kBodyGradientEnd{245, 245, 250};
// The dark half of the drawn lines.
constexpr RgbColor kLineShadow{139, 142, 154};
// The button bar.
constexpr RgbColor kBarGradientTop{230, 233, 238};
constexpr RgbColor kBarGradientBottom{210, 214, 226};

constexpr RgbColor kTitleText{48, 48, 50};
constexpr RgbColor kNoticeText{128, 130, 140};

BackgroundStep Solid(const Rect& rect, RgbColor colour) {
    return {BackgroundStep::Kind::Solid, rect, colour, colour};
}

// One pixel row of a rectangle's width.
Rect Row(const Rect& across, int y) {
    // Half-open on y, so the rectangle covers exactly the row y across the given width.
    return {across.left, y, across.right, y + 1};
}

} // namespace

DialogBackgroundPlan PlanDialogBackground(const Rect& client, const std::optional<Rect>& headerLine,
                                          const std::optional<Rect>& barLine, int pictureWidth,
                                          int pictureHeight, bool themed) {
    DialogBackgroundPlan plan;
    // Without both line controls there is no header or bar to lay out. When themed, one gradient
    // covers the whole client area; when not, the plan stays unpainted and the system erases the
    // background.
    if (!headerLine || !barLine) {
        if (themed) {
            plan.painted = true;
            plan.steps.push_back(
                {BackgroundStep::Kind::Gradient2D, client, kWhite, kBareGradientEnd});
        }
        return plan;
    }
    plan.painted = true;
    const Rect header = HeaderArea(client, *headerLine);
    const HeaderPicturePlacement placement =
        PlaceHeaderPicture(header, pictureWidth, pictureHeight);
    // The header fill is pushed before the picture so that the picture lands on top of it.
    if (placement.fillArea) {
        plan.steps.push_back(Solid(header, themed ? kThemedHeaderFill : kWhite));
    }
    if (!placement.destination.IsEmpty()) {
        plan.steps.push_back({BackgroundStep::Kind::Picture, placement.destination, {}, {}});
    }
    // Both ways the body starts one pixel above the header's bottom edge.
    const int bodyTop = header.bottom - 1;
    // Unthemed, the system face colour fills everything below the header, and the etched line
    // controls stay visible to draw the lines themselves.
    if (!themed) {
        plan.steps.push_back({BackgroundStep::Kind::SystemFace,
                              {client.left, bodyTop, client.right, client.bottom},
                              {},
                              {}});
        return plan;
    }
    // Themed, the line controls are hidden and each line is redrawn as two rows: shadow above,
    // white below.
    plan.hideLines = true;
    const Rect& bar = *barLine;
    plan.steps.push_back({BackgroundStep::Kind::Gradient2D,
                          {client.left, bodyTop, client.right, bar.top},
                          kWhite,
                          kBodyGradientEnd});
    // These rows are pushed after the body gradient so they paint over it. Example: a header
    // ending at y = 60 has a body starting on row 59, which is then overdrawn white, with the
    // shadow on row 58.
    plan.steps.push_back(Solid(Row(header, header.bottom - 1), kWhite));
    plan.steps.push_back(Solid(Row(header, header.bottom - 2), kLineShadow));
    plan.steps.push_back(Solid(Row(bar, bar.bottom - 2), kLineShadow));
    plan.steps.push_back(Solid(Row(bar, bar.bottom - 1), kWhite));
    // The bar's gradient starts right below the bar line's white row and runs to the client's
    // bottom.
    plan.steps.push_back({BackgroundStep::Kind::GradientV,
                          {client.left, bar.bottom, client.right, client.bottom},
                          kBarGradientTop,
                          kBarGradientBottom});
    return plan;
}

// The check boxes also get the check box brush, and the notice is greyer than the other texts. Any
// other id keeps the system colours.
std::optional<ThemedControlColours> ThemedStaticColours(int controlId) {
    switch (controlId) {
    case kIdMuteSound:
    case kIdMultiMonitor:
        return ThemedControlColours{kTitleText, true};
    case kIdNotice:
        return ThemedControlColours{kNoticeText, false};
    case kIdHeaderLine:
    case kIdTitle:
    case kIdWebSiteLabel:
    case kIdWebLink:
    case kIdButtonBarLine:
        return ThemedControlColours{kTitleText, false};
    default:
        return std::nullopt;
    }
}

} // namespace showsaver
