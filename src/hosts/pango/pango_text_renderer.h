#pragma once

#include "platform/text.h"

#include <map>
#include <memory>
#include <string>

namespace showsaver::pango {

// The text seam on Pango and Cairo, for the hosts without the system's own text drawing (the
// headless host and the Linux player). Fonts are found through fontconfig, which is also shown
// the folder of the Windows-compatible fonts so that "Tahoma" is the real face. Fonts that are
// not antialiased are drawn with full hinting and no grey pixels; the others with grey (never
// sub-pixel) antialiasing, so the pixels do not depend on the desktop's settings.
class PangoTextRenderer final : public platform::ITextRenderer {
public:
    // The extra font folder fontconfig scans besides the system's own.
    static constexpr const char* kWindowsFontsFolder = "/usr/share/wine/fonts";

    PangoTextRenderer();
    ~PangoTextRenderer() override;
    PangoTextRenderer(const PangoTextRenderer&) = delete;
    PangoTextRenderer& operator=(const PangoTextRenderer&) = delete;

    [[nodiscard]] platform::TextExtent MeasureLine(const platform::TextFont& font,
                                                   std::string_view text) override;
    [[nodiscard]] platform::TextExtent MeasureWrapped(const platform::TextFont& font,
                                                      std::string_view text, int width) override;
    [[nodiscard]] bool DrawText(HDIB& surface, const platform::TextFont& font,
                                std::string_view text, const Rect& rect, ColorRef color,
                                platform::TextLayout layout) override;

    // The family a face is drawn with: the face itself when fontconfig knows it, else "Arial".
    [[nodiscard]] std::string ResolveFace(const std::string& face);

private:
    struct State;
    State& Fonts();

    std::unique_ptr<State> m_state;
    std::map<std::string, bool> m_knownFaces;
};

} // namespace showsaver::pango
