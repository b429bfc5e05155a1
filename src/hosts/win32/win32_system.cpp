#include "hosts/win32/win32_graphics.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/win32_sound.h"
#include "hosts/win32/win32_text.h"
#include "hosts/win32/windows_api.h"

#include <shellapi.h>
#include <shlobj.h>

namespace showsaver::win32 {

namespace {

constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A special folder from the shell, else from its value under the user's shell-folder key; empty
// when neither has it.
[[nodiscard]] std::string SpecialFolder(int csidl, std::string_view fallbackValue) {
    char path[MAX_PATH + 1] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) &&
        path[0] != '\0') {
        return path;
    }
    RegistryPreferenceStore registry;
    return registry.ReadString(platform::Hive::CurrentUser, kShellFoldersKey, fallbackValue)
        .value_or(std::string());
}

// The executable's file name without its folder and extension ("MyShow" for MyShow.scr).
[[nodiscard]] std::string ProgramName() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name.empty() ? std::string("Screen Saver") : name;
}

} // namespace

void Win32System::MessageBox(std::string_view text, platform::MessageIcon icon) {
    UINT style = MB_OK | MB_SETFOREGROUND | MB_TOPMOST;
    switch (icon) {
    case platform::MessageIcon::Error:
        style |= MB_ICONERROR;
        break;
    case platform::MessageIcon::Warning:
        style |= MB_ICONWARNING;
        break;
    case platform::MessageIcon::Information:
        style |= MB_ICONINFORMATION;
        break;
    case platform::MessageIcon::None:
        break;
    }
    const std::string message(text);
    // Titled with the program's name, as the application's own message boxes are; owned by the
    // saver window while there is one, so that it stays above the show.
    MessageBoxA(GetActiveWindow(), message.c_str(), ProgramName().c_str(), style);
}

bool Win32System::OpenAddress(std::string_view address) {
    const std::string target(address);
    // The address is the document ShellExecute opens with its registered handler (the browser or
    // mail program); it is never part of a command line.
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::uint16_t Win32System::UserDefaultLanguageId() const {
    return GetUserDefaultLangID();
}

std::string Win32System::WideToAnsi(std::u16string_view text) const {
    if (text.empty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

bool Win32System::IsLeadByte(std::uint8_t byte) const {
    return IsDBCSLeadByte(byte) != 0;
}

std::vector<platform::ScratchCandidate> Win32System::ScratchCandidates() {
    char temp[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(MAX_PATH, temp);
    return {
        {SpecialFolder(CSIDL_LOCAL_APPDATA, "Local AppData"), true},
        {tempLength > 0 && tempLength < MAX_PATH ? std::string(temp, tempLength) : std::string(),
         false},
        {SpecialFolder(CSIDL_APPDATA, "AppData"), true},
    };
}

std::uint64_t Win32System::NowSeconds() const {
    if (fixedNowSeconds) {
        return *fixedNowSeconds;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (std::uint64_t{now.dwHighDateTime} << 32) | std::uint64_t{now.dwLowDateTime};
    // File time counts 100 ns steps from 1601; the epoch is 11,644,473,600 s later.
    constexpr std::uint64_t kEpochOffsetSeconds = 11644473600ULL;
    const std::uint64_t seconds = ticks / 10000000ULL;
    return seconds > kEpochOffsetSeconds ? seconds - kEpochOffsetSeconds : 0;
}

void Win32System::Sleep(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

int Win32System::ScreenBitsPerPixel() const {
    const HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        auto* monitors = reinterpret_cast<std::vector<Rect>*>(data);
        const RECT& r = info.rcMonitor;
        monitors->push_back(Rect{r.left, r.top, r.right, r.bottom});
    }
    return TRUE;
}

} // namespace

std::vector<Rect> Win32System::EnumerateMonitors() {
    std::vector<Rect> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors))) {
        monitors.clear();
    }
    return monitors;
}

Rect Win32System::DesktopRect() {
    RECT r{};
    GetWindowRect(GetDesktopWindow(), &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

void InstallWin32Services(std::optional<std::uint64_t> fixedNowSeconds) {
    static Win32FileSystem files;
    static Win32Module module;
    static RegistryPreferenceStore preferences;
    static Win32System system;
    static Win32MasterMixer mixer;
    // What a feed download takes onto its thread is shared: the thread is never waited for, and
    // its own shares keep these alive while the process's statics are destroyed at exit.
    static const auto internet = std::make_shared<Win32Internet>();
    static const auto sockets = std::make_shared<Win32Sockets>();
    static const auto sharedFiles = std::make_shared<Win32FileSystem>();
    static const auto converter = std::make_shared<Win32TextConverter>();
    static GdiTextRenderer text;
    static Win32GraphicsDevice graphics;
    static Win32Sound sound;
    system.fixedNowSeconds = fixedNowSeconds;
    platform::Services& host = platform::Host();
    host.files = &files;
    host.module = &module;
    host.preferences = &preferences;
    host.shell = &system;
    host.locale = &system;
    host.folders = &system;
    host.clock = &system;
    host.display = &system;
    host.monitors = &system;
    host.mixer = &mixer;
    host.internet = internet;
    host.sockets = sockets;
    host.sharedFiles = sharedFiles;
    host.textConverter = converter;
    host.text = &text;
    host.graphics = &graphics;
    host.sound = &sound;
}

} // namespace showsaver::win32
