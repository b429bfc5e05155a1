#pragma once

#include "hosts/win32/windows_api.h"
#include "platform/text.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace showsaver::win32 {

// A window's text (a control's, the caption of a top-level window) in the ANSI code page.
[[nodiscard]] std::string WindowTextOf(HWND window);

// The quality a font is made with: the system's default for fonts that may be smoothed, so the
// user's own choice (ClearType, greyscale or no smoothing) holds; never smoothed otherwise.
[[nodiscard]] BYTE FontQuality(bool antialiased);

// A font of the face, height (negative: the character height), weight and antialiasing (see
// FontQuality); null when the system does not have the face, since GDI would otherwise quietly
// make some other one.
[[nodiscard]] HFONT CreateFontOfFace(std::string_view face, int height, int weight,
                                     bool antialiased);

// The font the text seam draws with: the face, else "Arial", else whatever the system makes
// for "Arial" (never null unless GDI fails).
[[nodiscard]] HFONT CreateTextFont(std::string_view face, int height, int weight, bool antialiased);

// The text seam through GDI: fonts made with CreateFont (a face the system lacks becomes
// "Arial"), the UTF-8 texts measured with GetTextExtentPoint32W and DrawTextW's calculation, and
// drawn with DrawTextW. Drawing renders the text white on black into a scratch DIB section as a
// coverage mask, then blends the colour into the picture by that coverage, so pixels the glyphs do
// not touch stay exactly as they were, fourth byte included.
class GdiTextRenderer final : public platform::ITextRenderer {
public:
    GdiTextRenderer() = default;
    ~GdiTextRenderer() override;
    GdiTextRenderer(const GdiTextRenderer&) = delete;
    GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

    [[nodiscard]] platform::TextExtent MeasureLine(const platform::TextFont& font,
                                                   std::string_view text) override;
    [[nodiscard]] platform::TextExtent MeasureWrapped(const platform::TextFont& font,
                                                      std::string_view text, int width) override;
    [[nodiscard]] bool DrawText(HDIB& surface, const platform::TextFont& font,
                                std::string_view text, const Rect& rect, ColorRef color,
                                platform::TextLayout layout) override;

private:
    // The font for the description, made once and kept until the renderer goes.
    [[nodiscard]] HFONT FontFor(const platform::TextFont& font);
    // A memory context for measuring, made when first needed.
    [[nodiscard]] HDC MeasuringContext();

    std::map<std::tuple<std::string, int, int, bool>, HFONT> m_fonts;
    HDC m_measuring = nullptr;
};

} // namespace showsaver::win32
