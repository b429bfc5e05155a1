/*
 * Performs the saver's start-up and the loading of its package. StartUpSaver fills TheApp() with
 * the monitor table, the pointer's position, the visual-style state and the desktop's measures,
 * sweeps scratch files and makes the shared fonts. LoadScreenSaver derives the module's path and
 * folder, prepares media hosting, reads the package header and only then loads the preferences.
 */
#include "core/saver/saver_app.h"

#include "core/base/text.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_window.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

namespace showsaver {

namespace {

constexpr std::string_view kThemeManagerKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
constexpr int kPointsPerInch = 72;

// This gives true only when the desktop supports visual styles, a store exists, and ThemeActive
// parses to a nonzero number.
bool ReadThemesActive(ISaverDesktop& desktop) {
    if (!desktop.SupportsVisualStyles()) {
        return false;
    }
    platform::IPreferenceStore* store = platform::Host().preferences;
    if (store == nullptr) {
        return false;
    }
    const std::optional<std::string> value =
        store->ReadString(platform::Hive::CurrentUser, kThemeManagerKey, "ThemeActive");
    return value && ParseDecimal(*value) != 0;
}

void CreateUiFonts(ISaverDesktop& desktop, int dpiY) {
    for (int index = 0; index < kUiFontCount; ++index) {
        const UiFontSpec& spec = kUiFonts[index];
        const int height = FontHeightForPoints(spec.points, dpiY);
        // When the named face can't be made, the same height and weight are tried with the
        // fallback face, and a failure there is ignored.
        if (!desktop.CreateUiFont(index, spec.face, height, spec.weight, spec.antialiased)) {
            static_cast<void>(desktop.CreateUiFont(index, kUiFallbackFace, height, spec.weight,
                                                   spec.antialiased));
        }
    }
}

} // namespace

int FontHeightForPoints(int points, int dpiY) {
    // At 96 dpi, 14 points give -14 * 96 / 72 = -1344 / 72 = -18, because integer division
    // truncates toward zero.
    return -points * dpiY / kPointsPerInch;
}

void StartUpSaver(ISaverDesktop& desktop) {
    SaverApp& app = TheApp();
    BuildMonitorTable();
    if (!FindScratchFolder()) {
        UseFallbackScratchFolder();
    }
    app.savedCursorPos = desktop.CursorPos();
    DeleteScratchFiles();
    app.themesActive = ReadThemesActive(desktop);
    DetectLanguage();

    const DesktopMetrics metrics = desktop.Metrics();
    app.screenDpiX = metrics.screenDpiX;
    app.screenDpiY = metrics.screenDpiY;
    app.dialogBaseUnitX = metrics.dialogBaseUnitX;
    app.dialogBaseUnitY = metrics.dialogBaseUnitY;

    const Rect& primary = TheMonitorTable().Primary();
    // The pointer goes to the point given by the primary monitor's width and height.
    desktop.SetCursorPos(Point{primary.Width(), primary.Height()});
    CreateUiFonts(desktop, app.screenDpiY);
}

bool LoadScreenSaver() {
    // No display palette is made here: every 8-bit picture carries the display palette as its
    // colour table, and the stage realises the palette of its own frame.
    SaverApp& app = TheApp();
    platform::Services& host = platform::Host();
    app.moduleFileName = host.module != nullptr ? host.module->ModuleFilePath() : std::string();
    const char separator = host.files != nullptr ? host.files->Separator() : '\\';
    const std::size_t cut = app.moduleFileName.rfind(separator);
    // The folder keeps its trailing separator, and it is empty when the path holds no separator.
    app.moduleFolder =
        cut == std::string::npos ? std::string() : app.moduleFileName.substr(0, cut + 1);
    if (app.prepareMediaHosting) {
        app.prepareMediaHosting();
    }
    if (!ReadPackageHeaderOrReport()) {
        return false;
    }
    // Preferences come after the header because the saver's key is named after the header's saver
    // name.
    LoadPreferences();
    return true;
}

} // namespace showsaver
