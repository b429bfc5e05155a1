#pragma once

#include "platform/folders.h"

#include <functional>
#include <optional>
#include <string>

namespace showsaver::posix {

// The user's folders on a freedesktop system, from the XDG variables with their defaults.
class PosixFolders final : public platform::IFolders {
public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // Reads the process environment.
    PosixFolders();
    // Reads the given environment (tests).
    explicit PosixFolders(Environment environment) : m_env(std::move(environment)) {}

    // $XDG_CACHE_HOME or ~/.cache (with the company folder), $TMPDIR or /tmp (without),
    // $XDG_DATA_HOME or ~/.local/share (with the company folder).
    [[nodiscard]] std::vector<platform::ScratchCandidate> ScratchCandidates() override;
    // A private folder below $XDG_RUNTIME_DIR, else below ~/.cache; never a shared folder.
    [[nodiscard]] std::string FallbackScratchFolder() override;

private:
    [[nodiscard]] std::string Get(const char* name) const;
    [[nodiscard]] std::string UnderHome(const char* relative) const;

    Environment m_env;
};

} // namespace showsaver::posix
