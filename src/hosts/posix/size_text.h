#pragma once

#include <string>

namespace showsaver::posix {

// A size on a command line, written "WxH" (or "WXH") as two sides from 1 to 16384; false, and the
// sides left as they were, when the text is not such a size.
[[nodiscard]] bool ParseSizeText(const std::string& text, int& width, int& height);

} // namespace showsaver::posix
