#pragma once

#include <string_view>

namespace showsaver {

// File kinds as the whole player tells files apart: by the extension of their name.
inline constexpr int kFileKindUnknown = 0;
inline constexpr int kFileKindBmp = 5;
inline constexpr int kFileKindFlc = 7;
inline constexpr int kFileKindFli = 8;
inline constexpr int kFileKindJpeg = 12;
inline constexpr int kFileKindMod = 15;
inline constexpr int kFileKindPng = 22;
inline constexpr int kFileKindS3m = 28;
inline constexpr int kFileKindWav = 34;
inline constexpr int kFileKindXm = 35;
inline constexpr int kFileKindSau = 42;
inline constexpr int kFileKindSwf = 50;
// Impulse Tracker modules: a kind after the others, so that no existing number changes.
inline constexpr int kFileKindIt = 51;

// True for the kinds the module-music library plays: MOD, S3M, XM and IT.
[[nodiscard]] constexpr bool IsModuleKind(int kind) {
    return kind == kFileKindMod || kind == kFileKindS3m || kind == kFileKindXm ||
           kind == kFileKindIt;
}

// The kind of a file from the text after the last '.' of its name (the whole name when it has
// no '.'), compared without regard to case; 0 for an empty name or an unknown extension.
[[nodiscard]] int GetFileKind(std::string_view name);

// True when the name begins with "http://", "https://", "ftp://", "ftp." or "www.", in any case.
[[nodiscard]] bool IsNetworkAddress(std::string_view name);

} // namespace showsaver
