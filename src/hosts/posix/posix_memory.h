#pragma once

#include "platform/memory.h"

namespace showsaver::posix {

// Large blocks advised for transparent huge pages (madvise), where the kernel offers them.
class PosixMemory final : public platform::IMemory {
public:
    void AdviseLargeBlock(void* start, std::size_t size) override;
};

} // namespace showsaver::posix
