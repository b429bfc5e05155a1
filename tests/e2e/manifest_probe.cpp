// Checks the player's application manifest under wine, for the end-to-end tests: it is embedded
// as the program's manifest resource with the settings it must carry, and the system reads it
// (an activation context made from it answers with its DPI awareness).
//
//   manifest_probe.exe PLAYER
//
// Prints one line per check, "ok NAME" or "wrong NAME: details".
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manifest_probe PLAYER\n");
        return 2;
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
        const auto query = reinterpret_cast<QuerySettings>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
        WCHAR value[64] = {};
        SIZE_T written = 0;
        const bool answered =
            query != nullptr && query(0, made, nullptr, L"dpiAwareness", value,
                                      sizeof value / sizeof value[0], &written) != FALSE;
        char narrow[64] = {};
        WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow, sizeof narrow, nullptr, nullptr);
        Report("dpi-awareness", answered && std::strncmp(narrow, "PerMonitorV2", 12) == 0, narrow);
        ReleaseActCtx(made);
    }
    return g_wrong == 0 ? 0 : 1;
}
