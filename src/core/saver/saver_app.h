#pragma once

namespace showsaver {

// Process-wide state of the saver's lifecycle that other subsystems consult.
struct SaverApp {
    // The saver window is the small live preview of the display settings.
    bool previewMode = false;
    // The settings dialog is running (no saver window exists).
    bool settingsMode = false;
};

SaverApp& TheApp();

} // namespace showsaver
