// Stands in for the display settings page in the end-to-end tests: a window with a small client
// area, and the screen saver started as its live preview ("SAVER /p HWND").
//
//   preview_harness.exe SAVER.scr [WIDTH HEIGHT]
//   preview_harness.exe SAVER.scr desktop SECONDS
//
// The harness window sits at the screen's top-left corner without a frame, so the preview's
// pixels are at (0, 0) of a screenshot. It ends when its window is closed or the saver exits.
//
// With "desktop" the desktop window itself is the parent, so the preview covers the screen; the
// harness closes the preview after SECONDS. Wine shows a child window's drawing only when its
// top-level window belongs to the same process, and a child of the desktop is a top-level window
// of its own there, so this is the form whose pixels a screenshot can see.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

LRESULT CALLBACK HarnessProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_harness SAVER.scr [WIDTH HEIGHT]\n");
        return 2;
    }
    const bool onDesktop = argc >= 4 && std::string(argv[2]) == "desktop";
    const int width = argc >= 4 && !onDesktop ? std::atoi(argv[2]) : 320;
    const int height = argc >= 4 && !onDesktop ? std::atoi(argv[3]) : 240;
    const int closeAfterMs = onDesktop ? std::atoi(argv[3]) * 1000 : 0;

    WNDCLASSA harnessClass{};
    harnessClass.lpfnWndProc = HarnessProc;
    harnessClass.hInstance = GetModuleHandleA(nullptr);
    harnessClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    harnessClass.lpszClassName = "ShowsaverPreviewHarness";
    RegisterClassA(&harnessClass);
    // The timers run on a window of the harness even when the desktop is the parent.
    const HWND harness =
        CreateWindowExA(0, harnessClass.lpszClassName, "Preview Harness",
                        onDesktop ? WS_POPUP : WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                        height, nullptr, nullptr, harnessClass.hInstance, nullptr);
    if (harness == nullptr) {
        return 1;
    }
    const HWND window = onDesktop ? GetDesktopWindow() : harness;
    UpdateWindow(harness);

    std::string commandLine = "\"" + std::string(argv[1]) + "\" /p " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(window));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 1;
    }
    CloseHandle(process.hThread);

    // Reports the saver's child window once it exists ("child TITLE WIDTHxHEIGHT" on standard
    // output): under wine a child window of another process draws nowhere a screenshot can see,
    // so its existence and size are what the tests can check there.
    bool childReported = false;
    SetTimer(harness, 1, 100, nullptr);
    if (closeAfterMs > 0) {
        SetTimer(harness, 2, static_cast<UINT>(closeAfterMs), nullptr);
    }
    HWND preview = nullptr;

    // Pump messages until the saver exits or the window is closed.
    for (;;) {
        const DWORD woke =
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            break;
        }
        MSG message{};
        bool quit = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                break;
            }
            if (message.message == WM_TIMER && message.wParam == 2 && preview != nullptr) {
                // The preview ends with its window, as when the settings page goes away.
                PostMessageA(preview, WM_CLOSE, 0, 0);
            }
            if (message.message == WM_TIMER && message.wParam == 1 && !childReported) {
                const HWND child =
                    FindWindowExA(window, nullptr, nullptr, onDesktop ? "Preview" : nullptr);
                RECT client{};
                char title[64] = {};
                if (child != nullptr && GetClientRect(child, &client)) {
                    GetWindowTextA(child, title, sizeof title);
                    std::printf("child %s %ldx%ld\n", title, client.right, client.bottom);
                    std::fflush(stdout);
                    childReported = true;
                    preview = child;
                }
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (quit) {
            break;
        }
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
