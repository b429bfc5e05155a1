#pragma once

#include "platform/text_converter.h"

#include <string>
#include <string_view>

namespace showsaver {

// A downloaded feed's bytes as UTF-8 text. The character set comes from a byte-order mark
// (UTF-8, UTF-16, UTF-32), the first bytes of a UTF-16 or UTF-32 "<?xml" without one, or the
// encoding the XML declaration names; a feed naming none is UTF-8 when its bytes are valid UTF-8
// and in the ANSI code page (ansiCharset) otherwise. Zero bytes of a feed in a single-byte or
// UTF-8 form are skipped. A raw HTTP reply's status and header lines stay in front of the text.
// Sequences that are invalid in their character set become U+FFFD. Without a converter only
// UTF-8 is decoded, and other bytes become U+FFFD.
[[nodiscard]] std::string DecodeFeedText(std::string_view bytes,
                                         platform::ITextConverter* converter,
                                         std::string_view ansiCharset);

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or numbers beyond
// Unicode).
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one per byte.
[[nodiscard]] std::string RepairUtf8(std::string_view text);

} // namespace showsaver
