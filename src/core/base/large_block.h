#pragma once

#include "core/base/bytes.h"

#include <cstddef>

namespace showsaver {

// From this size on a block is offered to the host's large pages before it is first written.
inline constexpr std::size_t kLargeBlockSize = std::size_t{4} << 20;

// A zero-filled block of size bytes, as Bytes(size) makes it (and like it throwing
// std::bad_alloc when the memory can't be had); a large one (whole pictures, frames, embedded
// files) is first offered to the host's large pages, which a fresh block of tens of megabytes
// otherwise pays for with thousands of page faults.
[[nodiscard]] Bytes ZeroedBlock(std::size_t size);

} // namespace showsaver
