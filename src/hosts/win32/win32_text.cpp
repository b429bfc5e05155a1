/*
 * Draws and measures text with GDI for the show. Fonts are made by face with a fallback face, and
 * GdiTextRenderer caches them by face, height, weight and antialiasing until it is destroyed.
 * Measuring runs on one memory context, made on first use and kept. Drawing writes white text into
 * a black mask the size of the clipped area, then blends the colour into the 32-bit surface by the
 * mask's coverage in each channel.
 */
#include "hosts/win32/win32_text.h"

#include "core/imaging/dib.h"
#include "core/saver/saver_app.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace showsaver::win32 {

namespace {

// DrawText's layout flags: from the top-left corner, with '&' drawn as itself.
[[nodiscard]] UINT LayoutFlags(platform::TextLayout layout) {
    constexpr UINT kCommon = DT_LEFT | DT_TOP | DT_NOPREFIX;
    // Single-line text never breaks; every other layout wraps at word boundaries within the
    // rectangle.
    return layout == platform::TextLayout::SingleLine ? kCommon | DT_SINGLELINE
                                                      : kCommon | DT_WORDBREAK;
}

// A channel blended towards the colour by the coverage (0 keeps the picture's value exactly).
[[nodiscard]] std::uint8_t Blend(std::uint8_t picture, std::uint8_t colour, std::uint8_t cover) {
    // The +127 rounds to the nearest value. For example, picture 0, colour 255 and cover 128 give
    // (32640 + 127) / 255 = 128. The largest sum, 255 * 255 + 127, still divides to 255, so the
    // result always fits a byte.
    return static_cast<std::uint8_t>((colour * cover + picture * (255 - cover) + 127) / 255);
}

// The seam's UTF-8 text as the wide-character APIs take it; an ill-formed sequence becomes
// U+FFFD, as the system converts it.
[[nodiscard]] std::wstring Wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, returns the length in wide characters; the second call fills
    // a string of exactly that length, so no terminator is stored.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// Selects an object into a context for one scope.
class Selection {
public:
    // The object that was selected before is kept and put back at scope end, so neither the
    // context nor the object is deleted while the object is selected. Selections nested in one
    // scope restore in reverse order.
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(m_dc, m_previous); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace

std::string WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) {
        return {};
    }
    // The extra character leaves room for the terminator that GetWindowTextA writes.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(window, text.data(), length + 1);
    // The string is trimmed to the count actually read, which can be shorter than the reported
    // length; a failed read gives an empty string.
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

BYTE FontQuality(bool antialiased) {
    return antialiased ? DEFAULT_QUALITY : NONANTIALIASED_QUALITY;
}

HFONT CreateFontOfFace(std::string_view face, int height, int weight, bool antialiased) {
    const std::string faceName(face);
    const HFONT font =
        CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, FontQuality(antialiased), DEFAULT_PITCH | FF_DONTCARE,
                    faceName.c_str());
    if (font == nullptr) {
        return nullptr;
    }
    // GDI always makes some font; the face counts as made only when the system has it.
    const HDC screen = GetDC(nullptr);
    // The font has to be selected into a context before GetTextFaceA reports the face GDI actually
    // chose.
    const HGDIOBJ previous = SelectObject(screen, font);
    char madeFace[LF_FACESIZE] = {};
    GetTextFaceA(screen, LF_FACESIZE, madeFace);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    // A different face name, compared without case, means GDI substituted another face: asking for
    // a face the system lacks returns nullptr.
    if (lstrcmpiA(madeFace, faceName.c_str()) != 0) {
        DeleteObject(font);
        return nullptr;
    }
    return font;
}

HFONT CreateTextFont(std::string_view face, int height, int weight, bool antialiased) {
    // Three tries: the asked face, then kUiFallbackFace checked the same way, then kUiFallbackFace
    // accepted whatever GDI substitutes.
    HFONT made = CreateFontOfFace(face, height, weight, antialiased);
    if (made == nullptr) {
        made = CreateFontOfFace(kUiFallbackFace, height, weight, antialiased);
    }
    if (made == nullptr) {
        // Not even the fallback face: the system's own choice for it still draws something.
        const std::string fallback(kUiFallbackFace);
        made = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, FontQuality(antialiased),
                           DEFAULT_PITCH | FF_DONTCARE, fallback.c_str());
    }
    return made;
}

GdiTextRenderer::~GdiTextRenderer() {
    if (m_measuring != nullptr) {
        DeleteDC(m_measuring);
    }
    // Every cached font belongs to the renderer and is deleted only here.
    for (auto& entry : m_fonts) {
        DeleteObject(entry.second);
    }
}

HFONT GdiTextRenderer::FontFor(const platform::TextFont& font) {
    const auto key = std::make_tuple(font.face, font.height, font.weight, font.antialiased);
    const auto found = m_fonts.find(key);
    if (found != m_fonts.end()) {
        return found->second;
    }
    const HFONT made = CreateTextFont(font.face, font.height, font.weight, font.antialiased);
    // A failed creation is not cached, so the next call with the same font tries again.
    if (made != nullptr) {
        m_fonts.emplace(key, made);
    }
    return made;
}

HDC GdiTextRenderer::MeasuringContext() {
    if (m_measuring == nullptr) {
        // Made compatible with the screen and kept for the renderer's lifetime.
        m_measuring = CreateCompatibleDC(nullptr);
    }
    return m_measuring;
}

platform::TextExtent GdiTextRenderer::MeasureLine(const platform::TextFont& font,
                                                  std::string_view text) {
    const HDC dc = MeasuringContext();
    const HFONT handle = FontFor(font);
    if (dc == nullptr || handle == nullptr) {
        return {};
    }
    const Selection selected(dc, handle);
    // The height is the font's line height, which an empty text's extent does not always give.
    TEXTMETRICA metrics{};
    if (!GetTextMetricsA(dc, &metrics)) {
        return {};
    }
    SIZE size{};
    const std::wstring wide = Wide(text);
    // Empty text skips the extent call: its width stays 0 while its height still comes from the
    // metrics.
    if (!wide.empty() &&
        !GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size)) {
        return {};
    }
    return {static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight)};
}

platform::TextExtent GdiTextRenderer::MeasureWrapped(const platform::TextFont& font,
                                                     std::string_view text, int width) {
    const HDC dc = MeasuringContext();
    const HFONT handle = FontFor(font);
    if (dc == nullptr || handle == nullptr) {
        return {};
    }
    const Selection selected(dc, handle);
    // With DT_CALCRECT, DrawTextW draws nothing; it only grows the zero-height box to fit the
    // wrapped lines.
    RECT box{0, 0, width, 0};
    std::wstring wide = Wide(text);
    ::DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &box,
                LayoutFlags(platform::TextLayout::WordWrap) | DT_CALCRECT);
    return {static_cast<int>(box.right - box.left), static_cast<int>(box.bottom - box.top)};
}

bool GdiTextRenderer::DrawText(HDIB& surface, const platform::TextFont& font, std::string_view text,
                               const Rect& rect, ColorRef color, platform::TextLayout layout) {
    const std::optional<Dib32Area> target = ClipToDib32(surface, rect);
    // False only when the surface can't be clipped, the font can't be made, or the mask or context
    // can't be created; an empty area or empty text counts as drawn.
    if (!target) {
        return false;
    }
    const Rect area = target->area;
    if (area.IsEmpty() || text.empty()) {
        return true;
    }
    const HFONT handle = FontFor(font);
    if (handle == nullptr) {
        return false;
    }

    // The mask: a black top-down DIB section the size of the clipped area, with the text drawn
    // in white at the rectangle's place relative to it. Each channel then holds the glyph's
    // coverage of that pixel (the same in all three for grey antialiasing).
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = area.Width();
    // A negative height makes the section top-down, so mask row 0 matches surface row area.top.
    info.bmiHeader.biHeight = -area.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* maskBits = nullptr;
    const HBITMAP mask = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    if (mask == nullptr || maskBits == nullptr) {
        if (mask != nullptr) {
            DeleteObject(mask);
        }
        return false;
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        DeleteObject(mask);
        return false;
    }
    {
        const Selection selectedMask(dc, mask);
        const Selection selectedFont(dc, handle);
        // Rows of 32-bit pixels are always a multiple of four bytes long, so the stride needs no
        // padding.
        const auto maskStride = static_cast<std::size_t>(area.Width()) * 4;
        std::memset(maskBits, 0, maskStride * static_cast<std::size_t>(area.Height()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        // The box is the rectangle shifted by the area's origin, so text that was clipped off the
        // surface falls outside the mask too. For example, rect.left -10 with area.left 0 gives
        // box.left -10.
        RECT box{rect.left - area.left, rect.top - area.top, rect.right - area.left,
                 rect.bottom - area.top};
        std::wstring wide = Wide(text);
        ::DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &box, LayoutFlags(layout));
        // GDI may batch drawing calls, so they are flushed before the section's bits are read
        // directly.
        GdiFlush();

        // Bits 16 to 23 go to the first byte in memory, which is blue, so the value is read as
        // 0x00BBGGRR.
        const std::uint8_t colour[3] = {static_cast<std::uint8_t>((color >> 16) & 0xFF),
                                        static_cast<std::uint8_t>((color >> 8) & 0xFF),
                                        static_cast<std::uint8_t>(color & 0xFF)};
        const auto* cover = static_cast<const std::uint8_t*>(maskBits);
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint8_t* to = target->Row(y);
            const std::uint8_t* from = cover + static_cast<std::size_t>(y - area.top) * maskStride;
            for (int x = 0; x < area.Width(); ++x, to += 4, from += 4) {
                // Blue, green, red in memory order; the fourth byte is never written.
                for (int channel = 0; channel < 3; ++channel) {
                    // Pixels with zero coverage are skipped, leaving the surface untouched outside
                    // the glyphs.
                    if (from[channel] != 0) {
                        to[channel] = Blend(to[channel], colour[channel], from[channel]);
                    }
                }
            }
        }
    }
    // By this point the block's Selections have put the original objects back, so the mask is no
    // longer selected when it is deleted.
    DeleteDC(dc);
    DeleteObject(mask);
    return true;
}

} // namespace showsaver::win32
