#include "hosts/posix/posix_memory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace showsaver::posix {
namespace {

TEST(PosixMemoryTest, AdviceLeavesEveryByteOfTheBlockAsItWas) {
    PosixMemory memory;
    // A block written before the advice (the advice must not drop pages, as some advice does),
    // and blocks that start and end inside a page or hold no whole page at all.
    std::vector<std::uint8_t> block(std::size_t{9} << 20);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    }
    const struct {
        std::size_t offset;
        std::size_t size;
    } cases[] = {{0, block.size()}, {3, block.size() - 10}, {4097, 100}, {0, 0}};
    for (const auto& c : cases) {
        memory.AdviseLargeBlock(block.data() + c.offset, c.size);
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(block[i], static_cast<std::uint8_t>(i * 7 + (i >> 12))) << i;
    }
    memory.AdviseLargeBlock(nullptr, 4096);
}

} // namespace
} // namespace showsaver::posix
