#pragma once

#include "platform/preferences_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace showsaver::linux_host {

// The desktop's keeper of secrets (a password per preferences key and value name). Every call
// runs on the user-interface thread and may wait for the desktop's service.
class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // True when a secret service answers, so that a secret handed to Store is kept.
    [[nodiscard]] virtual bool Available() = 0;
    // The secret kept for the key's value; nothing when none is kept or no service answers.
    [[nodiscard]] virtual std::optional<std::string> Lookup(std::string_view key,
                                                            std::string_view name) = 0;
    // Keeps the secret for the key's value in place of an earlier one; false when it was not kept.
    [[nodiscard]] virtual bool Store(std::string_view key, std::string_view name,
                                     std::string_view secret) = 0;
    // Forgets the key's value; true when none is kept afterwards.
    [[nodiscard]] virtual bool Clear(std::string_view key, std::string_view name) = 0;
};

// The value names that hold secrets: they go to the secret store, never into the preferences
// file. Matched without regard to case, as every name of the store.
[[nodiscard]] bool IsSecretValueName(std::string_view name);

// The preferences store the player uses: every value goes to the file store except the proxy
// password, which is kept by the desktop's secret store and never written to the file (where no
// secret store runs it is not kept at all). A password the file holds (written there by hand) is
// never read back: the file is not a place for it.
class SecretKeepingPreferenceStore final : public platform::IPreferenceStore {
public:
    SecretKeepingPreferenceStore(platform::IPreferenceStore& file, ISecretStore& secrets)
        : m_file(file), m_secrets(secrets) {}

    [[nodiscard]] std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                                        std::string_view name) override;
    [[nodiscard]] std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                                         std::string_view name) override;
    // An empty secret is not kept: the one kept before is forgotten.
    [[nodiscard]] bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                                   std::string_view value) override;
    [[nodiscard]] bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                                  std::uint32_t value) override;

private:
    platform::IPreferenceStore& m_file;
    ISecretStore& m_secrets;
};

} // namespace showsaver::linux_host
