#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"

namespace showsaver {

SaverApp& TheApp() {
    static SaverApp app;
    return app;
}

Preferences& ThePreferences() {
    static Preferences preferences;
    return preferences;
}

} // namespace showsaver
