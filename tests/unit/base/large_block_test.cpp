#include "core/base/large_block.h"
#include "platform/services.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace showsaver {
namespace {

// Records the blocks offered to the large pages.
struct RecordingMemory final : platform::IMemory {
    struct Advice {
        const void* start;
        std::size_t size;
    };
    void AdviseLargeBlock(void* start, std::size_t size) override {
        advice.push_back({start, size});
    }
    std::vector<Advice> advice;
};

TEST(LargeBlockTest, OffersOnlyLargeBlocksAndAlwaysZeroFills) {
    RecordingMemory memory;
    platform::IMemory* const previous = platform::Host().memory;
    platform::Host().memory = &memory;
    struct Case {
        std::size_t size;
        bool offered;
    };
    const Case cases[] = {
        {0, false},
        {1, false},
        // One byte under 4 MiB, then 4 MiB itself and a 1080p frame's 8 MB.
        {(std::size_t{4} << 20) - 1, false},
        {std::size_t{4} << 20, true},
        {std::size_t{1920} * 1080 * 4 + 40, true},
    };
    for (const Case& c : cases) {
        memory.advice.clear();
        const Bytes block = ZeroedBlock(c.size);
        ASSERT_EQ(block.size(), c.size);
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; }))
            << c.size;
        if (c.offered) {
            ASSERT_EQ(memory.advice.size(), 1u) << c.size;
            // The advice names the very block that was handed out, whole.
            EXPECT_EQ(memory.advice[0].start, block.data());
            EXPECT_EQ(memory.advice[0].size, c.size);
        } else {
            EXPECT_TRUE(memory.advice.empty()) << c.size;
        }
    }
    // Without the service a large block is simply allocated.
    platform::Host().memory = nullptr;
    EXPECT_EQ(ZeroedBlock(std::size_t{8} << 20).size(), std::size_t{8} << 20);
    platform::Host().memory = previous;
}

} // namespace
} // namespace showsaver
