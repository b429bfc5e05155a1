#pragma once

#include "core/base/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace showsaver {

class ISaverDesktop;

// Process-wide state of the saver's lifecycle that other subsystems consult.
struct SaverApp {
    // The preferences' base key text, set the first time the preferences are used.
    std::string registryBaseKey;
    // The saver window is the small live preview of the display settings.
    bool previewMode = false;
    // The settings dialog is running (no saver window exists).
    bool settingsMode = false;
    // The pointer's position when the process started.
    Point savedCursorPos;
    int screenDpiX = 96;
    int screenDpiY = 96;
    std::uint16_t dialogBaseUnitX = 8;
    std::uint16_t dialogBaseUnitY = 16;
    // Visual styles are on (the settings dialog draws itself accordingly).
    bool themesActive = false;
    // The running module's file and its folder (ending with the host's separator).
    std::string moduleFileName;
    std::string moduleFolder;
    // The primary monitor and the rectangle the show covers, taken at window creation.
    Rect primaryRect;
    Rect showRect;
    // The preview window's screen rectangle (media windows are placed by it).
    Rect previewScreenRect;

    // Prepares the hosting of the media engines (controls, COM, the QuickTime check); called by
    // LoadScreenSaver. Empty in hosts without such engines.
    std::function<void()> prepareMediaHosting;
};

SaverApp& TheApp();

// The six fonts the splash window, the news box and the settings dialog share.
struct UiFontSpec {
    std::string_view face;
    int points = 0;
    int weight = 400;
    // True for the system's default quality (smoothed as the user chose), false for never
    // antialiased.
    bool antialiased = true;
};
inline constexpr int kUiFontCount = 6;
inline constexpr UiFontSpec kUiFonts[kUiFontCount] = {
    {"Tahoma", 14, 700, true}, {"Trebuchet MS", 12, 700, false}, {"Verdana", 8, 700, false},
    {"Tahoma", 8, 700, true},  {"Tahoma", 8, 400, true},         {"Tahoma", 7, 400, true},
};
// The face used when a named face can't be made.
inline constexpr std::string_view kUiFallbackFace = "Arial";

// A font height in device units for a size in points: negative, so it names the character
// height rather than the cell height.
[[nodiscard]] int FontHeightForPoints(int points, int dpiY);

// The start-up work done before the platform's entry runs: monitor table, scratch folder and
// the sweep of earlier runs' files, the pointer's position, visual styles, language, desktop
// measures, the pointer moved to the primary monitor's corner, and the shared fonts.
void StartUpSaver(ISaverDesktop& desktop);

// The saver's package and preferences: display palette, module path, media hosting, then the
// package header. Shows "Unable to load Screen Saver extended data. Aborting." and returns false
// when the header can't be read; otherwise loads the preferences and returns true.
[[nodiscard]] bool LoadScreenSaver();

} // namespace showsaver
