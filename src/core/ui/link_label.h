#pragma once

#include "core/imaging/dib.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// The hyperlink label's text colour before and after a click. Both are the same, so a link
// never looks visited.
inline constexpr RgbColor kLinkColour{64, 128, 255};
inline constexpr RgbColor kVisitedLinkColour{64, 128, 255};

// The static control style's alignment value for centred text (its low byte).
inline constexpr std::uint32_t kCentredStaticStyle = 1;

// True when a static control of this style draws its link centred: only for the centred
// alignment value in the style's low byte; every other alignment draws it left-aligned.
[[nodiscard]] bool LinkTextCentred(std::uint32_t style);

// What a hyperlink label keeps apart from its window: the address it opens (also the text it
// paints) and its current colour. The host's label calls BeginClick, repaints, then OpenTarget.
class LinkLabel {
public:
    explicit LinkLabel(std::string link) : m_link(std::move(link)) {}

    [[nodiscard]] const std::string& Link() const { return m_link; }
    [[nodiscard]] RgbColor Colour() const { return m_colour; }

    // The first half of a click: an empty link takes the control's window text; still empty,
    // nothing happens and the answer is false. Otherwise the label turns to the visited colour.
    [[nodiscard]] bool BeginClick(std::string_view windowText);
    // The second half: opens the link through the validated opener; false when it was not
    // opened (an address the saver refuses, or an opener that could not start), and the host
    // then beeps.
    [[nodiscard]] bool OpenTarget() const;

private:
    std::string m_link;
    RgbColor m_colour = kLinkColour;
};

} // namespace showsaver
