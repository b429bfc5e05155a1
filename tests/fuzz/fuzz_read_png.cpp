// Arbitrary bytes as a PNG file: libpng's errors must come back as null, and every picture the
// reader returns must be walkable.
#include "core/base/memory_file.h"
#include "core/imaging/png_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    MemoryFile file(ByteView(data, size));
    const HDIB dib = ReadPng(file);
    if (dib && !DibCheckFormat(dib.View())) {
        std::abort();
    }
    return 0;
}
