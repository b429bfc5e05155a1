#include "hosts/posix/posix_memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace showsaver::posix {

void PosixMemory::AdviseLargeBlock(void* start, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    // madvise takes whole pages: the pages lying wholly inside the block.
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || start == nullptr) {
        return;
    }
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + size) & ~(page - 1);
    if (end > begin) {
        // A kernel without transparent huge pages refuses it; the block works as before.
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)start;
    (void)size;
#endif
}

} // namespace showsaver::posix
