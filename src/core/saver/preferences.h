#pragma once

namespace showsaver {

// The user's choices kept in the preferences store.
struct Preferences {
    bool muteSound = false;
    bool multiMonitorEnabled = false;
};

Preferences& ThePreferences();

} // namespace showsaver
