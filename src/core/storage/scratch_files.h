#pragma once

#include "core/base/bytes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// The company folder below the user's application-data folders.
inline constexpr std::string_view kCompanyFolder = "Brenvik";
// Every numbered scratch file starts with this prefix and may be swept at start and shutdown.
inline constexpr std::string_view kScratchPrefix = "vrel";

// Process-wide scratch state.
struct ScratchState {
    // The one scratch folder, always ending with the host's separator. Chosen at start-up.
    std::string scratchFolder;
    // The scratch copy of the document's intro media file, deleted at shutdown with retries.
    std::string introScratchPath;
    // Unloads the module-music library before its file is deleted (set by the music player).
    std::function<void()> unloadMusicLibrary;
};

ScratchState& TheScratchState();
inline const std::string& ScratchFolder() {
    return TheScratchState().scratchFolder;
}

// Picks the first writable candidate folder of the host; false when none passes the write
// test (the caller then uses UseFallbackScratchFolder).
[[nodiscard]] bool FindScratchFolder();
// Start-up when no candidate passed: the host's fixed fallback, created without a test.
void UseFallbackScratchFolder();

// Reduces an extension taken from outside input to at most eight ASCII letters and digits,
// lower-cased; anything else becomes "bin". A document can never steer a file name with it.
[[nodiscard]] std::string SafeExtension(std::string_view extension);

// The first free numbered name folder + prefix + nnnn + "." + extension; empty when all of
// 0001 to 9999 are taken. An empty folder means the scratch folder, an empty prefix "vrel".
[[nodiscard]] std::string MakeScratchName(std::string_view extension, std::string_view folder = {},
                                          std::string_view prefix = {});

// Reserves a new, empty numbered ".tmp" file; returns its path or nothing.
[[nodiscard]] std::optional<std::string> CreateScratchFile(std::string_view folder = {},
                                                           std::string_view prefix = {});

// Writes bytes to a new numbered scratch file with the (sanitised) extension; empty on failure.
[[nodiscard]] std::string WriteBlockToScratchFile(ByteView block, std::string_view extension);

// Writes a resource built into the program to a new numbered ".tmp" scratch file.
[[nodiscard]] std::optional<std::string> WriteResourceToScratchFile(std::string_view type,
                                                                    std::string_view name);

// Deletes every numbered scratch file of the scratch folder; stops at the first failure.
void DeleteScratchFiles();

// Deletes the file at path when there is one (a folder of that name is left alone).
void DeleteFileIfPresent(const std::string& path);

} // namespace showsaver
