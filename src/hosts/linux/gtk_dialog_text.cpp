#include "hosts/linux/gtk_dialog_text.h"

#include <cstring>
#include <glib.h>

namespace showsaver::linux_host {

namespace {

// The dialog manager's MulDiv: value × numerator / denominator rounded half away from zero.
[[nodiscard]] int ScaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

constexpr int kHorizontalUnitsPerBase = 4;
constexpr int kVerticalUnitsPerBase = 8;

[[nodiscard]] int PixelsX(int units) {
    return ScaleRounded(units, kDialogBaseUnitX, kHorizontalUnitsPerBase);
}

[[nodiscard]] int PixelsY(int units) {
    return ScaleRounded(units, kDialogBaseUnitY, kVerticalUnitsPerBase);
}

} // namespace

Rect DialogUnitsToPixels(const DialogUnitRect& units) {
    return Rect{PixelsX(units.x), PixelsY(units.y), PixelsX(units.x + units.width),
                PixelsY(units.y + units.height)};
}

std::string MnemonicText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '&') {
            if (at + 1 < text.size() && text[at + 1] == '&') {
                out += '&';
                ++at;
            } else if (at + 1 < text.size()) {
                out += '_';
            }
            // A '&' at the very end marks nothing and is dropped, as the system does.
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ToToolkitLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            continue;
        }
        out += text[at];
    }
    return out;
}

std::string FromToolkitLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) {
            out += '\r';
        }
        out += text[at];
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text, CodePage codePage) {
    // GLib mends broken sequences into U+FFFD, which no code page maps: they become '?'.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    glong length = 0;
    gunichar2* wide = g_utf8_to_utf16(valid, -1, nullptr, &length, nullptr);
    // The text may be the proxy password: the copies made here are wiped before they go back.
    explicit_bzero(valid, std::strlen(valid));
    g_free(valid);
    if (wide == nullptr) {
        return std::string(text.size(), '?');
    }
    std::string out = WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(wide),
                                                     static_cast<std::size_t>(length)),
                                 codePage);
    explicit_bzero(wide, static_cast<std::size_t>(length) * sizeof(gunichar2));
    g_free(wide);
    return out;
}

} // namespace showsaver::linux_host
