/*
 * Holds each process-wide object in a function-local static, which is built on the first call and
 * shared by every caller through the returned reference, so no object depends on construction
 * order across files.
 */
#include "core/package/package_header.h"
#include "core/saver/master_mute.h"
#include "core/saver/monitor_table.h"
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

MonitorTable& TheMonitorTable() {
    static MonitorTable table;
    return table;
}

MasterMute& TheMasterMute() {
    static MasterMute mute;
    return mute;
}

} // namespace showsaver
