#pragma once

#include "core/base/geometry.h"

namespace showsaver {

// Where the settings dialog's header picture goes in the header area (the client area's top down
// to the bottom of line 1003, across the line's width).
struct HeaderPicturePlacement {
    // True when the picture leaves part of the area uncovered, which is then filled first.
    bool fillArea = false;
    // Where the picture is drawn; it shows this much of the picture from its top left corner.
    Rect destination;
};

// The header area from the client rectangle and line 1003's rectangle in client coordinates.
[[nodiscard]] Rect HeaderArea(const Rect& client, const Rect& headerLine);

// The picture centred in the area (never moved above or left of it) and cut to the area's size.
// A picture without pixels draws nothing and leaves the whole area to the fill.
[[nodiscard]] HeaderPicturePlacement PlaceHeaderPicture(const Rect& area, int pictureWidth,
                                                        int pictureHeight);

} // namespace showsaver
