/*
 * Writes a single-colour, uncompressed 24-bit BMP: the 14-byte file header, then the 40-byte
 * information header, then rows of blue, green and red bytes padded to four bytes.
 */
#include "support/picture_fixtures.h"

namespace showsaver::testing {

Bytes MakeBmp24(int width, int height, std::uint32_t rgb) {
    // Rows are rounded up to a multiple of 4 bytes. Width 5 gives 15 bytes, and (15 + 3) & ~3 =
    // 16, so each row gets one zero pad byte.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    constexpr std::uint32_t kHeaders = 14 + 40;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    AppendLE32(out, kHeaders + imageSize); // file size
    AppendLE32(out, 0);                    // reserved
    AppendLE32(out, kHeaders);             // offset of the pixels
    AppendLE32(out, 40);                   // information header size
    AppendLE32(out, static_cast<std::uint32_t>(width));
    // A positive height marks bottom-up rows; since every row is the same, the order does not
    // change the pixels.
    AppendLE32(out, static_cast<std::uint32_t>(height));
    AppendLE16(out, 1);  // planes
    AppendLE16(out, 24); // bits per pixel
    AppendLE32(out, 0);  // no compression
    AppendLE32(out, imageSize);
    // 2835 pixels per metre is about 72 per inch.
    AppendLE32(out, 2835); // 72 dpi
    AppendLE32(out, 2835);
    AppendLE32(out, 0); // colours used
    AppendLE32(out, 0); // important colours
    for (int y = 0; y < height; ++y) {
        std::uint32_t written = 0;
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<std::uint8_t>(rgb));       // blue
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));  // green
            out.push_back(static_cast<std::uint8_t>(rgb >> 16)); // red
            written += 3;
        }
        for (; written < stride; ++written) {
            out.push_back(0);
        }
    }
    return out;
}

} // namespace showsaver::testing
