// Arbitrary bytes as a JPEG file, decoded for a true-colour screen, for an 8-bit screen and in
// fixed-palette mode: the library's errors must come back as null.
#include "core/base/memory_file.h"
#include "core/imaging/jpeg_file.h"
#include "hosts/headless/headless_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    static headless::HeadlessHost host;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the mode; the rest is the file.
    const std::uint8_t mode = data[0] % 3;
    MemoryFile file(ByteView(data + 1, size - 1));
    host.screenBitsPerPixel = mode == 1 ? 8 : 32;
    ResetScreenColorDepthCache();
    JpegColorMap map{};
    for (std::size_t i = 0; i < map.size(); ++i) {
        map[i] = static_cast<std::uint8_t>(i * 7);
    }
    const HDIB dib = ReadJpeg(file, mode == 2 ? &map : nullptr);
    if (dib && !DibCheckFormat(dib.View())) {
        std::abort();
    }
    return 0;
}
