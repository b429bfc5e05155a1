#include "core/saver/monitor_table.h"

#include "platform/services.h"

#include <algorithm>
#include <utility>

namespace showsaver {

namespace {

// The desktop rectangle is shrunk by this much on every side before the centre test, so a
// monitor that merely touches the desktop's edge is not taken for the primary one.
constexpr int kCentreTestMargin = 10;

MonitorTable SingleEntry(const Rect& rect) {
    MonitorTable table;
    table.count = 1;
    table.rectangles[0] = rect;
    return table;
}

// A point inside a rectangle whose right and bottom edges are exclusive.
bool Contains(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

MonitorTable BuildMonitorTable(std::span<const Rect> enumerated, const Rect& desktop) {
    MonitorTable table;
    for (const Rect& monitor : enumerated) {
        if (table.count == kMaxMonitors) {
            break;
        }
        table.rectangles[table.count++] = monitor;
    }
    if (table.count == 0) {
        return SingleEntry(desktop);
    }

    // Mirrored monitors report the same rectangle; the later copies are dropped.
    if (table.count > 1) {
        int kept = 0;
        for (int i = 0; i < table.count; ++i) {
            const Rect candidate = table.rectangles[i];
            const auto keptEnd = table.rectangles.begin() + kept;
            if (std::find(table.rectangles.begin(), keptEnd, candidate) == keptEnd) {
                table.rectangles[kept++] = candidate;
            }
        }
        table.count = kept;
    }

    const Rect inner{desktop.left + kCentreTestMargin, desktop.top + kCentreTestMargin,
                     desktop.right - kCentreTestMargin, desktop.bottom - kCentreTestMargin};
    for (int i = 0; i < table.count; ++i) {
        const Rect& monitor = table.rectangles[i];
        if (Contains(inner, (monitor.left + monitor.right) / 2,
                     (monitor.top + monitor.bottom) / 2)) {
            std::swap(table.rectangles[0], table.rectangles[i]);
            return table;
        }
    }
    return SingleEntry(desktop);
}

void BuildMonitorTable() {
    platform::IMonitors* monitors = platform::Host().monitors;
    if (monitors == nullptr) {
        TheMonitorTable() = SingleEntry(Rect{});
        return;
    }
    const std::vector<Rect> enumerated = monitors->EnumerateMonitors();
    TheMonitorTable() = BuildMonitorTable(enumerated, monitors->DesktopRect());
}

Rect ShowRect(const MonitorTable& table, bool multiMonitorEnabled) {
    if (table.count <= 1 || !multiMonitorEnabled) {
        return table.Primary();
    }
    Rect all = table.Primary();
    for (const Rect& monitor : table.Entries()) {
        all = Union(all, monitor);
    }
    return all;
}

} // namespace showsaver
