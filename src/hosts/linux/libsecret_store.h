#pragma once

#include "hosts/linux/secret_store.h"

namespace showsaver::linux_host {

// The desktop's Secret Service (GNOME Keyring, KWallet and others) through libsecret. Secrets are
// kept in the default collection under this program's schema, with the preferences key (in lower
// case, as keys are found without regard to case) and the value name as attributes.
class LibsecretStore final : public ISecretStore {
public:
    [[nodiscard]] bool Available() override;
    [[nodiscard]] std::optional<std::string> Lookup(std::string_view key,
                                                    std::string_view name) override;
    [[nodiscard]] bool Store(std::string_view key, std::string_view name,
                             std::string_view secret) override;
    [[nodiscard]] bool Clear(std::string_view key, std::string_view name) override;
};

} // namespace showsaver::linux_host
