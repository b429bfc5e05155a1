#pragma once

#include "core/base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace showsaver {

// A Windows player carries its own package offset in a marked slot: these 16 marker bytes
// followed by the offset as a 64-bit little-endian value. The build pads the linked player with
// zeros to a fixed boundary and writes the padded size into the slot (cmake/pad_player.py spells
// the same marker); showsaver-pack reads it to know where a package goes.
inline constexpr std::array<std::uint8_t, 16> kPackageSlotMarker = {
    'S', 'h', 'o', 'w', 'S', 'a', 'v', 'e', 'r', 'P', 'k', 'g', 'O', 'f', 's', 0x01};
inline constexpr std::size_t kPackageSlotSize = kPackageSlotMarker.size() + 8;

// What a player file's slot says.
enum class PackageSlotState {
    // No slot, or more than one: not a player this build made.
    Missing,
    // A slot that the post-link step never filled.
    Unset,
    // A filled slot.
    Set,
};

struct PackageSlot {
    PackageSlotState state = PackageSlotState::Missing;
    std::uint64_t offset = 0;
};

// Finds the one package slot in a player's bytes.
[[nodiscard]] PackageSlot ReadPackageSlot(ByteView player);

} // namespace showsaver
