#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"

namespace showsaver {

SaverApp& TheApp() {
    static SaverApp app;
    return app;
}

PackageHeader& ThePackageHeader() {
    static PackageHeader header;
    return header;
}

Preferences& ThePreferences() {
    static Preferences preferences;
    return preferences;
}

} // namespace showsaver
