#pragma once

#include "core/imaging/cdib.h"
#include "hosts/win32/windows_api.h"

// The settings dialog's procedure, ScreenSaverConfigureDialog, is declared with the framework's
// call-backs in saver_framework.h; the framework runs it modally from resource 2003.

namespace showsaver::win32 {

// Paints the settings dialog's background (its erase-background message): the header picture
// and, when visual styles are on, the dialog's own gradients and lines. False when it painted
// nothing and the system is to erase the background.
bool PaintDialogBackground(HWND dialog, HDC dc, const CDIB& picture);

} // namespace showsaver::win32
