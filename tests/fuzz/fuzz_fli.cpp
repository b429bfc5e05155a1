// Arbitrary bytes as an FLI/FLC animation: loading and streaming frames the way the clip window
// does (rewinding at the frame count) must neither crash, read outside the file nor write outside
// the frame, and the frame must stay a walkable 8-bit picture of the header's size.
#include "core/base/memory_file.h"
#include "core/media/fli_doc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    // Large pictures are valid but only slow the search down.
    constexpr std::uint64_t kLargestPicture = 512 * 512;
    if (size >= 12 &&
        std::uint64_t{LoadLE16(data + 8)} * std::uint64_t{LoadLE16(data + 10)} > kLargestPicture) {
        return 0;
    }
    MemoryFile memory(ByteView(data, size));
    FliFile file(memory);
    CFliDoc document;
    // Odd sizes also take the run-length decoder's byte-by-byte path.
    if (size % 2 != 0) {
        document.m_chunkMemoryLimit = 0;
    }
    document.Serialize(file);
    if (!document.m_hFrame) {
        return 0;
    }
    HDIB frame = DibCopy(document.m_hFrame);
    const std::size_t blockSize = frame.Size();
    file.Seek(document.m_loopStart);
    int counter = -1;
    bool paletteChanged = false;
    for (int advance = 0; advance < 24; ++advance) {
        ++counter;
        if (counter == document.m_frameCount) {
            (void)document.DecodeNextFrame(file, frame, paletteChanged);
            counter = 0;
            file.Seek(document.m_loopStart);
        }
        (void)document.DecodeNextFrame(file, frame, paletteChanged);
    }
    const auto format = DibCheckFormat(frame.View());
    if (frame.Size() != blockSize || !format || format->bitCount != 8 ||
        format->width != document.m_width || format->height != document.m_height) {
        std::abort();
    }
    return 0;
}
