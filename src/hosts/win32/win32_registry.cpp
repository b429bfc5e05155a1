#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <algorithm>
#include <cstring>
#include <wincrypt.h>

namespace showsaver::win32 {

namespace {

[[nodiscard]] HKEY RootOf(platform::Hive hive) {
    return hive == platform::Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open registry key, closed when it goes out of scope.
class OpenKey {
public:
    OpenKey(platform::Hive hive, std::string_view key, bool create) {
        const std::string path(key);
        const LONG status = create ? RegCreateKeyExA(RootOf(hive), path.c_str(), 0, nullptr, 0,
                                                     KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr)
                                   : RegOpenKeyExA(RootOf(hive), path.c_str(), 0, KEY_READ, &m_key);
        if (status != ERROR_SUCCESS) {
            m_key = nullptr;
        }
    }
    ~OpenKey() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    [[nodiscard]] HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// A value's type and bytes; nothing when it is missing or larger than the registry should hold
// for the player's values.
struct RawValue {
    DWORD type = REG_NONE;
    Bytes bytes;
};

[[nodiscard]] std::optional<RawValue> ReadRaw(platform::Hive hive, std::string_view key,
                                              std::string_view name) {
    const OpenKey open(hive, key, false);
    if (open.Get() == nullptr) {
        return std::nullopt;
    }
    const std::string valueName(name);
    RawValue value;
    DWORD size = 0;
    if (RegQueryValueExA(open.Get(), valueName.c_str(), nullptr, &value.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    constexpr DWORD kMaxValueSize = 1 << 20;
    if (size > kMaxValueSize) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    if (RegQueryValueExA(open.Get(), valueName.c_str(), nullptr, &value.type, value.bytes.data(),
                         &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(std::min<std::size_t>(size, value.bytes.size()));
    return value;
}

// The proxy password is kept protected (DPAPI) in its usual value: a binary value that starts
// with this mark, then the protected blob. The protection follows the key: under the local
// machine's key any user of this machine can read it back, under the current user's key only
// that user. A text value of that name is a plain password from an older version and is still
// read; the next save protects it.
constexpr std::string_view kProtectedValueName = "ProxyAuthenticationPassword";
constexpr std::array<std::uint8_t, 4> kProtectedMark = {'D', 'P', 'A', '1'};

[[nodiscard]] bool IsProtectedValue(std::string_view name) {
    return name.size() == kProtectedValueName.size() &&
           std::equal(name.begin(), name.end(), kProtectedValueName.begin(),
                      [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

// The text of a protected value; nothing when it isn't one or can't be unprotected (another
// user's or another machine's blob). The password itself is never written anywhere else.
[[nodiscard]] std::optional<std::string> Unprotect(const RawValue& value) {
    if (value.type != REG_BINARY || value.bytes.size() < kProtectedMark.size() ||
        !std::equal(kProtectedMark.begin(), kProtectedMark.end(), value.bytes.begin())) {
        return std::nullopt;
    }
    Bytes blob(value.bytes.begin() + kProtectedMark.size(), value.bytes.end());
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return text;
}

// The scope a password is protected in for the hive it is stored in.
[[nodiscard]] DWORD ProtectionScope(platform::Hive hive) {
    return hive == platform::Hive::LocalMachine ? CRYPTPROTECT_LOCAL_MACHINE : 0;
}

// The mark and the protected blob of text; nothing when the system refuses to protect it.
[[nodiscard]] std::optional<Bytes> Protect(std::string_view text, platform::Hive hive) {
    std::string plain(text);
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    const BOOL done = CryptProtectData(&in, L"showsaver", nullptr, nullptr, nullptr,
                                       CRYPTPROTECT_UI_FORBIDDEN | ProtectionScope(hive), &out);
    SecureZeroMemory(plain.data(), plain.size());
    if (!done) {
        return std::nullopt;
    }
    Bytes bytes(kProtectedMark.begin(), kProtectedMark.end());
    bytes.insert(bytes.end(), out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

} // namespace

std::optional<std::string> RegistryPreferenceStore::ReadString(platform::Hive hive,
                                                               std::string_view key,
                                                               std::string_view name) {
    const std::optional<RawValue> value = ReadRaw(hive, key, name);
    if (value && IsProtectedValue(name) && value->type == REG_BINARY) {
        return Unprotect(*value);
    }
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // The stored text may or may not carry its terminating zero; it ends at the first one.
    std::string text(value->bytes.begin(), value->bytes.end());
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) {
        text.resize(end);
    }
    return text;
}

std::optional<std::uint32_t> RegistryPreferenceStore::ReadDword(platform::Hive hive,
                                                                std::string_view key,
                                                                std::string_view name) {
    const std::optional<RawValue> value = ReadRaw(hive, key, name);
    if (!value || value->type != REG_DWORD || value->bytes.size() != 4) {
        return std::nullopt;
    }
    return LoadLE32(value->bytes.data());
}

bool RegistryPreferenceStore::WriteString(platform::Hive hive, std::string_view key,
                                          std::string_view name, std::string_view value) {
    const OpenKey open(hive, key, true);
    if (open.Get() == nullptr) {
        return false;
    }
    const std::string valueName(name);
    if (IsProtectedValue(name)) {
        // Without protection the password is not stored at all rather than stored plain.
        const std::optional<Bytes> blob = Protect(value, hive);
        return blob && RegSetValueExA(open.Get(), valueName.c_str(), 0, REG_BINARY, blob->data(),
                                      static_cast<DWORD>(blob->size())) == ERROR_SUCCESS;
    }
    const std::string text(value);
    return RegSetValueExA(open.Get(), valueName.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool RegistryPreferenceStore::WriteDword(platform::Hive hive, std::string_view key,
                                         std::string_view name, std::uint32_t value) {
    const OpenKey open(hive, key, true);
    if (open.Get() == nullptr) {
        return false;
    }
    const std::string valueName(name);
    const DWORD number = value;
    return RegSetValueExA(open.Get(), valueName.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&number), sizeof number) == ERROR_SUCCESS;
}

} // namespace showsaver::win32
