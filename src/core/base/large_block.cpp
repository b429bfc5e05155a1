#include "core/base/large_block.h"

#include "platform/services.h"

namespace showsaver {

Bytes ZeroedBlock(std::size_t size) {
    Bytes block;
    // Reserved first, so that the advice reaches the pages before the zeroes touch them.
    block.reserve(size);
    if (size >= kLargeBlockSize) {
        if (platform::IMemory* memory = platform::Host().memory) {
            memory->AdviseLargeBlock(block.data(), size);
        }
    }
    block.resize(size);
    return block;
}

} // namespace showsaver
