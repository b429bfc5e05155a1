#pragma once

#include "core/imaging/dib.h"
#include "platform/file_system.h"

#include <string>

namespace showsaver {

// Results of WriteBmpFile.
inline constexpr int kBmpWritten = 0;
inline constexpr int kBmpNotLocked = 3;
inline constexpr int kBmpFileFailed = 4;
inline constexpr int kBmpNoPicture = 20;

// A BMP file as a packed DIB with a 40-byte header and bottom-up rows: OS/2 core headers are
// converted, RLE8 and RLE4 rows are expanded, top-down rows are turned over, and bit-field
// pixels other than 5-5-5 and 8-8-8 become plain 16-, 24- or 32-bit pixels. Null for a file that
// isn't a readable BMP and for oversized pictures.
[[nodiscard]] HDIB ReadBmpFile(const std::string& path);
// The same from an open file (memory, tests, fuzzing).
[[nodiscard]] HDIB ReadBmp(platform::IReadableFile& file);

// Writes the picture as a BMP file, replacing a file of that name. Returns kBmpWritten,
// kBmpNoPicture for a null picture, kBmpNotLocked for a block that isn't a whole picture with a
// 40-byte header (no file is made then), or kBmpFileFailed when the file can't be written.
[[nodiscard]] int WriteBmpFile(const HDIB& dib, const std::string& path);

} // namespace showsaver
