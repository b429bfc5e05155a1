#pragma once

#include "hosts/win32/windows_api.h"

#include <string_view>

// The screen-saver framework: process entry, command line, the saver window's class and
// creation, the message loop and the default saver procedure. The program supplies
// ScreenSaverProc, ScreenSaverConfigureDialog and RegisterDialogClasses, as a saver built on the
// system's framework would.

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

namespace showsaver::win32 {

// What the command line asks for.
enum class SaverMode {
    // /c, /c:HWND or nothing: the settings dialog.
    Settings,
    // /s: the full-screen saver.
    FullScreen,
    // /p HWND: the live preview inside that window.
    Preview,
    // /a HWND: the Windows 9x password change.
    ChangePassword,
};

struct SaverCommand {
    SaverMode mode = SaverMode::Settings;
    // The window given with the option (preview parent, dialog owner); null when none.
    HWND parent = nullptr;
};

// Reads the options after the program name: the first '/' or '-' option decides, its letter in
// either case; a window handle follows as a decimal number after spaces or a ':'.
[[nodiscard]] SaverCommand ParseSaverCommand(std::string_view arguments);

// The framework's state while the saver runs.
struct SaverFramework {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    // The window is the preview child of the display settings.
    bool childPreview = false;
    // Set once the saver was told to close: input and timer messages then go to the system's
    // default procedure.
    bool closing = false;
    // The pointer's position when the saver window was created (screen coordinates).
    POINT initialCursor{};
};

SaverFramework& Framework();

// The saver window's class name and titles.
inline constexpr const char* kSaverClassName = "WindowsScreenSaverClass";
inline constexpr const char* kFullScreenTitle = "Screen Saver";
inline constexpr const char* kPreviewTitle = "Preview";

// Runs the screen saver for the command line (the part after the program name); returns the
// process's exit code. beforeWindow runs once the mode is known and before any window exists.
int RunScreenSaver(HINSTANCE instance, std::string_view arguments, void (*beforeWindow)(SaverMode));

} // namespace showsaver::win32
