/*
 * Encodes bytes as Base64: each step packs three bytes into a 24-bit group and emits four 6-bit
 * characters.
 */
#include "core/news/base64.h"

#include <cstdint>

namespace showsaver {

std::string Base64Encode(std::string_view bytes) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto byteAt = [&](std::size_t i) -> std::uint32_t {
        return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0u;
    };
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end read as zero, so a short final group still fills 24 bits.
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        const std::size_t present = bytes.size() - i; // 1, 2, or 3 and more
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // With 4 input bytes, the second group has one byte present and ends in "==".
        out += present >= 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += present >= 3 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

} // namespace showsaver
