#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"

#include <optional>
#include <vector>

namespace showsaver {

// One step of painting the settings dialog's background, in the order the steps are made.
struct BackgroundStep {
    enum class Kind {
        // A solid fill of rect in colour `from`.
        Solid,
        // A solid fill in the system's button face colour.
        SystemFace,
        // FillGradient2D from `from` to `to`.
        Gradient2D,
        // FillGradientV from `from` (top) to `to` (bottom).
        GradientV,
        // The header picture drawn at rect's top left corner, cut to rect.
        Picture,
    };
    Kind kind = Kind::Solid;
    Rect rect;
    RgbColor from;
    RgbColor to;
    friend bool operator==(const BackgroundStep&, const BackgroundStep&) = default;
};

// How the main dialog's background is painted. Not painted means the system erases it.
struct DialogBackgroundPlan {
    bool painted = false;
    // The themed background draws its own lines in place of the two etched line controls.
    bool hideLines = false;
    std::vector<BackgroundStep> steps;
};

// The plan for a client rectangle, the two line controls' rectangles in client coordinates
// (1003 above, 1018 below; nothing when the dialog lacks one), the header picture's size (0 × 0
// without one) and whether visual styles are on.
[[nodiscard]] DialogBackgroundPlan PlanDialogBackground(const Rect& client,
                                                        const std::optional<Rect>& headerLine,
                                                        const std::optional<Rect>& barLine,
                                                        int pictureWidth, int pictureHeight,
                                                        bool themed);

// The colours a static control or check box of the main dialog gets when themed: transparent
// background, this text colour, and the check box brush (249, 250, 253) or a null brush.
struct ThemedControlColours {
    RgbColor text;
    bool checkBoxBrush = false;
    friend bool operator==(const ThemedControlColours&, const ThemedControlColours&) = default;
};

// The check box brush's colour.
inline constexpr RgbColor kCheckBoxBrushColour{249, 250, 253};

// The themed colours of a control of the main dialog; nothing for the push buttons and the
// comment box, which keep the system's defaults.
[[nodiscard]] std::optional<ThemedControlColours> ThemedStaticColours(int controlId);

} // namespace showsaver
