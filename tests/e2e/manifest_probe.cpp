// Checks the player's application manifest under wine, for the end-to-end tests: it is embedded
// as the program's manifest resource with the settings it must carry, and the system accepts it
// (an activation context made from it answers with its DPI settings).
//
//   manifest_probe.exe PLAYER
//   manifest_probe.exe screen
//
// The first prints one line per check, "ok NAME" or "wrong NAME: details". The second prints
// "screen WIDTH HEIGHT dpi DPI" as this program sees them: it carries no DPI awareness of its
// own, so at a raised system DPI a system that virtualises unaware programs gives it the
// screen in 96-DPI units, where the player (aware through its manifest) gets the pixels.
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

int g_wrong = 0;

void Report(const char* name, bool good, const std::string& details = {}) {
    if (good) {
        std::printf("ok %s\n", name);
    } else {
        std::printf("wrong %s: %s\n", name, details.c_str());
    }
    g_wrong += good ? 0 : 1;
}

// The manifest resource of a program: number 1 of type 24.
constexpr WORD kManifestType = 24;
constexpr WORD kProgramManifest = 1;

std::string ManifestText(const char* path) {
    const HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        return {};
    }
    std::string text;
    const HRSRC found =
        FindResourceA(module, MAKEINTRESOURCEA(kProgramManifest), MAKEINTRESOURCEA(kManifestType));
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes != nullptr) {
        text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

using QuerySettings = BOOL(WINAPI*)(DWORD, HANDLE, const WCHAR*, const WCHAR*, WCHAR*, SIZE_T,
                                    SIZE_T*);

// One setting of an activation context, as UTF-8 ("" when the context has none). Each setting
// lives in the namespace of the Windows version that brought it.
std::string ContextSetting(HANDLE context, const WCHAR* space, const WCHAR* name) {
    const auto query = reinterpret_cast<QuerySettings>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
    WCHAR value[64] = {};
    SIZE_T written = 0;
    if (query == nullptr ||
        query(0, context, space, name, value, sizeof value / sizeof value[0], &written) == FALSE) {
        return {};
    }
    char narrow[64] = {};
    WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manifest_probe PLAYER | screen\n");
        return 2;
    }
    if (std::strcmp(argv[1], "screen") == 0) {
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        std::printf("screen %d %d dpi %d\n", GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN), dpi);
        return 0;
    }
    const std::string text = ManifestText(argv[1]);
    Report("embedded", !text.empty(), "no manifest resource");
    const char* const settings[] = {
        "level=\"asInvoker\"",
        "PerMonitorV2",
        "true/pm",
        "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // Windows 10 and 11
    };
    for (const char* setting : settings) {
        Report("carries", text.find(setting) != std::string::npos, setting);
    }

    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = argv[1];
    context.lpResourceName = MAKEINTRESOURCEA(kProgramManifest);
    const HANDLE made = CreateActCtxA(&context);
    Report("read", made != INVALID_HANDLE_VALUE, "the system refuses the manifest");
    if (made != INVALID_HANDLE_VALUE) {
        const std::string aware = ContextSetting(
            made, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
        Report("dpi-aware", aware == "true/pm", aware);
        const std::string awareness = ContextSetting(
            made, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
        Report("dpi-awareness", awareness.starts_with("PerMonitorV2"), awareness);
        ReleaseActCtx(made);
    }
    return g_wrong == 0 ? 0 : 1;
}
