#pragma once

#include "core/base/bytes.h"
#include "platform/text.h"

#include <array>
#include <optional>

namespace showsaver::linux_host {

// The saver's six shared fonts as the core described them.
using UiFonts = std::array<std::optional<platform::TextFont>, 6>;

// The splash as a picture: the package's splash picture when it decodes, else the generated
// panel (a gradient in five bevelled rings with the saver's name, and the owner notice under it
// when there is one).
struct SplashPicture {
    int width = 0;
    int height = 0;
    // Blue, green, red, unused; top row first.
    Bytes pixels;
};
[[nodiscard]] SplashPicture MakeSplashPicture(const UiFonts& fonts);

} // namespace showsaver::linux_host
