#include "hosts/win32/rss_dialog.h"

namespace showsaver::win32 {

void RunRssSettingsDialog(HWND) {
    // The dialog's window comes with its resource; until then the button does nothing.
}

} // namespace showsaver::win32
