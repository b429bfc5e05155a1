#include "hosts/win32/win32_media_engines.h"

#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_clip_window.h"

#include <optional>
#include <string>
#include <vector>

namespace showsaver::win32 {

namespace {

// The major file versions the engines must reach.
constexpr WORD kMinMediaPlayerVersion = 6;
constexpr WORD kMinFlashVersion = 3;
constexpr WORD kMinQuickTimeVersion = 4;
// The longest install folder the RealPlayer key may name, in bytes.
constexpr DWORD kMaxRealPlayerFolder = 259;

// A string value of a registry key (the key's default value for an empty name); nothing when the
// key or the value is missing or not a string. At most maxBytes bytes are read.
[[nodiscard]] std::optional<std::string> RegistryString(HKEY root, const char* key,
                                                        const char* name, DWORD maxBytes) {
    HKEY open = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &open) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<char> text(maxBytes + 1, '\0');
    DWORD type = REG_NONE;
    DWORD size = maxBytes;
    const LONG status =
        RegQueryValueExA(open, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(open);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // The value may or may not carry its terminator; the buffer's extra byte ends it either way.
    return std::string(text.data());
}

[[nodiscard]] bool FileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The major file version from the file's fixed version information (the high word of its most
// significant version number); 0 when the file has none.
[[nodiscard]] WORD MajorFileVersion(const std::string& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) {
        return 0;
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
        return 0;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO)) {
        return 0;
    }
    return HIWORD(fixed->dwFileVersionMS);
}

// An ActiveX control is present when its class names an existing server file of a recent enough
// version.
[[nodiscard]] bool ControlPresent(const char* classKey, WORD minMajor) {
    const std::optional<std::string> server =
        RegistryString(HKEY_CLASSES_ROOT, classKey, nullptr, MAX_PATH);
    return server && FileExists(*server) && MajorFileVersion(*server) >= minMajor;
}

[[nodiscard]] std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

// The system folder with its backslash; empty when the system can't say.
[[nodiscard]] std::string SystemFolder() {
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    return length > 0 && length < MAX_PATH ? WithBackslash(system) : std::string();
}

// QuickTime's control panel file: the one the control panel list names, the one in the system
// folder, or the one under the program files folder, the first that exists; empty when none does.
[[nodiscard]] std::string QuickTimeControlPanelFile() {
    std::string panel =
        RegistryString(HKEY_LOCAL_MACHINE,
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls",
                       "QuickTime", MAX_PATH)
            .value_or(std::string());
    if (!FileExists(panel)) {
        panel = SystemFolder() + "quicktime.cpl";
    }
    if (!FileExists(panel)) {
        const std::optional<std::string> programs =
            RegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                           "ProgramFilesDir", MAX_PATH);
        panel =
            WithBackslash(programs.value_or(std::string())) + "QuickTime\\QTSystem\\QuickTime.cpl";
    }
    return FileExists(panel) ? panel : std::string();
}

[[nodiscard]] bool QuickTimePresent() {
    const std::string panel = QuickTimeControlPanelFile();
    return !panel.empty() && MajorFileVersion(panel) >= kMinQuickTimeVersion;
}

// RealPlayer is present when its engine library loads from the folder its key names.
[[nodiscard]] bool RealPlayerPresent() {
    const HMODULE module = LoadLibraryA(RealPlayerLibraryPath().c_str());
    if (module == nullptr) {
        return false;
    }
    FreeLibrary(module);
    return true;
}

} // namespace

std::string RealPlayerLibraryPath() {
    return RegistryString(HKEY_CLASSES_ROOT, "Software\\RealNetworks\\Preferences\\DT_Common",
                          nullptr, kMaxRealPlayerFolder)
               .value_or(std::string()) +
           "pnen3260.dll";
}

std::vector<std::string> QuickTimeLibraryPaths() {
    std::vector<std::string> paths;
    const std::string panel = QuickTimeControlPanelFile();
    if (const std::size_t slash = panel.find_last_of("\\/"); slash != std::string::npos) {
        paths.push_back(panel.substr(0, slash + 1) + "QuickTime.qts");
    }
    if (const std::string system = SystemFolder(); !system.empty()) {
        paths.push_back(system + "QuickTime.qts");
    }
    return paths;
}

bool Win32MediaEngines::IsEnginePresent(platform::MediaEngine engine) {
    return IsEngineInstalled(engine);
}

std::unique_ptr<CMediaWnd> Win32MediaEngines::CreateEngineWindow(platform::MediaEngine engine) {
    return CreateVendorClipWindow(engine, m_showWindow, m_presenter, *this);
}

std::unique_ptr<CMediaWnd> Win32MediaEngines::CreateSystemMediaWindow(const std::string& path) {
    // Building the graph loads the decoders, which may take a moment the first time.
    BeginBusyCursor(*this);
    std::unique_ptr<CMediaWnd> window = CreateDirectShowClipWindow(path, m_showWindow, m_presenter);
    EndBusyCursor(*this);
    return window;
}

bool IsEngineInstalled(platform::MediaEngine engine) {
    switch (engine) {
    case platform::MediaEngine::WindowsMediaPlayer:
        return ControlPresent("CLSID\\{22D6F312-B0F6-11D0-94AB-0080C74C7E95}\\InprocServer32",
                              kMinMediaPlayerVersion);
    case platform::MediaEngine::ShockwaveFlash:
        return ControlPresent("CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32",
                              kMinFlashVersion);
    case platform::MediaEngine::QuickTime:
        return QuickTimePresent();
    case platform::MediaEngine::RealPlayer:
        return RealPlayerPresent();
    }
    return false;
}

std::unique_ptr<platform::IClipWindow> Win32MediaEngines::CreateClipWindow() {
    return std::make_unique<Win32ClipWindow>(m_showWindow, m_presenter);
}

platform::CursorToken Win32MediaEngines::SetBusyCursor() {
    return reinterpret_cast<platform::CursorToken>(SetCursor(LoadCursor(nullptr, IDC_WAIT)));
}

void Win32MediaEngines::RestoreCursor(platform::CursorToken cursor) {
    SetCursor(reinterpret_cast<HCURSOR>(cursor));
}

} // namespace showsaver::win32
