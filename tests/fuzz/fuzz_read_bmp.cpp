// Arbitrary bytes as a BMP file: the reader must refuse or decode without reading outside the
// file or writing outside the picture, and every picture it returns must be walkable.
#include "core/base/memory_file.h"
#include "core/imaging/bmp_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    MemoryFile file(ByteView(data, size));
    const HDIB dib = ReadBmp(file);
    if (dib && !DibCheckFormat(dib.View())) {
        std::abort(); // the reader returned a block the rest of the system could not walk
    }
    return 0;
}
