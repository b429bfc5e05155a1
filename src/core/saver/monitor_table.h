#pragma once

#include "core/base/geometry.h"

#include <array>
#include <span>

namespace showsaver {

// At most this many monitors are recorded; further ones are ignored.
inline constexpr int kMaxMonitors = 5;

// The monitors the show may cover, the primary one first.
struct MonitorTable {
    int count = 0;
    std::array<Rect, kMaxMonitors> rectangles{};

    [[nodiscard]] std::span<const Rect> Entries() const {
        return {rectangles.data(), static_cast<std::size_t>(count)};
    }
    [[nodiscard]] const Rect& Primary() const { return rectangles[0]; }
};

MonitorTable& TheMonitorTable();

// The table for the monitors as enumerated and the desktop window's rectangle: the first five
// monitors, later duplicates dropped, the one whose centre lies well inside the desktop moved to
// the front; the desktop alone when nothing was enumerated or no centre lies inside it.
[[nodiscard]] MonitorTable BuildMonitorTable(std::span<const Rect> enumerated, const Rect& desktop);

// Rebuilds the process-wide table from the host's monitors.
void BuildMonitorTable();

// The rectangle the show covers: the primary monitor, or the union of all monitors when there
// is more than one and the user spread the show over them.
[[nodiscard]] Rect ShowRect(const MonitorTable& table, bool multiMonitorEnabled);

} // namespace showsaver
