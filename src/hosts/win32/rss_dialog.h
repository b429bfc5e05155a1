#pragma once

#include "hosts/win32/windows_api.h"

namespace showsaver::win32 {

// Runs the modal "RSS Settings" dialog (resource 948) over the settings dialog. OK stores the
// edited values in the process's preferences (they reach the registry only with the settings
// dialog's OK); Cancel changes nothing.
void RunRssSettingsDialog(HWND owner);

} // namespace showsaver::win32
