#pragma once

#include "core/base/geometry.h"

#include <vector>

namespace showsaver::platform {

// The display monitors of the desktop.
class IMonitors {
public:
    virtual ~IMonitors() = default;
    // Every monitor's full area (not the work area) in screen coordinates, in the order the
    // system enumerates them; empty when the system can't enumerate monitors.
    [[nodiscard]] virtual std::vector<Rect> EnumerateMonitors() = 0;
    // The desktop window's rectangle in screen coordinates.
    [[nodiscard]] virtual Rect DesktopRect() = 0;
};

} // namespace showsaver::platform
