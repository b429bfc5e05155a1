#pragma once

#include "core/base/bytes.h"
#include "core/imaging/dib.h"

#include <string_view>

namespace showsaver {

// The program's own "BACKGROUND" picture: a small tile of soft blue waves, the backdrop of the
// built-in background type and of a desktop background that can't be captured.
inline constexpr std::string_view kBackgroundResourceType = "JPEG";
inline constexpr std::string_view kBackgroundResourceName = "BACKGROUND";

// The picture's JPEG bytes as compiled into the program; hosts offer them as the module's
// "JPEG" resource "BACKGROUND".
[[nodiscard]] ByteView BuiltinBackgroundJpeg();

// The program's own "PREVIEWPIC" picture: the still picture of a show that asks for a fixed
// preview but packed none of its own. Hosts offer it as the module's "JPEG" resource
// "PREVIEWPIC", as they do the background.
inline constexpr std::string_view kPreviewResourceName = "PREVIEWPIC";
[[nodiscard]] ByteView BuiltinPreviewJpeg();

// The module's "BACKGROUND" picture, decoded on first use and kept for the process; null when
// the module carries no such resource or it doesn't decode.
[[nodiscard]] const HDIB& BuiltinBackgroundPicture();
// Forgets the kept picture (tests that change the module's resources or the screen depth).
void ForgetBuiltinBackgroundPicture();

} // namespace showsaver
