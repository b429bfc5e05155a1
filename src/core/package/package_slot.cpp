#include "core/package/package_slot.h"

#include <algorithm>

namespace showsaver {

namespace {

// The position of the marker at or after from; player.size() when there is none.
std::size_t FindMarker(ByteView player, std::size_t from) {
    const auto found = std::search(player.begin() + static_cast<std::ptrdiff_t>(from), player.end(),
                                   kPackageSlotMarker.begin(), kPackageSlotMarker.end());
    return static_cast<std::size_t>(found - player.begin());
}

} // namespace

PackageSlot ReadPackageSlot(ByteView player) {
    const std::size_t at = FindMarker(player, 0);
    // The value must follow the marker in full, and a second marker makes the slot ambiguous.
    if (at == player.size() || player.size() - at < kPackageSlotSize ||
        FindMarker(player, at + 1) != player.size()) {
        return {};
    }
    const std::uint8_t* value = player.data() + at + kPackageSlotMarker.size();
    const std::uint64_t offset = LoadLE32(value) | (std::uint64_t{LoadLE32(value + 4)} << 32);
    if (offset == 0) {
        return {PackageSlotState::Unset, 0};
    }
    return {PackageSlotState::Set, offset};
}

} // namespace showsaver
