#include "core/package/package_slot.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

// A player's bytes: some code, then the slot (marker and value) when wanted, then more code.
Bytes PlayerWith(std::initializer_list<std::uint64_t> slotValues) {
    Bytes player = {'M', 'Z', 0x90, 0x00, 0x01, 0x02, 0x03};
    for (const std::uint64_t value : slotValues) {
        AppendBytes(player, kPackageSlotMarker);
        for (int i = 0; i < 8; ++i) {
            player.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        AppendBytes(player, AsBytes("code"));
    }
    return player;
}

TEST(PackageSlot, ReadsTheLittleEndianOffsetAfterTheMarker) {
    const PackageSlot slot = ReadPackageSlot(PlayerWith({0x0000000102030000ULL}));
    EXPECT_EQ(slot.state, PackageSlotState::Set);
    EXPECT_EQ(slot.offset, 0x0000000102030000ULL);
}

TEST(PackageSlot, TellsAnUnfilledSlotFromAMissingOne) {
    struct Case {
        const char* what;
        Bytes player;
        PackageSlotState expected;
    };
    Bytes truncated = PlayerWith({0x10000});
    truncated.resize(truncated.size() - 4 - 1); // the value's last byte is cut off
    const Case cases[] = {
        // The post-link step never ran: the slot holds the zero it was linked with.
        {"unfilled", PlayerWith({0}), PackageSlotState::Unset},
        // Not a player of this build at all.
        {"no marker", PlayerWith({}), PackageSlotState::Missing},
        // Two slots: which one the player reads can't be told.
        {"two markers", PlayerWith({0x10000, 0x20000}), PackageSlotState::Missing},
        // The file ends inside the value.
        {"cut value", truncated, PackageSlotState::Missing},
        {"empty file", Bytes{}, PackageSlotState::Missing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadPackageSlot(c.player).state, c.expected) << c.what;
    }
}

} // namespace
} // namespace showsaver
