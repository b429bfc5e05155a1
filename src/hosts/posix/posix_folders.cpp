/*
 * Picks the scratch locations from environment variables, read through m_env so tests can supply
 * their own. Get accepts only absolute values and turns missing or relative ones into an empty
 * string. UnderHome builds on HOME in the same way, so every path here is either absolute or
 * empty, and callers must treat empty as unavailable.
 */
#include "hosts/posix/posix_folders.h"

#include <cstdlib>

namespace showsaver::posix {

namespace {

// The fallback's own folder name, kept apart from the company folder of the candidates.
constexpr const char* kFallbackFolder = "brenvik-scratch";

} // namespace

PosixFolders::PosixFolders()
    : m_env([](const char* name) -> std::optional<std::string> {
          // The value is copied into a string straight away, so later changes to the environment
          // do not reach it.
          const char* value = std::getenv(name);
          if (value == nullptr) {
              return std::nullopt;
          }
          return std::string(value);
      }) {}

std::string PosixFolders::Get(const char* name) const {
    // Relative values are ignored, as the XDG rules ask.
    std::string value = m_env(name).value_or("");
    return !value.empty() && value.front() == '/' ? value : std::string();
}

std::string PosixFolders::UnderHome(const char* relative) const {
    const std::string home = Get("HOME");
    return home.empty() ? std::string() : home + "/" + relative;
}

std::vector<platform::ScratchCandidate> PosixFolders::ScratchCandidates() {
    std::string cache = Get("XDG_CACHE_HOME");
    if (cache.empty()) {
        cache = UnderHome(".cache");
    }
    std::string temp = Get("TMPDIR");
    if (temp.empty()) {
        temp = "/tmp";
    }
    std::string data = Get("XDG_DATA_HOME");
    if (data.empty()) {
        data = UnderHome(".local/share");
    }
    // With only HOME=/home/u set this gives "/home/u/.cache" (true), "/tmp" (false) and
    // "/home/u/.local/share" (true).
    return {{cache, true}, {temp, false}, {data, true}};
}

std::string PosixFolders::FallbackScratchFolder() {
    std::string base = Get("XDG_RUNTIME_DIR");
    if (base.empty()) {
        base = UnderHome(".cache");
    }
    // Empty when neither XDG_RUNTIME_DIR nor HOME holds an absolute path.
    return base.empty() ? std::string() : base + "/" + kFallbackFolder;
}

} // namespace showsaver::posix
