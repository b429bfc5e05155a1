#include "hosts/win32/saver_framework.h"

#include "core/ui/settings_dialog.h"

#include <cstdlib>
#include <imm.h>

namespace showsaver::win32 {

namespace {

// The pointer must travel this far (horizontal plus vertical distance) before a move closes the
// saver, so that a nudged table does not.
constexpr int kMouseMoveThreshold = 4;

[[nodiscard]] bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Skips the program name, quoted or not, and the spaces after it.
[[nodiscard]] std::string_view SkipProgramName(std::string_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t close = commandLine.find('"', 1);
        at = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && !IsSpace(commandLine[at])) {
            ++at;
        }
    }
    return commandLine.substr(at);
}

[[nodiscard]] HWND ReadWindowHandle(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (IsSpace(text[at]) || text[at] == ':')) {
        ++at;
    }
    std::uintptr_t value = 0;
    bool any = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<std::uintptr_t>(text[at] - '0');
        any = true;
        ++at;
    }
    return any ? reinterpret_cast<HWND>(value) : nullptr;
}

// Closes the saver once: the window's default handling then destroys it.
void CloseSaver(HWND window) {
    SaverFramework& framework = Framework();
    if (!framework.closing) {
        framework.closing = true;
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

[[nodiscard]] bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SETCURSOR;
}

// The framework's own window procedure: the forwarding rules, then ScreenSaverProc.
LRESULT CALLBACK RealSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SaverFramework& framework = Framework();
    switch (message) {
    case WM_SETTEXT:
        // The title is the framework's; nobody renames the saver window.
        return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (framework.childPreview) {
            // The display settings page answers help and context menus for its preview.
            PostMessageA(GetParent(window), message, wParam, lParam);
            return 0;
        }
        break;
    case WM_TIMER:
        if (framework.closing) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        // Let other programs run between show steps.
        Sleep(0);
        break;
    case WM_CREATE:
        // The pointer's start, against which moves are measured, is taken here as well: a
        // saver whose package fails to load never passes its creation to the default procedure.
        GetCursorPos(&framework.initialCursor);
        if (!framework.childPreview) {
            SetCursor(nullptr);
        }
        break;
    case WM_PAINT:
        if (!framework.childPreview) {
            SetCursor(nullptr);
        }
        break;
    default:
        if (framework.closing && IsInputMessage(message)) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        break;
    }
    return ScreenSaverProc(window, message, wParam, lParam);
}

[[nodiscard]] bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA saverClass{};
    saverClass.style = CS_OWNDC | CS_DBLCLKS;
    saverClass.lpfnWndProc = RealSaverProc;
    saverClass.hInstance = instance;
    saverClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    // No class cursor: the full-screen saver hides the pointer on every WM_SETCURSOR.
    saverClass.hCursor = nullptr;
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = kSaverClassName;
    return RegisterClassA(&saverClass) != 0;
}

[[nodiscard]] HWND CreateSaverWindow(const SaverCommand& command) {
    SaverFramework& framework = Framework();
    if (command.mode == SaverMode::Preview) {
        RECT parent{};
        GetClientRect(command.parent, &parent);
        return CreateWindowExA(0, kSaverClassName, kPreviewTitle, WS_CHILD | WS_VISIBLE, 0, 0,
                               parent.right, parent.bottom, command.parent, nullptr,
                               framework.instance, nullptr);
    }
    // The full-screen saver covers every monitor; the session places it afterwards.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    return CreateWindowExA(WS_EX_TOPMOST, kSaverClassName, kFullScreenTitle, WS_POPUP | WS_VISIBLE,
                           left, top, width, height, nullptr, nullptr, framework.instance, nullptr);
}

// The dialog manager wants a pointer-sized answer; the program's procedure gives a BOOL, as the
// framework has always declared it.
INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

int RunMessageLoop() {
    MSG message{};
    BOOL got = 0;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) {
            return 1;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace

SaverCommand ParseSaverCommand(std::string_view arguments) {
    std::size_t at = 0;
    while (at < arguments.size() && arguments[at] != '/' && arguments[at] != '-') {
        ++at;
    }
    if (at + 1 >= arguments.size()) {
        return {};
    }
    const std::string_view rest = arguments.substr(at + 2);
    switch (arguments[at + 1]) {
    case 's':
    case 'S':
        return {SaverMode::FullScreen, nullptr};
    case 'p':
    case 'P':
    case 'l':
    case 'L':
        return {SaverMode::Preview, ReadWindowHandle(rest)};
    case 'a':
    case 'A':
        return {SaverMode::ChangePassword, ReadWindowHandle(rest)};
    case 'c':
    case 'C':
        return {SaverMode::Settings, ReadWindowHandle(rest)};
    default:
        return {};
    }
}

SaverFramework& Framework() {
    static SaverFramework framework;
    return framework;
}

int RunScreenSaver(HINSTANCE instance, std::string_view arguments,
                   void (*beforeWindow)(SaverMode)) {
    SaverFramework& framework = Framework();
    framework.instance = instance;
    SaverCommand command = ParseSaverCommand(SkipProgramName(arguments));

    if (command.mode == SaverMode::ChangePassword) {
        // Windows NT keeps the screen-saver password with the user's logon; there is nothing for
        // the saver to change.
        return 0;
    }
    if (command.mode == SaverMode::Preview && !IsWindow(command.parent)) {
        return 1;
    }
    if (command.mode == SaverMode::FullScreen) {
        // One full-screen saver at a time: a second start brings the first one forward.
        const HWND running = FindWindowA(kSaverClassName, kFullScreenTitle);
        if (running != nullptr) {
            SetForegroundWindow(running);
            return 0;
        }
    }
    beforeWindow(command.mode);

    if (command.mode == SaverMode::Settings) {
        if (!RegisterDialogClasses(instance)) {
            return 1;
        }
        HWND owner = command.parent != nullptr ? command.parent : GetForegroundWindow();
        if (owner != nullptr && !IsWindow(owner)) {
            // A stale or mistyped handle after /c: would make the dialog fail to appear at all.
            owner = nullptr;
        }
        // A Unicode dialog, so that texts in another code page than the system's (the Russian
        // ones) keep their letters on their way to the windows.
        const INT_PTR ended =
            DialogBoxParamW(instance, MAKEINTRESOURCEW(showsaver::kSettingsDialogResource), owner,
                            ConfigureDialogProc, 0);
        return ended == -1 ? 1 : 0;
    }

    framework.childPreview = command.mode == SaverMode::Preview;
    if (!RegisterSaverClass(instance)) {
        return 1;
    }
    const HWND window = CreateSaverWindow(command);
    if (window == nullptr) {
        return 1;
    }
    framework.mainWindow = window;
    // No input method composes text over the saver.
    const HIMC previousContext = ImmAssociateContext(window, nullptr);
    if (!framework.childPreview) {
        SetForegroundWindow(window);
        SetFocus(window);
    }
    const int exitCode = RunMessageLoop();
    if (IsWindow(window)) {
        ImmAssociateContext(window, previousContext);
    }
    return exitCode;
}

} // namespace showsaver::win32

using showsaver::win32::Framework;
using showsaver::win32::SaverFramework;

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SaverFramework& framework = Framework();
    if (!framework.childPreview && !framework.closing) {
        switch (message) {
        case WM_CREATE:
            GetCursorPos(&framework.initialCursor);
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
            showsaver::win32::CloseSaver(window);
            return 0;
        case WM_ACTIVATEAPP:
            if (wParam == FALSE) {
                showsaver::win32::CloseSaver(window);
            }
            break;
        case WM_MOUSEMOVE: {
            POINT now{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &now);
            const int moved = std::abs(now.x - framework.initialCursor.x) +
                              std::abs(now.y - framework.initialCursor.y);
            if (moved > showsaver::win32::kMouseMoveThreshold) {
                showsaver::win32::CloseSaver(window);
            }
            return 0;
        }
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMECRITICAL || wParam == PBT_APMRESUMESUSPEND ||
                wParam == PBT_APMRESUMESTANDBY || wParam == PBT_APMRESUMEAUTOMATIC ||
                wParam == PBT_APMPOWERSTATUSCHANGE) {
                showsaver::win32::CloseSaver(window);
            }
            break;
        case WM_SYSCOMMAND:
            // A running saver does not start another one.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
                return FALSE;
            }
            break;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
