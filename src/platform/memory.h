#pragma once

#include <cstddef>

namespace showsaver::platform {

// How the host backs the large blocks of memory the show keeps (whole pictures and frames).
class IMemory {
public:
    virtual ~IMemory() = default;
    // A hint for a block that is allocated but not yet written: back [start, start + size) with
    // the system's large pages where it has them, so that its first writes take far fewer page
    // faults. Changes nothing the block holds; may do nothing.
    virtual void AdviseLargeBlock(void* start, std::size_t size) = 0;
};

} // namespace showsaver::platform
