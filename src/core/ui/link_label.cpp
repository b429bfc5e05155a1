/*
 * Keeps a hyperlink label's address and colour and opens the address in two steps. BeginClick must
 * come first, so that an empty address can first be filled from the window text.
 */
#include "core/ui/link_label.h"

#include "core/saver/open_link.h"

namespace showsaver {

namespace {

constexpr std::uint32_t kAlignmentMask = 0xFF;

} // namespace

bool LinkTextCentred(std::uint32_t style) {
    return (style & kAlignmentMask) == kCentredStaticStyle;
}

bool LinkLabel::BeginClick(std::string_view windowText) {
    if (m_link.empty()) {
        m_link = std::string(windowText);
    }
    if (m_link.empty()) {
        return false;
    }
    m_colour = kVisitedLinkColour;
    return true;
}

bool LinkLabel::OpenTarget() const {
    return OpenLink(m_link) == OpenLinkResult::Opened;
}

} // namespace showsaver
