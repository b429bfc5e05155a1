/*
 * Rejects a declared size above the absolute cap or above 1032 times the stream length (a 100-byte
 * stream may declare at most 103200 bytes) before allocating, then inflates in one zlib call.
 */
#include "core/package/zlib_block.h"

#include <zlib.h>

namespace showsaver {

std::optional<Bytes> InflateBounded(ByteView stream, std::uint32_t declaredSize,
                                    std::uint32_t slack) {
    if (stream.empty() || declaredSize > kMaxInflatedSize ||
        declaredSize > kMaxInflateRatio * stream.size()) {
        return std::nullopt;
    }
    Bytes out(static_cast<std::size_t>(declaredSize) + slack);
    auto outLength = static_cast<uLongf>(out.size());
    const int result =
        ::uncompress(out.data(), &outLength, stream.data(), static_cast<uLong>(stream.size()));
    if (result != Z_OK) {
        return std::nullopt;
    }
    // uncompress has left the count of bytes it wrote in outLength, so this trims the slack.
    out.resize(outLength);
    return out;
}

} // namespace showsaver
