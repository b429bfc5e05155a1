/*
 * Each preference read and write is routed by its value name. The one secret name, matched without
 * regard to case, goes to the secret store, and every other name passes to the file store together
 * with its hive. The hive is never handed to the secret store, so a secret is kept per key and
 * name only.
 */
#include "hosts/linux/secret_store.h"

#include <algorithm>
#include <cctype>

namespace showsaver::linux_host {

namespace {

constexpr std::string_view kProxyPasswordName = "ProxyAuthenticationPassword";

// Lengths are compared first, then each byte after tolower. The cast to unsigned char keeps bytes
// above 127 from reaching tolower as negative values.
[[nodiscard]] bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool IsSecretValueName(std::string_view name) {
    return SameName(name, kProxyPasswordName);
}

std::optional<std::string> SecretKeepingPreferenceStore::ReadString(platform::Hive hive,
                                                                    std::string_view key,
                                                                    std::string_view name) {
    if (IsSecretValueName(name)) {
        // The file is not asked for this name, so a password written into it by hand is never
        // returned. When no service answers, the result is empty.
        return m_secrets.Lookup(key, name);
    }
    return m_file.ReadString(hive, key, name);
}

std::optional<std::uint32_t> SecretKeepingPreferenceStore::ReadDword(platform::Hive hive,
                                                                     std::string_view key,
                                                                     std::string_view name) {
    if (IsSecretValueName(name)) {
        // A number under the secret name reads as absent, and neither store is asked.
        return std::nullopt;
    }
    return m_file.ReadDword(hive, key, name);
}

bool SecretKeepingPreferenceStore::WriteString(platform::Hive hive, std::string_view key,
                                               std::string_view name, std::string_view value) {
    if (IsSecretValueName(name)) {
        // For example, writing "" returns whether Clear left nothing kept. A non-empty value
        // replaces the kept secret through Store.
        return value.empty() ? m_secrets.Clear(key, name) : m_secrets.Store(key, name, value);
    }
    return m_file.WriteString(hive, key, name, value);
}

bool SecretKeepingPreferenceStore::WriteDword(platform::Hive hive, std::string_view key,
                                              std::string_view name, std::uint32_t value) {
    // A secret is a text; a number under its name is refused rather than written to the file.
    if (IsSecretValueName(name)) {
        return false;
    }
    return m_file.WriteDword(hive, key, name, value);
}

} // namespace showsaver::linux_host
