#pragma once

#include "core/base/code_page.h"
#include "core/base/geometry.h"
#include "core/ui/settings_dialog.h"

#include <string>
#include <string_view>

namespace showsaver::linux_host {

// The dialogs' base units in pixels: the dialog font (8 pt at 96 pixels per inch) is 6 pixels
// wide on average and 13 pixels high, so 4 horizontal dialog units are 6 pixels and 8 vertical
// ones 13 pixels.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// A control's place in pixels: each edge converted on its own, rounded to the nearest pixel (half
// away from zero) as the dialog manager maps dialog units.
[[nodiscard]] Rect DialogUnitsToPixels(const DialogUnitRect& units);

// A control text with '&' marking its mnemonic ("&Mute Sound") in the toolkit's form, where '_'
// marks it: "&&" is a plain '&', and a plain '_' is doubled so that it stays a character.
[[nodiscard]] std::string MnemonicText(std::string_view text);

// A multi-line text from the dialog's line ends ("\r\n") to the toolkit's ('\n') and back. A line
// end the user typed is always a lone '\n'; a '\r' already before it is not doubled.
[[nodiscard]] std::string ToToolkitLines(std::string_view text);
[[nodiscard]] std::string FromToolkitLines(std::string_view text);

// UTF-8 from the toolkit into the code page the player's texts use. A sequence that is not UTF-8
// becomes '?' rather than bytes of another text.
[[nodiscard]] std::string Utf8ToAnsi(std::string_view text, CodePage codePage);

} // namespace showsaver::linux_host
