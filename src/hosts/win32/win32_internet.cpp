// The system's ways to the Internet: the URL download service and the Internet client library,
// each loaded by name when first needed (an old system may lack them), and the automatic
// dial-up switch in the registry.
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <wininet.h>

namespace showsaver::win32 {

namespace {

using UrlDownloadToCacheFileProc = HRESULT(WINAPI*)(void*, LPCSTR, LPSTR, DWORD, DWORD, void*);
using InternetOpenProc = HINTERNET(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using InternetOpenUrlProc = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
using InternetReadFileProc = BOOL(WINAPI*)(HINTERNET, LPVOID, DWORD, LPDWORD);
using InternetCloseHandleProc = BOOL(WINAPI*)(HINTERNET);

// A function of a system library, cast to its type.
template <class Proc>
[[nodiscard]] Proc Find(HMODULE library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The Internet client library's functions, loaded once per process and kept; all null when the
// library or any of them is missing.
struct InternetLibrary {
    InternetOpenProc open = nullptr;
    InternetOpenUrlProc openUrl = nullptr;
    InternetReadFileProc readFile = nullptr;
    InternetCloseHandleProc closeHandle = nullptr;

    [[nodiscard]] bool Complete() const {
        return open != nullptr && openUrl != nullptr && readFile != nullptr &&
               closeHandle != nullptr;
    }
};

const InternetLibrary& TheInternetLibrary() {
    static const InternetLibrary library = [] {
        InternetLibrary made;
        const HMODULE module = LoadLibraryA("Wininet.DLL");
        // InternetConnectA is not called, but a library without it is not the one we know.
        if (Find<FARPROC>(module, "InternetConnectA") == nullptr) {
            return made;
        }
        made.open = Find<InternetOpenProc>(module, "InternetOpenA");
        made.openUrl = Find<InternetOpenUrlProc>(module, "InternetOpenUrlA");
        made.readFile = Find<InternetReadFileProc>(module, "InternetReadFile");
        made.closeHandle = Find<InternetCloseHandleProc>(module, "InternetCloseHandle");
        if (!made.Complete()) {
            made = InternetLibrary{};
        }
        return made;
    }();
    return library;
}

// An open address and the session it was opened in; closes the address, then the session.
class WinInetReader final : public platform::IUrlReader {
public:
    WinInetReader(const InternetLibrary& library, HINTERNET session, HINTERNET url)
        : m_library(library), m_session(session), m_url(url) {}
    ~WinInetReader() override {
        m_library.closeHandle(m_url);
        m_library.closeHandle(m_session);
    }
    WinInetReader(const WinInetReader&) = delete;
    WinInetReader& operator=(const WinInetReader&) = delete;

    [[nodiscard]] std::size_t Read(void* dst, std::size_t count) override {
        DWORD read = 0;
        const DWORD asked = count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(count);
        if (!m_library.readFile(m_url, dst, asked, &read)) {
            return 0;
        }
        return read;
    }

private:
    const InternetLibrary& m_library;
    HINTERNET m_session;
    HINTERNET m_url;
};

constexpr const char* kAutodialKey = "Software\\Microsoft\\RAS Autodial\\Control";
constexpr const char* kAutodialValue = "LoginSessionDisable";
constexpr const char* kNineXAutodialKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char* kNineXAutodialValue = "EnableAutodial";

// Windows 95, 98 and ME keep the switch elsewhere and the other way round.
[[nodiscard]] bool IsNineXFamily() {
    return (GetVersion() & 0x80000000u) != 0;
}

} // namespace

std::optional<std::string> Win32Internet::DownloadToCacheFile(const std::string& address) {
    static const HMODULE urlmon = LoadLibraryA("UrlMon.DLL");
    const auto download = Find<UrlDownloadToCacheFileProc>(urlmon, "URLDownloadToCacheFileA");
    if (download == nullptr) {
        return std::nullopt;
    }
    char cacheFile[256] = {};
    if (FAILED(download(nullptr, address.c_str(), cacheFile, sizeof cacheFile, 0, nullptr))) {
        return std::nullopt;
    }
    cacheFile[sizeof cacheFile - 1] = '\0';
    if (cacheFile[0] == '\0') {
        return std::nullopt;
    }
    return std::string(cacheFile);
}

std::unique_ptr<platform::IUrlReader> Win32Internet::OpenUrl(const std::string& address,
                                                             std::string_view userAgent,
                                                             const platform::InternetProxy&) {
    // The library follows the system's own proxy configuration; https certificates are checked
    // by it (no flag here switches that off).
    const InternetLibrary& library = TheInternetLibrary();
    if (!library.Complete()) {
        return nullptr;
    }
    const std::string agent(userAgent);
    const HINTERNET session =
        library.open(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) {
        return nullptr;
    }
    const HINTERNET url = library.openUrl(session, address.c_str(), nullptr, 0, 0, 0);
    if (url == nullptr) {
        library.closeHandle(session);
        return nullptr;
    }
    return std::make_unique<WinInetReader>(library, session, url);
}

std::int32_t Win32Internet::GetAutodial() {
    HKEY key = nullptr;
    const bool nineX = IsNineXFamily();
    if (RegOpenKeyExA(HKEY_CURRENT_USER, nineX ? kNineXAutodialKey : kAutodialKey, 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return -1;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExA(key, nineX ? kNineXAutodialValue : kAutodialValue, nullptr,
                                         nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size != sizeof value) {
        return -1;
    }
    if (nineX) {
        return static_cast<std::int32_t>(value);
    }
    // On NT the value disables dialling at logon-session level: 0 means dialling is on.
    return value == 0 ? 1 : 0;
}

void Win32Internet::SetAutodial(std::int32_t enabled) {
    HKEY key = nullptr;
    const bool nineX = IsNineXFamily();
    if (RegCreateKeyExA(HKEY_CURRENT_USER, nineX ? kNineXAutodialKey : kAutodialKey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD value = nineX ? static_cast<DWORD>(enabled) : (enabled == 0 ? 1u : 0u);
    if (RegSetValueExA(key, nineX ? kNineXAutodialValue : kAutodialValue, 0,
                       nineX ? REG_BINARY : REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) == ERROR_SUCCESS) {
        RegFlushKey(key);
    }
    RegCloseKey(key);
}

} // namespace showsaver::win32
