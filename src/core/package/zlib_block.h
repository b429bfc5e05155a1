#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <optional>

namespace showsaver {

// The largest inflated size the package reader accepts for a header or a side block. A bigger
// declared size is corrupt input, never a picture or a music library.
inline constexpr std::uint32_t kMaxInflatedSize = 64u * 1024u * 1024u;
// Deflate can't compress better than about 1032 to 1, so a declared size beyond that multiple of
// the stream is a lie and is refused before anything is allocated.
inline constexpr std::uint64_t kMaxInflateRatio = 1032;

// Inflates a zlib stream with zlib's one-call uncompress into a buffer of declaredSize + slack
// bytes, after checking declaredSize against the limits above. Returns the bytes actually
// produced (possibly fewer than declaredSize), or nothing when the stream does not inflate.
[[nodiscard]] std::optional<Bytes> InflateBounded(ByteView stream, std::uint32_t declaredSize,
                                                  std::uint32_t slack);

} // namespace showsaver
