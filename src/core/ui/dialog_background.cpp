/*
 * Works out where the settings dialog's header picture goes. HeaderArea builds the area from the
 * client rectangle and the header line. PlaceHeaderPicture centres the picture in that area, clips
 * it to the area's size, and reports whether the fill must cover what the picture leaves bare.
 */
#include "core/ui/dialog_background.h"

#include <algorithm>

namespace showsaver {

Rect HeaderArea(const Rect& client, const Rect& headerLine) {
    return {headerLine.left, client.top, headerLine.right, headerLine.bottom};
}

HeaderPicturePlacement PlaceHeaderPicture(const Rect& area, int pictureWidth, int pictureHeight) {
    HeaderPicturePlacement placement;
    const int areaWidth = area.Width();
    const int areaHeight = area.Height();
    // Example: a 200 × 50 picture in a 264 × 55 area leaves a margin, so fillArea is true and the
    // destination starts 32 right of and 2 below the area's top left corner.
    placement.fillArea = pictureWidth < areaWidth || pictureHeight < areaHeight;
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        placement.fillArea = true;
        return placement;
    }
    // A picture larger than the area is shown from its top left corner, not centred.
    const int x = std::max(0, (areaWidth - pictureWidth) / 2);
    const int y = std::max(0, (areaHeight - pictureHeight) / 2);
    const int left = area.left + x;
    const int top = area.top + y;
    placement.destination = {left, top, left + std::min(pictureWidth, areaWidth),
                             top + std::min(pictureHeight, areaHeight)};
    return placement;
}

} // namespace showsaver
